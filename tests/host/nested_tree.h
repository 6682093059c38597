#pragma once

// Directory trees whose paths may be longer than the system resolves at once, for host
// tests: made and removed by handles, one directory relative to the other.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "temporary_tree.h"

namespace tarnwell::testing {

// Makes the directories of `names` one inside the other below `root` by handles, so
// that the path may be longer than the system takes at once; gives the deepest handle.
inline int makeNestedDirectories(const std::string& root, const std::vector<std::string>& names) {
  int directory = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& name : names) {
    mkdirat(directory, name.c_str(), 0755);
    const int inner = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(directory);
    directory = inner;
  }
  return directory;
}

// Creates an empty file in the directory of the handle.
inline void addFileAt(int directory, const char* name) { close(openat(directory, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644)); }

// Removes a tree whose paths may be too long for the temporary tree's own removal.
inline void removeNested(int parent, const std::string& name) {
  const int directory = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) {
    unlinkat(parent, name.c_str(), 0);
    return;
  }
  std::vector<std::string> entries;
  if (DIR* listing = fdopendir(dup(directory))) {
    while (const dirent* entry = readdir(listing)) {
      if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") entries.emplace_back(entry->d_name);
    }
    closedir(listing);
  }
  for (const std::string& entry : entries) removeNested(directory, entry);
  close(directory);
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Removes the named trees below the root when it goes, before the temporary tree's own
// removal, which cannot reach paths of that length.
struct NestedTrees {
  const TemporaryTree& tree;       // the tree they lie in
  std::vector<std::string> names;  // their names below its root
  ~NestedTrees() {
    const int root = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) removeNested(root, name);
    close(root);
  }
};

}  // namespace tarnwell::testing
