#include "host/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/dos_time.h"
#include "host/paths.h"

namespace tarnwell {

namespace {

// One file of a directory, kept until the directory has been read and sorted.
struct DirectoryFile {
  std::string name;        // the file's name
  std::size_t nameLength;  // length of the part before the extension's dot
  std::uint8_t attributes;
  std::int32_t timestamp;
  std::int64_t size;
};

// What one reading of a directory gives: its matching files and its subdirectories.
struct DirectoryListing {
  std::vector<DirectoryFile> files;
  std::vector<std::string> subdirectories;
};

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

std::uint8_t attributesOf(const std::string& name, const struct stat& status) {
  std::uint8_t attributes = archiveAttribute;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= readOnlyAttribute;
  if (name.front() == '.') attributes |= hiddenAttribute;
  return attributes;
}

// The entry's kind without following a symbolic link; DT_UNKNOWN when it is gone.
unsigned char entryType(int directoryHandle, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat status {};
  if (fstatat(directoryHandle, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(status.st_mode)) return DT_DIR;
  if (S_ISLNK(status.st_mode)) return DT_LNK;
  return S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Adds the entry to the listing's files when it is (or links to) a regular file.
void addFile(int directoryHandle, const char* name, DirectoryListing& listing) {
  struct stat status {};
  if (fstatat(directoryHandle, name, &status, 0) != 0 || !S_ISREG(status.st_mode)) return;
  DirectoryFile file{name, 0, 0, packDosTime(status.st_mtim.tv_sec), status.st_size};
  file.attributes = attributesOf(file.name, status);
  file.nameLength = std::min(extensionDot(file.name), file.name.size());
  listing.files.push_back(std::move(file));
}

DirectoryListing readDirectory(const std::string& directory, const MaskMatcher& matcher,
                               Recursion recursion) {
  DirectoryListing listing;
  std::unique_ptr<DIR, DirectoryCloser> handle(opendir(directory.c_str()));
  if (!handle) return listing;
  const int directoryHandle = dirfd(handle.get());
  while (const dirent* entry = readdir(handle.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const unsigned char type = entryType(directoryHandle, *entry);
    if (type == DT_DIR) {
      if (recursion == Recursion::Yes) listing.subdirectories.emplace_back(name);
    } else if ((type == DT_REG || type == DT_LNK) && matcher.matches(entry->d_name)) {
      addFile(directoryHandle, entry->d_name, listing);
    }
  }
  return listing;
}

std::string_view baseNameOf(const DirectoryFile& file) {
  return std::string_view(file.name).substr(0, file.nameLength);
}

std::string_view extensionOf(const DirectoryFile& file) {
  return std::string_view(file.name).substr(std::min(file.nameLength + 1, file.name.size()));
}

// The order of the stored files: name first, then extension, byte by byte.
bool storedBefore(const DirectoryFile& a, const DirectoryFile& b) {
  if (baseNameOf(a) != baseNameOf(b)) return baseNameOf(a) < baseNameOf(b);
  return extensionOf(a) < extensionOf(b);
}

// The order of directory paths, which end in "/": "a-b/" comes before "a/".
bool directoryBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int order = a.compare(0, common, b, 0, common);
  if (order != 0) return order < 0;
  const auto after = [common](const std::string& s) {
    return static_cast<unsigned char>(common < s.size() ? s[common] : '/');
  };
  return after(a) < after(b) || (after(a) == after(b) && a.size() < b.size());
}

// What one walk is given besides the directory it is in.
struct WalkRequest {
  const MaskMatcher& matcher;   // which names are collected
  const FileVisitor& visitor;   // told of every file
  Recursion recursion;          // whether subdirectories are walked
  const std::atomic<bool>* stop;  // when set and true, the walk ends; may be null
};

void walkDirectory(const std::string& directory, const WalkRequest& request) {
  if (request.stop != nullptr && request.stop->load()) return;
  DirectoryListing listing = readDirectory(directory, request.matcher, request.recursion);
  std::sort(listing.files.begin(), listing.files.end(), storedBefore);
  for (const DirectoryFile& file : listing.files) {
    request.visitor(directory, FoundEntry{file.name, file.attributes, file.timestamp, file.size});
  }
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end(), directoryBefore);
  for (const std::string& subdirectory : listing.subdirectories) {
    walkDirectory(directory + subdirectory + '/', request);
  }
}

// A mask without wildcards names one file. When the directory holds a file of exactly
// that name, it is looked up by name instead of by reading the whole directory: a shell
// expands "*.log" into one entry per file, and reading the directory for each of them
// would take time growing with the square of its size. False when there is no entry of
// that name (a name in other case is then searched for by reading the directory).
bool visitNamedFile(const std::string& directory, const std::string& name, const FileVisitor& visitor) {
  const int handle = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat status {};
  const bool named = !name.empty() && fstatat(handle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                     !S_ISDIR(status.st_mode);
  DirectoryListing listing;
  if (named) addFile(handle, name.c_str(), listing);
  ::close(handle);
  for (const DirectoryFile& file : listing.files) {
    visitor(directory, FoundEntry{file.name, file.attributes, file.timestamp, file.size});
  }
  return named;
}

// The mask as an fnmatch pattern: "[" and "\" have no meaning of their own in a mask.
std::string fnmatchPattern(std::string_view mask) {
  std::string pattern;
  for (char character : mask) {
    if (character == '[' || character == ']' || character == '\\') pattern += '\\';
    pattern += character;
  }
  return pattern;
}

}  // namespace

bool hasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

MaskMatcher::MaskMatcher(std::string_view mask)
    : matchesEverything_(mask == "*.*" || mask == "*"), pattern_(fnmatchPattern(mask)) {}

bool MaskMatcher::matches(const char* name) const {
  return matchesEverything_ || fnmatch(pattern_.c_str(), name, FNM_CASEFOLD) == 0;
}

void walkFiles(std::string_view pathMask, const FileVisitor& visitor, Recursion recursion,
               const std::atomic<bool>* stop) {
  const std::string spec = expandPath(pathMask);
  const std::string pattern = nameAndExtensionOf(spec);
  if (recursion == Recursion::No && !hasWildcards(pattern) && visitNamedFile(directoryOf(spec), pattern, visitor)) {
    return;
  }
  const MaskMatcher matcher(pattern);
  walkDirectory(directoryOf(spec), WalkRequest{matcher, visitor, recursion, stop});
}

}  // namespace tarnwell
