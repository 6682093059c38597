#include "host/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/run.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// In every row the directory followed by nameAndExtension gives the path again, so splitting loses
// no character.
struct PartsCase {
  std::string_view path;
  std::string_view directory;
  std::string_view name;
  std::string_view extension;
  std::string_view nameAndExtension;
};

// The last dot of the final part separates the extension: "a.tar.gz" gives "a.tar" and "gz". A
// leading dot belongs to the name, so ".bashrc" has no extension, and so does a closing dot, as in
// "notes.". Dots in directories do not count.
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
      {"/tmp/./../Data/File.TXT", "/Data/File.TXT"},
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

// ".." is taken as the kernel takes it, so that the expanded path names the file the
// path names: out of where a link leads, and not at all after a part that is no
// directory (the path then names nothing, expanded or not).
TEST(PathHelpers, ExpandTakesDotDotAsTheKernelDoes) {
  const testing::TemporaryTree tree{"a/x", "b/x", "b/inner/deep/"};
  ASSERT_EQ(symlink(tree.path("b/inner").c_str(), tree.path("a/link").c_str()), 0);
  const std::string real = std::filesystem::canonical(tree.root()).string() + "/";
  const std::pair<std::string, std::string> cases[] = {
      {tree.path("a/link/../x"), real + "b/x"},
      {tree.path("a/link/deep/../../x"), real + "b/x"},
      {tree.path("a/../a/./x"), tree.path("a/x")},
      {tree.path("missing/../a/x"), tree.path("missing/../a/x")},
      {tree.path("a/x/../x"), tree.path("a/x/../x")},
      {tree.path("missing/../../a/x"), tree.path("missing/../../a/x")},
  };
  for (const auto& [path, expanded] : cases) {
    EXPECT_EQ(expandPath(path), expanded) << path;
    EXPECT_EQ(fileExists(expanded), fileExists(path)) << path;
  }
}

TEST(PathHelpers, TrailingSlashIsAddedOnce) {
  EXPECT_EQ(withTrailingSlash("/data"), "/data/");
  EXPECT_EQ(withTrailingSlash("/data/"), "/data/");
  // An empty path must stay empty; a slash would turn it into the root.
  EXPECT_EQ(withTrailingSlash(""), "");
}

TEST(PathHelpers, ExistenceAndDirectories) {
  const testing::TemporaryTree tree{"dir/", "dir/file"};
  EXPECT_TRUE(fileExists(tree.path("dir/file")));
  // A directory counts as existing too; only isDirectory tells the two apart.
  EXPECT_TRUE(fileExists(tree.path("dir")));
  EXPECT_FALSE(fileExists(tree.path("missing")));
  EXPECT_TRUE(isDirectory(tree.path("dir")));
  EXPECT_TRUE(isDirectory(tree.path("dir/")));
  EXPECT_TRUE(isDirectory("/"));
  EXPECT_FALSE(isDirectory(tree.path("dir/file")));
  EXPECT_FALSE(isDirectory(tree.path("missing/")));
}

// In each place the exact name wins; else a name that differs only in case, the first
// in byte order.
TEST(CommandFileLookup, ExactNameFirstThenOtherCase) {
  const testing::TemporaryTree tree{"exact/pick.twl", "exact/PICK.twl", "case/Pick.TWL", "case/PICK.TWL",
                                    "folder/pick.twl/", "folder/Pick.twl", "dotted/Notes.Cmd"};
  const struct {
    std::string name;
    std::string found;
  } cases[] = {
      {"exact/pick", "exact/pick.twl"},   {"case/pick", "case/PICK.TWL"},
      // The exact name is the command file even when it cannot be read, as a directory
      // cannot: the run then says so rather than take another file.
      {"folder/pick", "folder/pick.twl"}, {"dotted/notes.cmd", "dotted/Notes.Cmd"},
      {"case/none", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(findCommandFile(tree.path(test.name)).path, test.found.empty() ? "" : tree.path(test.found))
        << test.name;
  }
}

// The places are named once each, absolute, in the order they are searched.
TEST(CommandFileLookup, AMissingFileNamesTheNameAsTypedAndEveryPlace) {
  const testing::TemporaryTree tree{"scripts/"};
  const CommandFileSearch search = findCommandFile(tree.path("scripts/none"));
  EXPECT_EQ(search.fileName, "none.twl");
  // Stops the test here on a wrong count, before the places are indexed.
  ASSERT_EQ(search.places.size(), 3u);
  EXPECT_EQ(search.places[0], tree.path("scripts/"));
  EXPECT_EQ(search.places[1], programDirectory());
  EXPECT_EQ(search.places[2], withTrailingSlash(dataDirectory()));
  EXPECT_EQ(missingCommandFileMessage("scripts/none", search),
            "Command File scripts/none not found! (looked for none.twl in " + search.places[0] + ", " +
                search.places[1] + ", " + search.places[2] + ")");
}

TEST(PathHelpers, ProgramDirectoryHoldsTheRunningProgram) {
  const std::string directory = programDirectory();
  // front() and back() need a string that is not empty, so the test must end here otherwise.
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(isDirectory(directory));
}

}  // namespace
}  // namespace tarnwell
