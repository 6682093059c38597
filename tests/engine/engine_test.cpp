// The engine as a host sees it (engine.h): a command file given as its text, the
// routines the host asks for, its hooks called, its own functions registered beside the
// built-in ones, and reports that name the pieces the host put the text together from.

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "captured_console.h"
#include "tables/program_exit.h"

namespace tarnwell {
namespace {

// A host with a function and a procedure of its own, which keep what they were given.
class RecordingHost : public HostLibrary {
 public:
  void registerFunctions(NativeRegistry& natives) override {
    natives.registerNatives<RecordingHost>(functions, *this);
  }

  std::vector<std::string> notes;  // the arguments of each NOTE, in order

 private:
  static void twice(RecordingHost&, NativeCall& call) { call.giveLongInt(call.argument<std::int32_t>(0) * 2); }
  static void note(RecordingHost& host, NativeCall& call) {
    host.notes.emplace_back(call.argument<StringValue>(0).view());
    call.succeed();
  }
  static constexpr NativeFunction<RecordingHost> functions[] = {
      {"TWICE", ValueType::LongInt, twice, {{{ValueType::LongInt, ByReference::No}}}},
      {"NOTE", ValueType::NoValue, note, {{{ValueType::String, ByReference::No}}}},
  };
};

struct HostedEngine {
  testing::CapturedConsole console;
  ProgramState program{console};
  RecordingHost host;
  Engine engine{program, host};
};

TEST(Engine, CallsHooksThatReachTheHostsFunctions) {
  HostedEngine hosted;
  hosted.engine.loadCommandText("PROCEDURE processFile\n  NOTE('seen')\n  WRITELN(TWICE(21))\nENDPROC\n", "FILE");
  const struct {
    const char* name;
    bool present;
  } routines[] = {
      {"processFile", true}, {"PROCESSFILE", true}, {"twice", true}, {"copy", true}, {"afterDir", false},
  };
  for (const auto& routine : routines) {
    EXPECT_EQ(hosted.engine.hasRoutine(routine.name), routine.present) << routine.name;
  }
  hosted.engine.callRoutine("processFile");
  hosted.engine.callRoutine("processfile");
  EXPECT_EQ(hosted.console.output, " 4.2000000000E+01\n 4.2000000000E+01\n");
  EXPECT_EQ(hosted.host.notes, (std::vector<std::string>{"seen", "seen"}));
}

// A diagnostic that records what the engine shows.
struct CollectedDiagnostics : DiagnosticSink {
  void showDiagnostic(const ScriptDiagnostic& diagnostic) override {
    shown.push_back(diagnostic.file + ":" + std::to_string(diagnostic.line) + ":" +
                    std::to_string(diagnostic.column) + ": " + diagnostic.message);
  }
  std::vector<std::string> shown;  // FILE:LINE:COLUMN: MESSAGE of each diagnostic
};

// The exit code and the diagnostics of loading `contents` as a text made from pieces
// (its second line is the first line of "-e") and calling its processFile.
std::pair<ExitCode, std::vector<std::string>> reportsOf(const std::optional<std::string>& contents) {
  HostedEngine hosted;
  CollectedDiagnostics diagnostics;
  hosted.program.diagnostics = &diagnostics;
  SourceMap places;
  places.addLine({"", 1, 0, 1});
  places.addLine({"-e", 1, 0, 2});
  places.addLine({"", 3, 0, 3});
  try {
    hosted.engine.loadCommandText(contents, "<stdin>", places);
    hosted.engine.callRoutine("processFile");
  } catch (const ProgramExit& exit) {
    return {exit.exitCode(), diagnostics.shown};
  }
  return {ExitCode::Success, diagnostics.shown};
}

TEST(Engine, ReportsNameThePiecesOfAGivenText) {
  const struct {
    std::optional<std::string> contents;
    ExitCode exitCode;
    std::vector<std::string> shown;
  } cases[] = {
      {"PROCEDURE processFile\n  NOTE('x')\nENDPROC\n", ExitCode::Success, {}},
      {"PROCEDURE processFile\n  x := 1\nENDPROC\n", ExitCode::ScriptError, {"-e:1:4: Illegal Statement at line 1, offset 4"}},
      {"PROCEDURE processFile\nPROCEDURE other\n", ExitCode::ScriptError, {"-e:1:10: Can not nest routines !"}},
      {std::nullopt, ExitCode::ScriptError, {"<stdin>:0:1: Error Reading File : '<stdin>'"}},
  };
  for (const auto& test : cases) {
    const auto [exitCode, shown] = reportsOf(test.contents);
    EXPECT_EQ(exitCode, test.exitCode) << test.contents.value_or("(unreadable)");
    EXPECT_EQ(shown, test.shown) << test.contents.value_or("(unreadable)");
  }
}

}  // namespace
}  // namespace tarnwell
