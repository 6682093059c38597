#pragma once

// A temporary directory tree for host tests, built from a static list of paths:
// "dir/" makes a directory, anything else an empty file. It is removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnwell::testing {

class TemporaryTree {
 public:
  explicit TemporaryTree(std::initializer_list<std::string_view> paths) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwell-host-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    for (std::string_view path : paths) add(path);
  }
  ~TemporaryTree() {
    std::error_code error;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(root_, error);
  }
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  void add(std::string_view path, std::string_view content = {}) const {
    const std::filesystem::path full = root_ / std::string(path);
    if (path.ends_with('/')) {
      std::filesystem::create_directories(full);
      return;
    }
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << content;
  }
  // The root, ending with "/".
  std::string root() const { return root_.string() + "/"; }
  std::string path(std::string_view relative) const { return root() + std::string(relative); }

 private:
  std::filesystem::path root_;
};

}  // namespace tarnwell::testing
