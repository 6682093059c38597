#include "host/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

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
  // Without the exact name in the directory, the name matches without regard to case.
  EXPECT_EQ(walked(tree_, "B.TXT", Recursion::No), std::vector<std::string>{"b.txt"});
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

}  // namespace
}  // namespace tarnwell
