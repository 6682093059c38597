// The command line: how arguments are taken apart, and the tarnwell program's exit
// codes and messages, run as a separate process.

#include "host/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

CommandLineOptions parse(std::vector<std::string> words) {
  words.insert(words.begin(), "tarnwell");
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  return parseCommandLine(static_cast<int>(words.size()), arguments.data());
}

TEST(CommandLine, OperandsBecomeCommandFileAndEntries) {
  const struct {
    std::vector<std::string> words;
    std::string commandFile;
    std::vector<std::string> entries;
  } cases[] = {
      {{}, "DIR.TWL", {}},
      {{"count"}, "count", {}},
      {{"count", "src", "/R", "*.txt", "/r"}, "count", {"src /R", "*.txt /r"}},
      {{"count", "src /R", "docs"}, "count", {"src /R", "docs"}},
      {{"count", "--help", "-x"}, "count", {"--help", "-x"}},
      {{"--", "-odd-name"}, "-odd-name", {}},
  };
  for (const auto& test : cases) {
    const CommandLineOptions options = parse(test.words);
    EXPECT_EQ(options.action, CommandAction::Run);
    EXPECT_EQ(options.commandFile, test.commandFile);
    EXPECT_EQ(options.entries, test.entries);
  }
}

TEST(CommandLine, OptionsAndUsageErrors) {
  EXPECT_EQ(parse({"--help"}).action, CommandAction::Help);
  EXPECT_EQ(parse({"-V"}).action, CommandAction::Version);
  EXPECT_EQ(parse({"--bogus"}).action, CommandAction::UsageError);
  EXPECT_EQ(parse({"-q", "count"}).action, CommandAction::UsageError);
  EXPECT_EQ(parse({"count", "/R"}).action, CommandAction::UsageError);
  const CommandLineOptions gui = parse({"--gui", "count", "src", "/R"});
  EXPECT_EQ(gui.action, CommandAction::Gui);
  EXPECT_EQ(gui.guiArguments, (std::vector<std::string>{"count", "src", "/R"}));
}

// A started tarnwell program with pipes on its standard streams.
class ProgramProcess {
 public:
  ProgramProcess(const std::vector<std::string>& words, const std::string& directory) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int descriptor : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&actions, descriptor);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_ = testing::startProgram(words, actions);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << testing::programPath();
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
  }
  ~ProgramProcess() {
    for (int descriptor : {input_, output_, error_}) if (descriptor >= 0) close(descriptor);
  }

  void send(std::string_view text) { EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  void endInput() {
    close(input_);
    input_ = -1;
  }
  // Only ever the started program: kill(-1) would interrupt every process of the user.
  void interrupt() {
    if (pid_ > 0) kill(pid_, SIGINT);
  }
  // Reads standard output (or error) until it holds `text` or ends; gives all read so far.
  std::string readOutputUntil(std::string_view text) { return readUntil(output_, outputText, text); }
  std::string readErrorUntil(std::string_view text) { return readUntil(error_, errorText, text); }
  // Reads both streams to their ends and gives the exit code.
  int finish() {
    endInput();
    readOutputUntil({});
    readErrorUntil({});
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string outputText;  // standard output read so far
  std::string errorText;   // standard error read so far

 private:
  static std::string readUntil(int descriptor, std::string& collected, std::string_view text) {
    char buffer[4096];
    while (text.empty() || collected.find(text) == std::string::npos) {
      pollfd waiting{descriptor, POLLIN, 0};
      if (poll(&waiting, 1, 10000) <= 0) break;
      const ssize_t count = read(descriptor, buffer, sizeof buffer);
      if (count <= 0) break;
      collected.append(buffer, static_cast<std::size_t>(count));
    }
    return collected;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
};

struct ProgramCase {
  std::vector<std::string> words;
  int exitCode;
  std::string outputStart;
  std::string error;
};

TEST(TarnwellProgram, ExitCodesAndMessages) {
  const testing::TemporaryTree tree{"empty/"};
  tree.add("hookless.twl", "PROCEDURE afterDir\nENDPROC\n");
  tree.add("halting.twl", "PROCEDURE beforeFilePass\n  HALT\nENDPROC\nPROCEDURE processFile\nENDPROC\n");
  const std::string usageHint = "Try 'tarnwell --help' for more information.\n";
  const std::string program = testing::programPath();
  const std::string programFolder = program.substr(0, program.rfind('/') + 1);
  const ProgramCase cases[] = {
      {{"--version"}, 0, "tarnwell ", ""},
      {{"--help"}, 0, "Usage: tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]\n", ""},
      {{"--no-such-option"}, 2, "", "tarnwell: unknown option --no-such-option\n" + usageHint},
      {{"missing"}, 1, "", "Tarnwell Error: Command File " + programFolder + "missing.twl not found!\n"},
      {{"hookless"}, 1, "", "Tarnwell Error: Command File hookless.twl does not include a processFile procedure!\n"},
      {{"halting", "empty"}, 0, "Collected 0 files to process.\n", ""},
      {{}, 0, "Collected 0 files to process.\n", ""},
  };
  for (const ProgramCase& test : cases) {
    ProgramProcess process(test.words, tree.root() + (test.words.empty() ? "empty" : ""));
    const int exitCode = process.finish();
    SCOPED_TRACE(test.words.empty() ? std::string("(no arguments)") : test.words[0]);
    EXPECT_EQ(exitCode, test.exitCode);
    EXPECT_TRUE(process.outputText.starts_with(test.outputStart)) << process.outputText;
    EXPECT_EQ(process.errorText, test.error);
  }
}

// Ctrl-C while the first of three files waits for input: "User Abort" at once, the
// hook runs to its end, the file read ahead is processed, afterFilePass is not.
TEST(TarnwellProgram, InterruptIsCancel) {
  const testing::TemporaryTree tree{"one.txt", "two.txt", "three.txt"};
  tree.add("script/ask.twl",
           "PROCEDURE processFile\n  VAR answer : STRING; ENDVAR\n  WRITELN('ask ', CURRENTNAME)\n"
           "  READLN(answer)\n  WRITELN('got ', answer)\nENDPROC\n"
           "PROCEDURE afterFilePass\n  WRITELN('afterFilePass')\nENDPROC\n");
  const std::string commandFile = tree.path("script/ask.twl");
  ProgramProcess process({commandFile}, tree.root());
  process.readOutputUntil("ask one");
  process.interrupt();
  EXPECT_EQ(process.readErrorUntil("\n"), "Tarnwell Error: User Abort\n");
  process.send("first\nsecond\nthird\n");
  EXPECT_EQ(process.finish(), 130);
  EXPECT_EQ(process.outputText,
            "Collected 3 files to process.\nask one\ngot first\nask three\ngot second\n");
  EXPECT_EQ(process.errorText, "Tarnwell Error: User Abort\n");
}

}  // namespace
}  // namespace tarnwell
