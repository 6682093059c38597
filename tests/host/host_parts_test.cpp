// The small parts of the host: entries of the file list, EXEC's parameter words and
// start codes, and the packed time stamp.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/dos_time.h"
#include "host/exec.h"
#include "host/host_run.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// Only a final /R of either case, with a blank before it and nothing after it, is the option, and
// the whole run of blanks ahead of it goes too: "src \t /R" gives the mask "src". "src/R" lacks
// the blank, "src /R " ends in one, and a lone "/R" has no mask before it, so each stays a plain
// name.
TEST(FileListEntry, SplitsIntoMaskAndOption) {
  const struct {
    std::string_view entry;
    std::string_view mask;
    Recursion recursion;
  } cases[] = {
      {"*.TXT /r", "*.TXT", Recursion::Yes},
      {"src \t /R", "src", Recursion::Yes},
      {"my dir/*.txt /R", "my dir/*.txt", Recursion::Yes},
      // Everything but a last /R word is the name, blanks at either end included.
      {"  \t/data/*.* /R", "  \t/data/*.*", Recursion::Yes},
      {"trail ", "trail ", Recursion::No},
      {" lead", " lead", Recursion::No},
      {"*.TXT /S", "*.TXT /S", Recursion::No},
      {"*.TXT /R extra", "*.TXT /R extra", Recursion::No},
      {"src /R ", "src /R ", Recursion::No},
      {"src/R", "src/R", Recursion::No},
      {"dir /sub/file", "dir /sub/file", Recursion::No},
      {"/R", "/R", Recursion::No},
      {"", "", Recursion::No},
  };
  for (const auto& test : cases) {
    const MaskEntry split = splitEntry(test.entry);
    EXPECT_EQ(split.mask, test.mask) << test.entry;
    EXPECT_EQ(split.recursion, test.recursion) << test.entry;
  }
}

// Quotes group and are dropped without ending a word, so a"b c"d is the one word "ab cd". An empty
// pair makes an empty word, where blanks alone make none, and an unclosed quote runs to the end.
TEST(ExecParameters, SplitAtBlanksWithQuotesGrouping) {
  const struct {
    std::string_view parameters;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"-l  /tmp", {"-l", "/tmp"}},
      {"\"two words\" three", {"two words", "three"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(splitParameters(test.parameters), test.words) << test.parameters;
  }
}

// Zombie children of this process, found through /proc.
int zombieChildren() {
  int zombies = 0;
  const std::string parent = std::to_string(getpid());
  DIR* processes = opendir("/proc");
  // Entries that are no process, or whose process has just gone, give no status lines, so ppid
  // stays empty and never matches.
  while (const dirent* entry = readdir(processes)) {
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    std::string line, state, ppid;
    while (std::getline(status, line)) {
      if (line.starts_with("State:")) state = line;
      // The search starts at 5, just past "PPid:", so only the digits are kept and the comparison
      // is with the whole number.
      if (line.starts_with("PPid:")) ppid = line.substr(line.find_first_not_of(" \t", 5));
    }
    if (ppid == parent && state.find('Z') != std::string::npos) ++zombies;
  }
  closedir(processes);
  return zombies;
}

TEST(ExecStart, CodesForStartedAndFailedPrograms) {
  const testing::TemporaryTree tree{"plain.txt", "dir/"};
  // Without an execute bit even root cannot run the file, which the code 5 below relies on.
  ASSERT_EQ(chmod(tree.path("plain.txt").c_str(), 0644), 0);
  // Codes from 32 up mean started; below that, 2 is a missing file, 3 a missing directory and 5 a
  // refusal.
  EXPECT_GE(startProgram("true", ""), 32);
  EXPECT_EQ(startProgram("tarnwell-no-such-program", "x"), 2);
  EXPECT_EQ(startProgram(tree.path("nodir/program"), ""), 3);
  // The directory is there, the program is not: file not found, as for a bare name.
  EXPECT_EQ(startProgram(tree.path("dir/program"), ""), 2);
  EXPECT_EQ(startProgram(tree.path("plain.txt"), ""), 5);
  EXPECT_EQ(startProgram(tree.path("dir"), ""), 5);
  EXPECT_EQ(startProgram("", ""), 2);
}

TEST(ExecStart, StartedProgramsWriteAndAreReaped) {
  const testing::TemporaryTree tree{};
  const std::string target = tree.path("made by child");
  // The path holds blanks; the quotes keep it one word, so touch makes this one file.
  ASSERT_GE(startProgram("touch", "\"" + target + "\""), 32);
  // The child runs alongside the test, so its file is polled for, up to 100 times 20 ms.
  for (int attempt = 0; attempt < 100 && access(target.c_str(), F_OK) != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(access(target.c_str(), F_OK), 0);
  // The file appears before touch exits, so the child gets time to end and be reaped before the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(zombieChildren(), 0);
}

TEST(PackedTimeStamp, LocalTimeClampedToTheDosRange) {
  // The stamp holds local time, so the zone is fixed to make the expected parts hold on any
  // machine.
  setenv("TZ", "UTC", 1);
  tzset();
  // Seconds are packed in steps of two: 951831931 is 13:45:31 and comes back as 13:45:30. Times
  // before 1980 become its first moment, and those after 2107 its last, 23:59:58.
  const struct {
    std::time_t time;
    DosDateTime parts;
  } cases[] = {
      {0, {1980, 1, 1, 0, 0, 0}},
      {315532800, {1980, 1, 1, 0, 0, 0}},
      {951831931, {2000, 2, 29, 13, 45, 30}},
      {4354819199, {2107, 12, 31, 23, 59, 58}},
      {4354819200 + 86400, {2107, 12, 31, 23, 59, 58}},
  };
  for (const auto& test : cases) {
    const DosDateTime parts = unpackDosTime(packDosTime(test.time));
    SCOPED_TRACE(test.time);
    EXPECT_EQ(parts.year, test.parts.year);
    EXPECT_EQ(parts.month, test.parts.month);
    EXPECT_EQ(parts.day, test.parts.day);
    EXPECT_EQ(parts.hour, test.parts.hour);
    EXPECT_EQ(parts.minute, test.parts.minute);
    EXPECT_EQ(parts.second, test.parts.second);
  }
}

}  // namespace
}  // namespace tarnwell
