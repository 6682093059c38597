#include "values/file_system.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace tarnwell {

namespace {

// Operating-system errors and the DOS codes command files know them by.
constexpr std::pair<int, std::uint16_t> dosCodes[] = {
    {ENOENT, 2},       // file not found
    {ENOTDIR, 3},      // path not found: a part of the path is no directory
    {ENAMETOOLONG, 3}, // path not found: no such path can exist
    {ELOOP, 3},        // path not found: the links of the path go round
    {EMFILE, 4},       // too many open files
    {ENFILE, 4},       // too many open files in the system
    {EACCES, 5},       // access denied
    {EPERM, 5},        // access denied
    {EROFS, 5},        // access denied: a read-only file system
    {EISDIR, 5},       // access denied: the name is a directory
    {ETXTBSY, 5},      // access denied: a running program
    {ENOMEM, 8},       // not enough memory
    {EAGAIN, 8},       // not enough memory: no process can be made now
    {E2BIG, 8},        // not enough memory: the parameters are too long
    {ENOEXEC, 11},     // bad format: the file is no program
    {ENOSPC, 101},     // no room on the disk to create the file
};

constexpr std::uint16_t otherError = 5;
constexpr std::uint16_t pathNotFound = 3;

}  // namespace

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::uint16_t dosErrorCode(int errorNumber, std::string_view path) {
  // DOS tells a missing directory (3) from a missing file (2); this platform says "no
  // such entry" to both, so the directory part of the path decides.
  const std::size_t slash = path.rfind('/');
  if (errorNumber == ENOENT && slash != std::string_view::npos && slash != 0 &&
      !isDirectory(std::string(path.substr(0, slash)))) {
    return pathNotFound;
  }
  for (const auto& [number, code] : dosCodes) {
    if (number == errorNumber) return code;
  }
  return otherError;
}

}  // namespace tarnwell
