// Ctrl-C of the tarnwell program, sent by process id to the real program: during the
// collection, during a hook, while a console read waits, and a second time; and the
// signals that end it at once (SIGTERM, SIGHUP, a broken pipe).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

const std::string userAbortLine = "Tarnwell Error: User Abort\n";

// Waits until the interrupt sent to `process` has been taken out of its pending
// signals, that is until the program's handler has started.
bool interruptDelivered(pid_t process) {
  const std::string status = "/proc/" + std::to_string(process) + "/status";
  for (int tries = 0; tries < 10000; ++tries) {
    std::ifstream file(status);
    unsigned long long pending = ~0ull;
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("ShdPnd:")) pending = std::stoull(line.substr(7), nullptr, 16);
    }
    if ((pending & (1ull << (SIGINT - 1))) == 0) return true;
    usleep(1000);
  }
  return false;
}

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A hook that writes 200 lines to a text file it keeps open and `consoleLines` to the
// console (standard output a pipe: 2000 lines are all held, more are passed on as the
// console's buffer fills), makes the file "ready" and loops forever.
std::string writeAndLoop(const testing::TemporaryTree& tree, int consoleLines) {
  return "PROCEDURE processFile\n  VAR i : INTEGER; ready : TEXT; ENDVAR\n"
         "  GLOBAL log : TEXT = '" + tree.path("log.txt") + "'; ENDVAR\n  i := rewrite(log)\n"
         "  FOR i := 1 TO 200\n    WRITELN(log, 'line ', i)\n  ENDFOR\n"
         "  FOR i := 1 TO " + std::to_string(consoleLines) + "\n    WRITELN('line ', i : 0)\n  ENDFOR\n"
         "  assign(ready, '" + tree.path("ready") + "')\n  i := rewrite(ready)\n  close(ready)\n"
         "  WHILE (1 = 1) WEND\nENDPROC\n";
}

// Every line of writeAndLoop's text file is on disk, the last one whole. A number in a
// text file is always in the standard form.
void expectLogWhole(const testing::TemporaryTree& tree) {
  std::ifstream log(tree.path("log.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.back(), "line  2.0000000000E+02");
}

// Every entry names nothing, so the collection writes a warning for each: many more
// than the pipe of standard error holds. None is read until the interrupt has been
// delivered, so the collection is certainly still running (waiting on the full pipe)
// when it comes. Then it ends: no count, no hook, exit 130.
TEST(Interrupt, DuringTheCollectionEndsItAndRunsNoHook) {
  const testing::TemporaryTree tree{"files/"};
  tree.add("trace.twl",
           "PROCEDURE beforeFilePass\n  WRITELN('beforeFilePass')\nENDPROC\n"
           "PROCEDURE processFile\n  WRITELN(CURRENTNAME)\nENDPROC\n");
  constexpr std::size_t entryCount = 2000;
  std::vector<std::string> words{tree.path("trace.twl")};
  for (std::size_t index = 0; index < entryCount; ++index) {
    words.push_back(std::string(200, 'x') + std::to_string(index));
  }
  testing::ProgramProcess process(words, tree.path("files"));
  ASSERT_TRUE(process.errorWaiting()) << "the collection wrote no warning";
  process.interrupt();
  ASSERT_TRUE(interruptDelivered(process.pid()));
  EXPECT_EQ(process.finish(), 130);
  EXPECT_EQ(process.outputText, "");
  EXPECT_EQ(occurrences(process.errorText, userAbortLine), 1u);
  EXPECT_LT(occurrences(process.errorText, "no such file or directory"), entryCount);
}

// Ctrl-C while the first of three files waits for input: "User Abort" at once, and the
// read ends as at the end of input, without a second Ctrl-C; so do the hook's later
// reads. The hook runs to its end, and no further hook runs: not the file read ahead,
// nor afterFilePass.
TEST(Interrupt, WhileAReadWaitsEndsTheReadAndThePass) {
  const testing::TemporaryTree tree{"one.txt", "two.txt", "three.txt"};
  tree.add("script/ask.twl",
           "PROCEDURE processFile\n  VAR answer : STRING; ENDVAR\n  WRITELN('ask ', CURRENTNAME)\n"
           "  READLN(answer)\n  WRITELN('got [', answer, ']')\n"
           "  READLN(answer)\n  WRITELN('then [', answer, ']')\nENDPROC\n"
           "PROCEDURE afterFilePass\n  WRITELN('afterFilePass')\nENDPROC\n");
  testing::ProgramProcess process({tree.path("script/ask.twl")}, tree.root());
  process.readOutputUntil("ask one\n");
  process.interrupt();
  EXPECT_EQ(process.readErrorUntil("\n"), userAbortLine);
  // Standard input is still open: only the interrupt can have ended the reads.
  process.readOutputUntil("then []\n");
  EXPECT_EQ(process.finish(), 130);
  EXPECT_EQ(process.outputText, "Collected 3 files to process.\nask one\ngot []\nthen []\n");
  EXPECT_EQ(process.errorText, userAbortLine);
}

// Ctrl-C while a hook computes: the hook runs to its end (it waits for a file the test
// makes after the interrupt), then no further hook runs. A second Ctrl-C ends a hook
// that would never end, at once.
TEST(Interrupt, DuringAHookLetsItEndThenRunsNoOtherHook) {
  const testing::TemporaryTree tree{"files/one.txt", "files/two.txt", "files/three.txt"};
  tree.add("wait.twl",
           "PROCEDURE processFile\n  VAR f : TEXT; ENDVAR\n  WRITELN('start ', CURRENTNAME)\n"
           "  assign(f, '" + tree.path("go") + "')\n  WHILE (reset(f) <> 0) WEND\n  close(f)\n"
           "  WRITELN('end ', CURRENTNAME)\nENDPROC\n"
           "PROCEDURE afterDir\n  WRITELN('afterDir')\nENDPROC\n"
           "PROCEDURE afterFilePass\n  WRITELN('afterFilePass')\nENDPROC\n");
  testing::TerminalProcess waiting({tree.path("wait.twl")}, tree.path("files"));
  waiting.readUntil("start one\r\n");
  waiting.interrupt();
  waiting.readUntil(userAbortLine.substr(0, userAbortLine.size() - 1));
  tree.add("go");
  EXPECT_EQ(waiting.finish(), 130);
  EXPECT_EQ(testing::shownLines(waiting.shown),
            (std::vector<std::string>{"Collected 3 files to process.", "start one", "Tarnwell Error: User Abort",
                                      "end one"}));

  tree.add("loop.twl", "PROCEDURE processFile\n  WRITELN('looping')\n  WHILE (1 = 1) WEND\nENDPROC\n");
  testing::TerminalProcess looping({tree.path("loop.twl")}, tree.path("files"));
  looping.readUntil("looping\r\n");
  looping.interrupt();
  looping.readUntil("User Abort\r\n");
  looping.interrupt();
  EXPECT_EQ(looping.finish(), 130);
  EXPECT_EQ(testing::shownLines(looping.shown),
            (std::vector<std::string>{"Collected 3 files to process.", "looping", "Tarnwell Error: User Abort"}));
}

// The second Ctrl-C ends a hook that loops forever at once, and still every line the
// hook wrote to the text file it keeps open is on disk, the last one whole.
TEST(Interrupt, SecondInterruptKeepsWhatWasWrittenToOpenFiles) {
  const testing::TemporaryTree tree{"files/one.txt"};
  tree.add("keep.twl",
           "PROCEDURE processFile\n  VAR i : INTEGER; ENDVAR\n"
           "  GLOBAL log : TEXT = '" + tree.path("log.txt") + "'; ENDVAR\n  i := rewrite(log)\n"
           "  FOR i := 1 TO 200\n    WRITELN(log, 'line ', i)\n  ENDFOR\n"
           "  WRITELN('looping')\n  WHILE (1 = 1) WEND\nENDPROC\n");
  testing::TerminalProcess looping({tree.path("keep.twl")}, tree.path("files"));
  looping.readUntil("looping\r\n");
  looping.interrupt();
  looping.readUntil("User Abort\r\n");
  looping.interrupt();
  EXPECT_EQ(looping.finish(), 130);
  expectLogWhole(tree);
}

// The same for the console when standard output is a pipe, where output collects until
// a read or a full buffer: the second Ctrl-C writes out every line the hook wrote.
TEST(Interrupt, SecondInterruptKeepsWhatWasWrittenToThePipedConsole) {
  const testing::TemporaryTree tree{"files/one.txt"};
  tree.add("keep.twl",
           "PROCEDURE processFile\n  VAR i : INTEGER; ready : TEXT; ENDVAR\n"
           "  FOR i := 1 TO 2000\n    WRITELN('line ', i : 0)\n  ENDFOR\n"
           "  assign(ready, '" + tree.path("ready") + "')\n  i := rewrite(ready)\n  close(ready)\n"
           "  WHILE (1 = 1) WEND\nENDPROC\n");
  testing::ProgramProcess looping({tree.path("keep.twl")}, tree.path("files"));
  for (int tries = 0; tries < 10000 && !std::filesystem::exists(tree.path("ready")); ++tries) usleep(1000);
  looping.interrupt();
  EXPECT_EQ(looping.readErrorUntil("\n"), userAbortLine);
  looping.interrupt();
  EXPECT_EQ(looping.finish(), 130);
  std::string expected = "Collected 1 files to process.\n";
  for (int line = 1; line <= 2000; ++line) expected += "line " + std::to_string(line) + "\n";
  EXPECT_EQ(looping.outputText, expected);
}

// SIGTERM and SIGHUP end the program as a second Ctrl-C does, but with their own exit
// status: every line written to the open text file and to the console is written out.
TEST(EndingSignals, WriteOutOpenFilesAndTheConsoleFirst) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    const testing::TemporaryTree tree{"files/one.txt"};
    tree.add("keep.twl", writeAndLoop(tree, 2000));
    testing::ProgramProcess looping({tree.path("keep.twl")}, tree.path("files"));
    for (int tries = 0; tries < 10000 && !std::filesystem::exists(tree.path("ready")); ++tries) usleep(1000);
    looping.sendSignal(signal);
    EXPECT_EQ(looping.finish(), 128 + signal) << strsignal(signal);
    std::string expected = "Collected 1 files to process.\n";
    for (int line = 1; line <= 2000; ++line) expected += "line " + std::to_string(line) + "\n";
    EXPECT_EQ(looping.outputText, expected) << strsignal(signal);
    EXPECT_EQ(looping.errorText, "") << strsignal(signal);
    expectLogWhole(tree);
  }
}

// A reader of standard output that has gone (`| head -1`) ends the run quietly, as a
// broken pipe ends a program, once the open text file is written out whole.
TEST(EndingSignals, ABrokenPipeEndsTheRunQuietlyWithOpenFilesWrittenOut) {
  const testing::TemporaryTree tree{"files/one.txt"};
  tree.add("keep.twl", writeAndLoop(tree, 20000));
  testing::ProgramProcess writing({tree.path("keep.twl")}, tree.path("files"));
  writing.closeOutput();
  EXPECT_EQ(writing.finish(), 128 + SIGPIPE);
  EXPECT_EQ(writing.errorText, "");
  expectLogWhole(tree);
}

// Standard output and error in one file (`> log 2>&1`): "User Abort" comes after the
// console's lines written before it, although they were still held in the console.
TEST(Interrupt, OneLogShowsUserAbortAfterTheLinesBeforeIt) {
  const testing::TemporaryTree tree{"files/one.txt"};
  tree.add("wait.twl",
           "PROCEDURE processFile\n  VAR f : TEXT; ENDVAR\n  WRITELN('before')\n"
           "  assign(f, '" + tree.path("ready") + "')\n  rewrite(f)\n  close(f)\n"
           "  assign(f, '" + tree.path("go") + "')\n  WHILE (reset(f) <> 0) WEND\n  close(f)\n"
           "  WRITELN('after')\nENDPROC\n");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, tree.path("log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, tree.path("files").c_str());
  const pid_t child = testing::startProgram({tree.path("wait.twl")}, actions);
  posix_spawn_file_actions_destroy(&actions);
  for (int tries = 0; tries < 10000 && !std::filesystem::exists(tree.path("ready")); ++tries) usleep(1000);
  kill(child, SIGINT);
  ASSERT_TRUE(interruptDelivered(child));
  tree.add("go");
  EXPECT_EQ(testing::waitForExit(child), 130);
  std::ifstream log(tree.path("log"));
  std::ostringstream shown;
  shown << log.rdbuf();
  EXPECT_EQ(shown.str(), "Collected 1 files to process.\nbefore\n" + userAbortLine + "after\n");
}

// The shipped cleanbak.twl on a terminal: Ctrl-C at its first question deletes nothing,
// and no question for the next backup file follows, so a "y" typed next deletes nothing.
TEST(Interrupt, AtAQuestionOfCleanbakDeletesNothing) {
  const testing::TemporaryTree tree{"files/a.bak", "files/b.bak", "files/keep.txt"};
  testing::TerminalProcess cleanbak({"cleanbak"}, tree.path("files"));
  cleanbak.readUntil("Delete " + tree.path("files/a.bak") + " (y/n/a/q)? ");
  cleanbak.interrupt();
  cleanbak.readUntil("User Abort\r\n");
  cleanbak.type("y\n");
  EXPECT_EQ(cleanbak.finish(), 130);
  EXPECT_TRUE(std::filesystem::exists(tree.path("files/a.bak")));
  EXPECT_TRUE(std::filesystem::exists(tree.path("files/b.bak")));
  EXPECT_EQ(cleanbak.shown.find("b.bak"), std::string::npos) << cleanbak.shown;
  EXPECT_EQ(cleanbak.shown.find("deleted"), std::string::npos) << cleanbak.shown;
}

}  // namespace
}  // namespace tarnwell
