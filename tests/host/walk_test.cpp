#include "host/walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "host/paths.h"
#include "nested_tree.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// The files a walk visits, as paths below the tree's root, in visiting order.
std::vector<std::string> walked(const testing::TemporaryTree& tree, const std::string& mask,
                                Recursion recursion) {
  std::vector<std::string> visited;
  walkFiles(
      tree.root() + mask,
      [&](const std::string& directory, const FoundEntry& entry) {
        visited.push_back(directory.substr(tree.root().size()) + std::string(entry.name));
      },
      recursion);
  return visited;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(symlink("a.txt", tree_.path("link-to-a").c_str()), 0);
    ASSERT_EQ(symlink("sub", tree_.path("link-to-sub").c_str()), 0);
    ASSERT_EQ(symlink(".", tree_.path("sub/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree_.path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(tree_.path("fifo").c_str(), 0644), 0);
  }

  const testing::TemporaryTree tree_{"b.txt",     "a.txt",     "A.BAK",        "ab.txt",
                                     ".hidden",   "noext",     "a[1].txt",     "sub/c.txt",
                                     "sub-x/d.TXT", "sub/deeper/e.txt", "with blank.txt",
                                     "empty/"};
};

TEST_F(WalkTest, RecursiveWalkGivesFilesBeforeSubdirectoriesInStoredOrder) {
  const std::vector<std::string> expected{
      ".hidden",     "A.BAK",       "a.txt",           "a[1].txt", "ab.txt", "b.txt",
      "link-to-a",   "noext",       "with blank.txt",  "sub-x/d.TXT", "sub/c.txt",
      "sub/deeper/e.txt"};
  EXPECT_EQ(walked(tree_, "*.*", Recursion::Yes), expected);
}

TEST_F(WalkTest, MasksMatchWithoutRegardToCase) {
  const std::vector<std::string> top{"a.txt", "a[1].txt", "ab.txt", "b.txt", "with blank.txt"};
  EXPECT_EQ(walked(tree_, "*.TXT", Recursion::No), top);
  EXPECT_EQ(walked(tree_, "?.txt", Recursion::No), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(walked(tree_, "*.txt", Recursion::Yes).size(), top.size() + 3);
}

TEST_F(WalkTest, AMaskWithoutWildcardsNamesOneFile) {
  EXPECT_EQ(walked(tree_, "a[1].txt", Recursion::No), std::vector<std::string>{"a[1].txt"});
  EXPECT_EQ(walked(tree_, "with blank.txt", Recursion::No),
            std::vector<std::string>{"with blank.txt"});
  EXPECT_TRUE(walked(tree_, "missing", Recursion::No).empty());
  EXPECT_TRUE(walked(tree_, "nodir/*.*", Recursion::Yes).empty());
  EXPECT_TRUE(walked(tree_, "sub", Recursion::No).empty());
  EXPECT_TRUE(walked(tree_, "fifo", Recursion::No).empty());
  EXPECT_TRUE(walked(tree_, "dangling", Recursion::No).empty());
  EXPECT_EQ(walked(tree_, "link-to-a", Recursion::No), std::vector<std::string>{"link-to-a"});
  // A name is matched byte for byte, also in a recursive walk: one in other case is
  // another file.
  EXPECT_TRUE(walked(tree_, "B.TXT", Recursion::No).empty());
  EXPECT_EQ(walked(tree_, "c.txt", Recursion::Yes), std::vector<std::string>{"sub/c.txt"});
  EXPECT_TRUE(walked(tree_, "C.TXT", Recursion::Yes).empty());
  // The system would take the name only up to the NUL: another name.
  EXPECT_TRUE(walked(tree_, std::string("a.txt\0x", 7), Recursion::No).empty());
  EXPECT_TRUE(walked(tree_, std::string("*.txt\0x", 7), Recursion::No).empty());
}

// A shell expands "*.log" into one entry per file: each such entry is looked up by its
// name, not by reading the whole directory again, which grows with the square of the
// directory's size (minutes for ten thousand files).
TEST(WalkNamedFiles, EachEntryOfALargeDirectoryIsFoundWithoutReadingItAll) {
  const testing::TemporaryTree tree{};
  constexpr int fileCount = 5000;
  for (int index = 0; index < fileCount; ++index) tree.add("many/f" + std::to_string(index));
  int visited = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int index = 0; index < fileCount; ++index) {
    walkFiles(tree.path("many/f" + std::to_string(index)),
              [&visited](const std::string&, const FoundEntry&) { ++visited; }, Recursion::No);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(visited, fileCount);
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST_F(WalkTest, EntriesCarryAttributesAndSize) {
  tree_.add("sized.dat", "12345");
  ASSERT_EQ(chmod(tree_.path("sized.dat").c_str(), 0444), 0);
  std::vector<FoundEntry> entries;
  const auto collect = [&](const std::string&, const FoundEntry& entry) {
    entries.push_back(entry);
  };
  walkFiles(tree_.path("sized.dat"), collect, Recursion::No);
  walkFiles(tree_.path(".hidden"), collect, Recursion::No);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].size, 5);
  EXPECT_EQ(entries[0].attributes, archiveAttribute | readOnlyAttribute);
  EXPECT_EQ(entries[1].size, 0);
  EXPECT_EQ(entries[1].attributes, archiveAttribute | hiddenAttribute);
}

TEST_F(WalkTest, UnreadableDirectoriesArePassedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "every directory is readable for root";
  ASSERT_EQ(chmod(tree_.path("sub").c_str(), 0), 0);
  const std::vector<std::string> files = walked(tree_, "*.txt", Recursion::Yes);
  EXPECT_EQ(files.back(), "sub-x/d.TXT");
  chmod(tree_.path("sub").c_str(), 0755);
}

// A larger tree read on the walk's threads comes in the order of the FILE key: directory
// paths byte by byte, then name and extension, whichever directory is read first.
TEST(WalkTree, ReadAheadKeepsTheOrderOfTheStoredFiles) {
  const testing::TemporaryTree tree{};
  const std::vector<std::string> names{"a", "a-b", "A", "b.c", "a b"};
  std::vector<std::tuple<std::string, std::string, std::string>> expected;
  for (const std::string& top : names) {
    for (const std::string& middle : names) {
      for (const char* file : {"x.txt", "x", "x.a.b", "X.txt", ".x"}) {
        const std::string directory = top + "/" + middle + "/";
        tree.add(directory + file);
        const std::string name(file);
        const std::size_t dot = std::min(extensionDot(name), name.size());
        expected.emplace_back(tree.path(directory), name.substr(0, dot), name.substr(std::min(dot + 1, name.size())));
      }
    }
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::tuple<std::string, std::string, std::string>> visited;
  walkFiles(
      tree.root() + "*.*",
      [&](const std::string& directory, const FoundEntry& entry) {
        const std::string name(entry.name);
        const std::size_t dot = std::min(extensionDot(name), name.size());
        visited.emplace_back(directory, name.substr(0, dot), name.substr(std::min(dot + 1, name.size())));
      },
      Recursion::Yes);
  EXPECT_EQ(visited, expected);
}

TEST(WalkTree, PathsOfAnyLengthAndDepthAreWalked) {
  const testing::TemporaryTree tree{};
  const testing::NestedTrees removal{tree, {"long", "branches"}};
  // Paths far beyond the 4,096 characters that the system resolves at once.
  const std::vector<std::string> longNames(24, std::string(200, 'n'));
  close(testing::makeNestedDirectories(tree.root(), {"long"}));
  const int deepest = testing::makeNestedDirectories(tree.path("long"), longNames);
  testing::addFileAt(deepest, "deep.txt");
  close(deepest);
  // A tree deeper than the directories the walk keeps open at once, with a second
  // subdirectory at every level, so that each level waits for its last one.
  int level = testing::makeNestedDirectories(tree.root(), {"branches"});
  constexpr int depth = 300;
  for (int index = 0; index < depth; ++index) {
    mkdirat(level, "e", 0755);
    const int leaf = openat(level, "e", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    testing::addFileAt(leaf, "f.txt");
    close(leaf);
    mkdirat(level, "d", 0755);
    const int inner = openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(level);
    level = inner;
  }
  close(level);

  std::vector<std::string> directories;
  walkFiles(
      tree.root() + "*.*", [&](const std::string& directory, const FoundEntry&) { directories.push_back(directory); },
      Recursion::Yes);
  ASSERT_EQ(directories.size(), static_cast<std::size_t>(depth) + 1);
  std::string branch = tree.path("branches/");
  for (int index = 0; index < depth; ++index) {
    // Depth first: the innermost "e" is visited first, the outermost last.
    EXPECT_EQ(directories[depth - 1 - index], branch + "e/") << index;
    branch += "d/";
  }
  std::string longPath = tree.path("long/");
  for (const std::string& name : longNames) longPath += name + "/";
  EXPECT_EQ(directories.back(), longPath);
}

}  // namespace
}  // namespace tarnwell
