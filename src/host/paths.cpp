#include "host/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarnwell {

namespace {

std::string currentDirectory() {
  std::error_code error;
  std::string directory = std::filesystem::current_path(error).string();
  return error ? std::string("/") : directory;
}

// The absolute path of parts.
std::string joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path.append("/").append(part);
  return path.empty() ? std::string("/") : path;
}

// Takes ".." after `parts` as the kernel does: from the directory they lead to. A
// symbolic link leads elsewhere, so the parts become the path it leads to first; after
// a part that is no directory (missing, a file, a link to nowhere) the ".." stays, and
// the path names nothing, as it names nothing for the kernel. Dropping the part instead
// would name a file the path does not name.
void takeParentOf(std::vector<std::string>& parts) {
  if (parts.empty()) return;
  struct stat status {};
  const std::string path = joined(parts);
  if (parts.back() == ".." || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    parts.emplace_back("..");
    return;
  }
  std::error_code error;
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (!error) parts.assign(++target.begin(), target.end());
  }
  parts.pop_back();
}

// The parts of an absolute path between its slashes, with "." dropped and ".." taken as
// takeParentOf takes it (never above the root).
std::vector<std::string> resolvedParts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      takeParentOf(parts);
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string_view fileNameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string expandPath(std::string_view path) {
  std::string absolute;
  if (path.empty() || path.front() != '/') absolute = currentDirectory() + "/";
  absolute.append(path);
  std::string expanded;
  for (const std::string& part : resolvedParts(absolute)) {
    expanded += '/';
    expanded.append(part);
  }
  if (expanded.empty() || path.ends_with('/')) expanded += '/';
  return expanded;
}

std::string directoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::size_t extensionDot(std::string_view fileName) {
  std::size_t dot = fileName.rfind('.');
  // "a.tar.gz" splits at 5, into "a.tar" and "gz". Without a dot, npos + 1 wraps to 0, and npos is
  // returned either way.
  if (dot == 0 || dot + 1 >= fileName.size()) return std::string_view::npos;
  return dot;
}

std::string nameOf(std::string_view path) {
  std::string_view fileName = fileNameOf(path);
  return std::string(fileName.substr(0, extensionDot(fileName)));
}

std::string extensionOf(std::string_view path) {
  std::string_view fileName = fileNameOf(path);
  std::size_t dot = extensionDot(fileName);
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
}

std::string nameAndExtensionOf(std::string_view path) { return std::string(fileNameOf(path)); }

std::string withTrailingSlash(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

bool fileExists(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link whose target is gone counts as missing, as does a path
  // that may not be searched.
  return ::stat(path.c_str(), &status) == 0;
}

bool namesNothing(const std::string& path) {
  if (path.find('\0') != std::string::npos) return true;
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string programDirectory() {
  // The program does not move while it runs: its place is read once.
  static const std::string directory = [] {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : directoryOf(program.string());
  }();
  return directory;
}

}  // namespace tarnwell
