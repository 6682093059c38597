/*
 * Opens directories step by step with openat, each component relative to the handle before it, and
 * deletes files relative to the handle reached. eraseCollectedFile walks to the directory with
 * Access::Place, compares the identity fstat gives with the collected one, and only then unlinks
 * the name. A failed open travels onward as an invalid Handle.
 */
#include "host/directory_handles.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace tarnwell {

Handle openChild(int parent, const char* name, Links links, Access access) {
  int flags = O_DIRECTORY | O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_PATH);
  if (links == Links::NotFollowed) flags |= O_NOFOLLOW;
  return Handle(::openat(parent, name, flags));
}

Handle openDirectoryPath(std::string_view path, std::size_t followedLength, Access access) {
  std::size_t start = 0;
  Handle current;
  // One open resolves the given part: in "/a/b/c/" with length 5, "/a/b/" is opened whole and "c",
  // ending at 6, without following links. A part too long for one call is walked from the root
  // instead.
  if (followedLength > 1 && followedLength < PATH_MAX) {
    current = Handle(::open(std::string(path.substr(0, followedLength)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    start = followedLength;
  } else {
    current = Handle(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  std::string component;
  while (current.valid()) {
    start = path.find_first_not_of('/', start);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(path.find('/', start), path.size());
    component.assign(path.substr(start, end - start));
    const Links links = end <= followedLength ? Links::Followed : Links::NotFollowed;
    current = openChild(current.get(), component.c_str(), links, Access::Place);
    start = end;
  }
  if (!current.valid() || access == Access::Place) return current;
  // Opening "." turns the O_PATH handle into a readable one, so the parents need no read
  // permission.
  return openChild(current.get(), ".", Links::Followed, Access::Read);
}

DirectoryIdentity identityOf(const struct stat& status) {
  return DirectoryIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

int eraseCollectedFile(const CollectedDirectory& directory, std::string_view name) {
  const Handle handle = openDirectoryPath(directory.path, directory.givenLength, Access::Place);
  struct stat status {};
  if (!handle.valid() || fstat(handle.get(), &status) != 0 || identityOf(status) != directory.identity) {
    return ESTALE;
  }
  const std::string fileName(name);
  return ::unlinkat(handle.get(), fileName.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace tarnwell
