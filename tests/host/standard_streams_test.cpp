// The standard streams of the real program as the shell may hand them over: closed
// (`<&-`, `>&-`) or on a device that takes nothing (`> /dev/full`).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// What a standard stream of the started program is.
enum class Stream { Empty, Closed, Full, File };

std::string contentsOf(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void setUp(posix_spawn_file_actions_t& actions, int descriptor, Stream stream, const std::string& file) {
  switch (stream) {
    case Stream::Empty: posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", O_RDONLY, 0); break;
    case Stream::Closed: posix_spawn_file_actions_addclose(&actions, descriptor); break;
    case Stream::Full: posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/full", O_WRONLY, 0); break;
    case Stream::File:
      posix_spawn_file_actions_addopen(&actions, descriptor, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
  }
}

struct Outcome {
  std::string output;  // standard output, when it was a file
  std::string errors;  // standard error
  int exitCode = -1;   // -1 when the program did not end within ten seconds
};

Outcome runWith(const std::vector<std::string>& words, const testing::TemporaryTree& tree, Stream input,
                Stream output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  setUp(actions, 0, input, {});
  setUp(actions, 1, output, tree.path("stdout"));
  setUp(actions, 2, Stream::File, tree.path("stderr"));
  posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
  const pid_t child = testing::startProgram(words, actions);
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  outcome.exitCode = testing::waitForExit(child);
  outcome.output = contentsOf(tree.path("stdout"));
  outcome.errors = contentsOf(tree.path("stderr"));
  return outcome;
}

// A closed standard input reads as empty at once (nothing of the program's own is read
// in its place); a standard output that refuses what is written to it ends the program
// with the write error and exit code 1, once the text files it keeps open are written
// out. A closed standard output that nothing is written to is no error.
TEST(StandardStreams, ClosedOrFullStreamsAreReportedAsCommandLineToolsDo) {
  const testing::TemporaryTree tree{"one.txt"};
  const std::string asking =
      "PROCEDURE processFile\n  VAR s : STRING; ENDVAR\n  GLOBAL log : TEXT = 'log.txt'; code : BYTE; ENDVAR\n"
      "  code := rewrite(log)\n  WRITELN(log, 'asked')\n  WRITELN('ask')\n  READLN(s)\n"
      "  WRITELN(log, 'got [', s, ']')\n  WRITELN('got [', s, ']')\nENDPROC\n";
  tree.add("ask.twl", asking);
  tree.add("quiet.twl", "PROCEDURE processFile\n  VAR s : STRING; ENDVAR\n  GLOBAL log : TEXT = 'log.txt'; "
                        "code : BYTE; ENDVAR\n  code := rewrite(log)\n  READLN(s)\n  WRITELN(log, 'got [', s, ']')\nENDPROC\n");
  const std::string badDescriptor = "tarnwell: write error: Bad file descriptor\n";
  const std::string noSpace = "tarnwell: write error: No space left on device\n";
  const struct {
    const char* what;
    std::vector<std::string> words;
    Stream input, output;
    std::string shown, errors, log;  // standard output, standard error, log.txt
    int exitCode;
  } cases[] = {
      {"closed input", {"ask.twl", "one.txt"}, Stream::Closed, Stream::File,
       "Collected 1 files to process.\nask\ngot []\n", "", "asked\ngot []\n", 0},
      {"closed input and output", {"ask.twl", "one.txt"}, Stream::Closed, Stream::Closed, "", badDescriptor,
       "asked\n", 1},
      {"closed output never written to", {"-q", "quiet.twl", "one.txt"}, Stream::Closed, Stream::Closed, "", "",
       "got []\n", 0},
      {"full output", {"ask.twl", "one.txt"}, Stream::Empty, Stream::Full, "", noSpace, "asked\n", 1},
      {"--help to a full output", {"--help"}, Stream::Empty, Stream::Full, "", noSpace, "", 1},
      {"--version to a closed output", {"--version"}, Stream::Empty, Stream::Closed, "", badDescriptor, "", 1},
      {"--list-words to a full output", {"--list-words"}, Stream::Empty, Stream::Full, "", noSpace, "", 1},
  };
  for (const auto& test : cases) {
    std::filesystem::remove(tree.path("log.txt"));
    std::filesystem::remove(tree.path("stdout"));
    const Outcome outcome = runWith(test.words, tree, test.input, test.output);
    EXPECT_EQ(outcome.output, test.shown) << test.what;
    EXPECT_EQ(outcome.errors, test.errors) << test.what;
    EXPECT_EQ(outcome.exitCode, test.exitCode) << test.what;
    EXPECT_EQ(contentsOf(tree.path("log.txt")), test.log) << test.what;
  }
}

}  // namespace
}  // namespace tarnwell
