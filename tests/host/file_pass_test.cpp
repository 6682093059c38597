// The run driven directly: the pass with its progress and the stop flag, and the host
// errors of a run that cannot start.

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "captured_console.h"
#include "host/paths.h"
#include "host/run.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// A front end that keeps the progress and the host errors, and sets the stop flag at
// the progress step `stopAt` (counted from 1; 0 never).
class RecordingFrontEnd : public HostFrontEnd {
 public:
  RecordingFrontEnd(HostState& state, int stopAt) : state_(state), stopAt_(stopAt) {}
  void showHostErrorBox(std::string_view message) override { errors.emplace_back(message); }
  void showNote(std::string_view note) override { notes.emplace_back(note); }
  void showProgress(int percent) override {
    progress.push_back(percent);
    if (static_cast<int>(progress.size()) == stopAt_) state_.stopFlag = true;
  }
  void showMissingEntry(std::string_view entry) override {
    missing.emplace_back(entry);
    if (stopAtMissingEntry) state_.stopFlag = true;
  }

  std::vector<int> progress;         // every percentage shown
  std::vector<std::string> errors;   // every host error shown
  std::vector<std::string> missing;  // every entry told of as naming nothing
  std::vector<std::string> notes;    // every note of the host shown
  bool stopAtMissingEntry = false;   // the stop comes with the first missing entry

 private:
  HostState& state_;
  int stopAt_;
};

constexpr std::string_view tracingCommandFile =
    "PROCEDURE beforeFilePass\n  WRITELN('beforeFilePass')\nENDPROC\n"
    "PROCEDURE processFile\n  WRITELN(CURRENTNAME)\nENDPROC\n"
    "PROCEDURE afterDir\n  WRITELN('afterDir')\nENDPROC\n"
    "PROCEDURE afterFilePass\n  WRITELN('afterFilePass')\nENDPROC\n";

// The captured console, which also sets the stop flag once `stopLine` has been written:
// Cancel pressed while a hook runs.
class CancellingConsole : public testing::CapturedConsole {
 public:
  explicit CancellingConsole(HostState& state) : state_(state) {}
  void write(std::string_view text) override {
    CapturedConsole::write(text);
    if (!stopLine.empty() && output.ends_with(stopLine)) state_.stopFlag = true;
  }

  std::string stopLine;  // the output after which the stop comes; empty for none

 private:
  HostState& state_;
};

class FilePassTest : public ::testing::Test {
 protected:
  void SetUp() override { tree_.add("script/trace.twl", tracingCommandFile); }

  ExitCode run(RecordingFrontEnd& frontEnd, const std::string& command = "script/trace") {
    return runCommandFile(program_, state_, frontEnd, tree_.path(command), {tree_.path("files/*.txt")})
        .exitCode;
  }

  testing::TemporaryTree tree_{"files/a.txt", "files/b.txt", "files/c.txt", "files/d.txt",
                               "files/e.txt", "files/other.dat"};
  HostState state_;
  CancellingConsole console_{state_};
  ProgramState program_{console_};
};

// A stop while the second file's processFile runs lets that hook end; one before the
// second file's hooks (its progress step) stops ahead of them. Either way no further hook
// runs: not the file already read ahead, nor afterDir, nor afterFilePass.
TEST_F(FilePassTest, AStopEndsThePassAfterTheRunningHook) {
  const struct {
    std::string stopLine;
    int stopAtProgress;
    std::string output;
  } cases[] = {
      {"b\n", 0, "Collected 5 files to process.\nbeforeFilePass\na\nb\n"},
      {"", 2, "Collected 5 files to process.\nbeforeFilePass\na\n"},
  };
  for (const auto& test : cases) {
    console_.output.clear();
    console_.stopLine = test.stopLine;
    RecordingFrontEnd frontEnd(state_, test.stopAtProgress);
    EXPECT_EQ(run(frontEnd), ExitCode::Success);
    EXPECT_EQ(console_.output, test.output);
    EXPECT_EQ(frontEnd.progress, (std::vector<int>{20, 40}));
    EXPECT_TRUE(frontEnd.errors.empty());
  }
}

// A stop during the collection ends it there: no count, and no hook at all, not even
// beforeFilePass (a command file's globals would be missing from every later hook).
TEST_F(FilePassTest, AStopDuringTheCollectionRunsNoHook) {
  RecordingFrontEnd frontEnd(state_, 0);
  frontEnd.stopAtMissingEntry = true;
  const std::vector<std::string> entries{tree_.path("files/none"), tree_.path("files/*.txt")};
  EXPECT_EQ(runCommandFile(program_, state_, frontEnd, tree_.path("script/trace"), entries).exitCode,
            ExitCode::Success);
  EXPECT_EQ(console_.output, "");
  EXPECT_EQ(frontEnd.missing, (std::vector<std::string>{tree_.path("files/none")}));
  EXPECT_TRUE(frontEnd.progress.empty());
}

// Entries without wildcards that name nothing are told of as typed, in their order, and
// the run goes on, to end with EntryMissing; a mask that matches nothing is no such
// entry. A name in other case is one: it names another file.
TEST_F(FilePassTest, EntriesThatNameNothingAreToldOf) {
  RecordingFrontEnd frontEnd(state_, 0);
  const std::vector<std::string> entries{tree_.path("files/none"), tree_.path("files/*.none"),
                                         tree_.path("files/A.TXT"), tree_.path("gone") + " /R",
                                         tree_.path("files/b.txt/deeper"), tree_.path("files/a.txt")};
  EXPECT_EQ(runCommandFile(program_, state_, frontEnd, tree_.path("script/trace"), entries).exitCode,
            ExitCode::EntryMissing);
  EXPECT_EQ(frontEnd.missing, (std::vector<std::string>{tree_.path("files/none"), tree_.path("files/A.TXT"),
                                                        tree_.path("gone"), tree_.path("files/b.txt/deeper")}));
  EXPECT_EQ(console_.output, "Collected 1 files to process.\nbeforeFilePass\na\nafterDir\nafterFilePass\n");
}

TEST_F(FilePassTest, AWholePassReportsEveryPercentage) {
  RecordingFrontEnd frontEnd(state_, 0);
  EXPECT_EQ(run(frontEnd), ExitCode::Success);
  EXPECT_EQ(console_.output,
            "Collected 5 files to process.\nbeforeFilePass\na\nb\nc\nd\ne\nafterDir\n"
            "afterFilePass\n");
  EXPECT_EQ(frontEnd.progress, (std::vector<int>{20, 40, 60, 80, 100}));
}

TEST_F(FilePassTest, TheNextRunClearsTheStopFlag) {
  RecordingFrontEnd stopping(state_, 1);
  run(stopping);
  console_.output.clear();
  RecordingFrontEnd frontEnd(state_, 0);
  run(frontEnd);
  EXPECT_EQ(frontEnd.progress.size(), 5u);
  EXPECT_TRUE(console_.output.ends_with("afterFilePass\n"));
}

// Masks are numbered with 16 bits: a list of more entries than that (as a shell gives
// for "*" in a large directory) still collects the file of every entry.
TEST_F(FilePassTest, MoreEntriesThanMaskNumbersLoseNone) {
  std::vector<std::string> entries{tree_.path("files/a.txt")};
  for (int index = 0; index < 65536; ++index) entries.push_back(tree_.path("files/none"));
  entries.push_back(tree_.path("files/b.txt"));
  RecordingFrontEnd frontEnd(state_, 0);
  EXPECT_EQ(runCommandFile(program_, state_, frontEnd, tree_.path("script/trace"), entries).exitCode,
            ExitCode::EntryMissing);
  EXPECT_EQ(console_.output,
            "Collected 2 files to process.\nbeforeFilePass\na\nb\nafterDir\nafterFilePass\n");
}

TEST_F(FilePassTest, HostErrorsAreShownOnceUntilARunStarts) {
  tree_.add("script/hookless.twl", "PROCEDURE beforeFilePass\nENDPROC\n");
  RecordingFrontEnd frontEnd(state_, 0);
  EXPECT_EQ(run(frontEnd, "script/missing"), ExitCode::HostError);
  EXPECT_EQ(run(frontEnd, "script/hookless.twl"), ExitCode::HostError);
  ASSERT_EQ(frontEnd.errors.size(), 1u);
  EXPECT_TRUE(frontEnd.errors[0].starts_with("Command File " + tree_.path("script/missing") +
                                             " not found! (looked for missing.twl in " +
                                             tree_.path("script/") + ", " + programDirectory() + ", "))
      << frontEnd.errors[0];
  EXPECT_TRUE(console_.output.empty());

  EXPECT_EQ(run(frontEnd), ExitCode::Success);
  EXPECT_EQ(run(frontEnd, "script/hookless.twl"), ExitCode::HostError);
  ASSERT_EQ(frontEnd.errors.size(), 2u);
  EXPECT_EQ(frontEnd.errors[1], "Command File " + tree_.path("script/hookless.twl") +
                                    " does not include a processFile procedure!");
}

// A fault of a library ends the run with a message of the program's own, never the
// library's text: a container that cannot grow as memory running out does, anything
// else as a fault of the program.
TEST_F(FilePassTest, AFaultOfALibraryIsToldInTheProgramsOwnWords) {
  struct FaultingFrontEnd : RecordingFrontEnd {
    FaultingFrontEnd(HostState& state, std::exception_ptr fault) : RecordingFrontEnd(state, 0), fault(fault) {}
    void showProgress(int) override { std::rethrow_exception(fault); }
    std::exception_ptr fault;  // thrown at the first file
  };
  const struct {
    std::exception_ptr fault;
    ExitCode exitCode;
    std::string report;
  } cases[] = {
      {std::make_exception_ptr(std::length_error("vector::_M_default_append")), ExitCode::OutOfMemory,
       "Runtime error 214: out of memory"},
      {std::make_exception_ptr(std::logic_error("basic_string: construction from null")), ExitCode::HostError,
       "Tarnwell Error: the run ended on a fault of the program"},
  };
  for (const auto& test : cases) {
    FaultingFrontEnd frontEnd(state_, test.fault);
    const RunOutcome outcome =
        runCommandFile(program_, state_, frontEnd, tree_.path("script/trace"), {tree_.path("files/*.txt")});
    EXPECT_EQ(outcome.exitCode, test.exitCode);
    EXPECT_EQ(outcome.report, test.report);
    EXPECT_TRUE(outcome.endsProgram);
  }
}

}  // namespace
}  // namespace tarnwell
