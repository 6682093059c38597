#include "host/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "temporary_tree.h"

namespace tarnwell {
namespace {

struct PartsCase {
  std::string_view path;
  std::string_view directory;
  std::string_view name;
  std::string_view extension;
  std::string_view nameAndExtension;
};

TEST(PathHelpers, SplitAPathIntoDirectoryNameAndExtension) {
  const PartsCase cases[] = {
      {"/data/notes.txt", "/data/", "notes", "txt", "notes.txt"},
      {"/data/a.tar.gz", "/data/", "a.tar", "gz", "a.tar.gz"},
      {"/home/ann/.bashrc", "/home/ann/", ".bashrc", "", ".bashrc"},
      {"/home/ann/.config.old", "/home/ann/", ".config", "old", ".config.old"},
      {"/doc/README", "/doc/", "README", "", "README"},
      {"/doc/notes.", "/doc/", "notes.", "", "notes."},
      {"/doc/Mixed Case.Long-Extension", "/doc/", "Mixed Case", "Long-Extension",
       "Mixed Case.Long-Extension"},
      {"/a.b/file", "/a.b/", "file", "", "file"},
      {"plain", "", "plain", "", "plain"},
      {"/data/", "/data/", "", "", ""},
      {"/", "/", "", "", ""},
  };
  for (const PartsCase& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(directoryOf(test.path), test.directory);
    EXPECT_EQ(nameOf(test.path), test.name);
    EXPECT_EQ(extensionOf(test.path), test.extension);
    EXPECT_EQ(nameAndExtensionOf(test.path), test.nameAndExtension);
  }
}

TEST(PathHelpers, ExpandResolvesDotsAndKeepsCaseAndLength) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string longPart(300, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"/Data/./Sub/../File.TXT", "/Data/File.TXT"},
      {"/../..", "/"},
      {"/a//b/", "/a/b/"},
      {"/", "/"},
      {"Rel/x", cwd + "/Rel/x"},
      {".", cwd},
      {"", cwd},
      {"/" + longPart + "/" + longPart, "/" + longPart + "/" + longPart},
  };
  for (const auto& [path, expanded] : cases) {
    EXPECT_EQ(expandPath(path), expanded) << path;
  }
}

TEST(PathHelpers, TrailingSlashIsAddedOnce) {
  EXPECT_EQ(withTrailingSlash("/data"), "/data/");
  EXPECT_EQ(withTrailingSlash("/data/"), "/data/");
  EXPECT_EQ(withTrailingSlash(""), "");
}

TEST(PathHelpers, ExistenceAndDirectories) {
  const testing::TemporaryTree tree{"dir/", "dir/file"};
  EXPECT_TRUE(fileExists(tree.path("dir/file")));
  EXPECT_TRUE(fileExists(tree.path("dir")));
  EXPECT_FALSE(fileExists(tree.path("missing")));
  EXPECT_TRUE(isDirectory(tree.path("dir")));
  EXPECT_TRUE(isDirectory(tree.path("dir/")));
  EXPECT_TRUE(isDirectory("/"));
  EXPECT_FALSE(isDirectory(tree.path("dir/file")));
  EXPECT_FALSE(isDirectory(tree.path("missing/")));
}

TEST(PathHelpers, ProgramDirectoryHoldsTheRunningProgram) {
  const std::string directory = programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(isDirectory(directory));
}

}  // namespace
}  // namespace tarnwell
