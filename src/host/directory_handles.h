#pragma once

// Directories opened by handle, one path component at a time, so that paths of any length
// are reached; the identity that tells one directory from another; and the deletion of a
// collected file through such a handle.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace tarnwell {

// Which directory a file was found in, whatever its path names later: the device and
// inode number of the directory the walk read.
struct DirectoryIdentity {
  std::uint64_t device = 0;  // st_dev of the directory
  std::uint64_t inode = 0;   // st_ino of the directory

  friend bool operator==(const DirectoryIdentity&, const DirectoryIdentity&) = default;
};

// A directory open for reading its entries, closed when it goes.
struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// An open file descriptor, closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int descriptor) : descriptor_(descriptor) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  void reset() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_ = -1;  // the descriptor, or -1
};

enum class Links : bool { NotFollowed, Followed };

// What a directory is opened for: reading its entries, or only as the place that
// names are looked up and deleted in (which needs no read permission).
enum class Access : bool { Place, Read };

Handle openChild(int parent, const char* name, Links links, Access access);

// Opens the directory at the absolute `path`: the first `followedLength` characters as
// a path is resolved anywhere (symbolic links followed), every component after them
// without following a link. Components are opened one at a time, so the path may be of
// any length. Errors are left in errno.
Handle openDirectoryPath(std::string_view path, std::size_t followedLength, Access access);

DirectoryIdentity identityOf(const struct stat& status);

// Where a collected file is to be deleted: the directory it was found in, as the walk
// told it.
struct CollectedDirectory {
  std::string_view path;        // the directory's path, ending in "/"
  std::size_t givenLength = 0;  // FoundEntry::givenLength of its files
  DirectoryIdentity identity;   // FoundEntry::directory of its files
};

// Deletes the file `name` of a collected directory, reached the way the walk reached it:
// the given part of the path as the user named it, every directory below it opened
// without following a symbolic link, and the file deleted relative to that handle,
// however long the path. Gives 0, or the error number: ESTALE when the path no longer
// leads to the directory that was collected (it was replaced, say by a link to another
// tree), so that nothing outside the tree is ever deleted.
int eraseCollectedFile(const CollectedDirectory& directory, std::string_view name);

}  // namespace tarnwell
