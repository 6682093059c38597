/*
 * Reads one open directory into sorted lists of files and subdirectory names, and hands the files
 * to a visitor. readListing records the identity, sorts the entries by kind and mask, and lets
 * addFile append each accepted name to one shared string. The records hold offsets into that
 * string, so it can grow while they stay valid, and sorting moves only the records. The listing is
 * added to, not cleared, by a reading.
 */
#include "host/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "host/dos_time.h"
#include "host/paths.h"

namespace tarnwell {

namespace {

std::uint8_t attributesOf(std::string_view name, const struct stat& status) {
  std::uint8_t attributes = archiveAttribute;
  // Only the owner's write bit counts: a file of mode 0464 is read-only here although its group
  // may write.
  if ((status.st_mode & S_IWUSR) == 0) attributes |= readOnlyAttribute;
  if (name.front() == '.') attributes |= hiddenAttribute;
  return attributes;
}

// The entry's kind without following a symbolic link; DT_UNKNOWN when it is gone.
unsigned char entryType(int directoryHandle, const dirent& entry) {
  // Some file systems leave d_type unknown; only then is a status call spent on the entry.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat status {};
  if (fstatat(directoryHandle, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(status.st_mode)) return DT_DIR;
  if (S_ISLNK(status.st_mode)) return DT_LNK;
  return S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
}

// The view points into the listing's names and is invalid once another name is appended.
std::string_view nameOf(const DirectoryListing& listing, const DirectoryFile& file) {
  return std::string_view(listing.names).substr(file.nameStart, file.nameLength);
}

// The order of the stored files: name first, then extension, byte by byte.
bool storedBefore(const DirectoryListing& listing, const DirectoryFile& a, const DirectoryFile& b) {
  const std::string_view nameA = nameOf(listing, a);
  const std::string_view nameB = nameOf(listing, b);
  const std::string_view baseA = nameA.substr(0, a.baseLength);
  const std::string_view baseB = nameB.substr(0, b.baseLength);
  // Comparing the bases alone puts "a.txt" before "a-b.txt"; as whole names "-" (45) would sort
  // before "." (46).
  if (baseA != baseB) return baseA < baseB;
  // Without an extension, baseLength + 1 lies past the end, where substr would throw; min makes it
  // an empty extension.
  return nameA.substr(std::min<std::size_t>(a.baseLength + 1u, a.nameLength)) <
         nameB.substr(std::min<std::size_t>(b.baseLength + 1u, b.nameLength));
}

}  // namespace

void addFile(int directoryHandle, const char* fileName, DirectoryListing& listing) {
  struct stat status {};
  // Flags of 0 follow a link, so size, time and mode are the target's. Broken links, links to
  // directories and files gone since readdir are dropped here.
  if (fstatat(directoryHandle, fileName, &status, 0) != 0 || !S_ISREG(status.st_mode)) return;
  const std::string_view name = fileName;
  const std::size_t start = listing.names.size();
  listing.names.append(name);
  const auto baseLength = static_cast<std::uint16_t>(std::min(extensionDot(name), name.size()));
  listing.files.push_back(DirectoryFile{start, static_cast<std::uint16_t>(name.size()), baseLength,
                                        attributesOf(name, status), packDosTime(status.st_mtim.tv_sec),
                                        static_cast<std::int64_t>(status.st_size)});
}

bool directoryBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int order = a.compare(0, common, b, 0, common);
  if (order != 0) return order < 0;
  // A name that ends counts as going on with "/" (47): "a.b" (46) sorts before "a", and "a0" (48)
  // after it.
  const auto after = [common](const std::string& s) {
    return static_cast<unsigned char>(common < s.size() ? s[common] : '/');
  };
  return after(a) < after(b) || (after(a) == after(b) && a.size() < b.size());
}

void readListing(const Handle& directory, const MaskMatcher& matcher, Recursion recursion,
                 DirectoryListing& listing) {
  struct stat status {};
  if (fstat(directory.get(), &status) == 0) listing.identity = identityOf(status);
  // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
  // handle survives. Both share one read position, which the loop below leaves at the end.
  const int copy = fcntl(directory.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  DirectoryStream entries(fdopendir(copy));
  // A failed fdopendir does not take the descriptor over, so the copy still has to be closed here.
  if (!entries) {
    ::close(copy);
    return;
  }
  while (const dirent* entry = readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const unsigned char type = entryType(directory.get(), *entry);
    // A link to a directory has type DT_LNK and never becomes a subdirectory, so recursion cannot
    // circle through links.
    if (type == DT_DIR) {
      if (recursion == Recursion::Yes) listing.subdirectories.emplace_back(name);
    } else if ((type == DT_REG || type == DT_LNK) && matcher.matches(entry->d_name)) {
      addFile(directory.get(), entry->d_name, listing);
    }
  }
  std::sort(listing.files.begin(), listing.files.end(),
            [&listing](const DirectoryFile& a, const DirectoryFile& b) { return storedBefore(listing, a, b); });
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end(), directoryBefore);
}

void visitListing(const std::string& path, std::size_t givenLength, const DirectoryListing& listing,
                  const FileVisitor& visitor) {
  for (const DirectoryFile& file : listing.files) {
    visitor(path, FoundEntry{nameOf(listing, file), file.attributes, file.timestamp, file.size,
                             listing.identity, givenLength});
  }
}

}  // namespace tarnwell
