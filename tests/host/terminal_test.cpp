// The tarnwell program on a terminal: the progress meter shares the terminal with the
// console's output and must never wipe any of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// Runs the program in `directory` with a terminal as its standard output and error;
// gives everything written to the terminal.
std::string runOnTerminal(const std::vector<std::string>& words, const std::string& directory) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  EXPECT_EQ(grantpt(terminal) | unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, side.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclose(&actions, terminal);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const pid_t child = testing::startProgram(words, actions);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_GT(child, 0) << "cannot start " << testing::programPath();
  std::string written;
  char buffer[4096];
  pollfd waiting{terminal, POLLIN, 0};
  // The terminal reports an error once the program has closed its side.
  while (child > 0 && poll(&waiting, 1, 10000) > 0) {
    const ssize_t count = read(terminal, buffer, sizeof buffer);
    if (count <= 0) break;
    written.append(buffer, static_cast<std::size_t>(count));
  }
  if (child > 0) waitpid(child, nullptr, 0);
  close(terminal);
  return written;
}

// What reaches the terminal stays whole beside the meter: a line the command file
// writes in pieces, one per file (the meter waits for the line's end), and the output of
// a program started by EXEC (the meter is taken away before the program starts).
TEST(TarnwellOnATerminal, ProgressMeterNeverWipesOrSplitsOutput) {
  const struct {
    std::string script;
    std::vector<std::string> shown;
  } cases[] = {
      {"PROCEDURE beforeFilePass\n  WRITE('Working: ')\nENDPROC\n"
       "PROCEDURE processFile\n  WRITE(CURRENTNAME, ' ')\nENDPROC\n"
       "PROCEDURE afterFilePass\n  WRITELN('done')\nENDPROC\n",
       {"Collected 3 files to process.", "Working: 1 2 3 done"}},
      {"PROCEDURE processFile\n  VAR f : TEXT; ENDVAR\n"
       "  IF (CURRENTNAME = '3')\n"
       "    EXEC('sh', '-c \"echo from the program; touch ../started\"')\n"
       "    assign(f, '../started')\n    WHILE (reset(f) <> 0) WEND\n    close(f)\n"
       "  ENDIF\nENDPROC\n",
       {"Collected 3 files to process.", "from the program"}},
  };
  for (const auto& test : cases) {
    const testing::TemporaryTree tree{"files/1.txt", "files/2.txt", "files/3.txt"};
    tree.add("case.twl", test.script);
    const std::string written = runOnTerminal({tree.path("case.twl")}, tree.path("files"));
    EXPECT_EQ(testing::shownLines(written), test.shown) << written;
  }
}

}  // namespace
}  // namespace tarnwell
