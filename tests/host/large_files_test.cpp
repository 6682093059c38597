// Files and disks larger than a LONGINT holds, through the real program: the host
// functions give their sizes whole, as REALs, and the shipped largest.twl ranks them.

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

constexpr off_t gibibyte = off_t{1} << 30;

// Sparse files (holes only) take no room on the disk, however large they are.
void makeSparseFile(const testing::TemporaryTree& tree, const std::string& name, off_t size) {
  tree.add(name);
  ASSERT_EQ(truncate(tree.path(name).c_str(), size), 0) << name;
}

TEST(LargeFiles, SizesAndDiskFiguresAreWhole) {
  const testing::TemporaryTree tree{"files/small.txt"};
  makeSparseFile(tree, "files/three.img", 3 * gibibyte);
  makeSparseFile(tree, "files/five.img", 5 * gibibyte);
  tree.add("sizes.twl",
           "PROCEDURE processFile\n  WRITELN(CURRENTNAMEEXT, ' ', CURRENTSIZE : 0)\nENDPROC\n"
           "PROCEDURE afterFilePass\n  WRITELN(CURRENTDISKSIZE : 0, ' ', CURRENTDISKFREE : 0)\nENDPROC\n");
  testing::ProgramProcess sizes({tree.path("sizes.twl"), "files"}, tree.root());
  EXPECT_EQ(sizes.finish(), 0);
  const std::string listed =
      "Collected 3 files to process.\nfive.img 5368709120\nsmall.txt 0\nthree.img 3221225472\n";
  ASSERT_TRUE(sizes.outputText.starts_with(listed)) << sizes.outputText;

  struct statvfs disk {};
  ASSERT_EQ(statvfs(tree.path("files").c_str(), &disk), 0);
  const double total = static_cast<double>(disk.f_blocks) * static_cast<double>(disk.f_frsize);
  const double free = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
  double shownTotal = -1;
  double shownFree = -1;
  std::istringstream(sizes.outputText.substr(listed.size())) >> shownTotal >> shownFree;
  // A REAL holds 40 bits exactly; larger disks are rounded to its precision.
  EXPECT_LE(std::fabs(shownTotal - total), total * 0x1p-39) << sizes.outputText;
  EXPECT_GE(shownFree, 0);
  EXPECT_LE(shownFree, shownTotal);
  if (free > 0x1p32) {
    EXPECT_GT(shownFree, 0x1p31) << "free space cut at the LONGINT limit";
  }

  testing::ProgramProcess largest({"largest", "files"}, tree.root());
  EXPECT_EQ(largest.finish(), 0);
  EXPECT_EQ(largest.outputText,
            "Collected 3 files to process.\nThe largest files:\n"
            "  5368709120  " + tree.path("files/five.img") + "\n"
            "  3221225472  " + tree.path("files/three.img") + "\n"
            "           0  " + tree.path("files/small.txt") + "\n"
            "3 files looked at, 8589934592 bytes in all\n");
}

}  // namespace
}  // namespace tarnwell
