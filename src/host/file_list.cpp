/*
 * Reads a whole input through its raw descriptor, cuts text into entries, and points descriptor 0
 * at /dev/null, which has to wait until standard input has been read.
 */
#include "host/file_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwell {

namespace {

// Reads the descriptor to its end; false on an error, with errno set.
bool readToEnd(int descriptor, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::vector<std::string> splitFileList(std::string_view text, ListSeparator separator) {
  const char end = separator == ListSeparator::Nul ? '\0' : '\n';
  std::vector<std::string> entries;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find(end, start);
    // In "a\n\nb" split at line feeds, stop is 1, 2, then 4 for the unterminated "b"; start ends
    // at 5, past the size.
    if (stop == std::string_view::npos) stop = text.size();
    if (stop > start) entries.emplace_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return entries;
}

std::optional<std::string> readWholeInput(const std::string& name, std::string& error) {
  std::string text;
  if (name == standardInputName) {
    if (readToEnd(STDIN_FILENO, text)) return text;
    error = std::strerror(errno);
    return std::nullopt;
  }
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = descriptor >= 0 && readToEnd(descriptor, text);
  // Taken before close, which may change errno; a failed open skips the read, so its own reason is
  // kept.
  if (!read) error = std::strerror(errno);
  if (descriptor >= 0) ::close(descriptor);
  if (!read) return std::nullopt;
  return text;
}

bool namesStandardInput(const std::string& path) {
  struct stat named {};
  struct stat input {};
  // Device and inode together identify a file; a failed stat or fstat gives false.
  return path.find('/') != std::string::npos && ::stat(path.c_str(), &named) == 0 &&
         ::fstat(STDIN_FILENO, &input) == 0 && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

void endStandardInput() {
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (nothing < 0) return;
  // If descriptor 0 was closed, open itself returns 0, and closing that would undo the
  // replacement.
  if (nothing != STDIN_FILENO) {
    ::dup2(nothing, STDIN_FILENO);
    ::close(nothing);
  }
}

}  // namespace tarnwell
