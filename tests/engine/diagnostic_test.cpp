// The diagnostic of a script error: its place in the command file, the line and the
// caret, as the report's line and offset give them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "captured_console.h"
#include "engine/run/interpreter.h"
#include "tables/program_exit.h"

namespace tarnwell {
namespace {

class CollectedDiagnostics : public DiagnosticSink {
 public:
  void showDiagnostic(const ScriptDiagnostic& diagnostic) override { shown.push_back(formatDiagnostic(diagnostic)); }
  std::vector<std::string> shown;  // each diagnostic as it is printed
};

// What the diagnostics show when the command file `source` is loaded and its routine P
// is called; FILE stands for the file's path.
std::vector<std::string> diagnosticsOf(const std::string& source) {
  const auto path = std::filesystem::temp_directory_path() / "tarnwell-diagnostic.twl";
  std::ofstream(path, std::ios::binary) << source;
  testing::CapturedConsole console;
  CollectedDiagnostics diagnostics;
  ProgramState program(console);
  program.diagnostics = &diagnostics;
  try {
    Interpreter interpreter(program);
    interpreter.loadCommandFile(path.string());
    interpreter.callRoutine("p");
  } catch (const ProgramExit&) {
  }
  std::filesystem::remove(path);
  for (std::string& text : diagnostics.shown) {
    for (std::size_t at = text.find(path.string()); at != std::string::npos; at = text.find(path.string())) {
      text.replace(at, path.string().size(), "FILE");
    }
  }
  return diagnostics.shown;
}

TEST(Diagnostic, ShowsTheLineWithACaretWhereTheReportPoints) {
  const struct {
    const char* source;
    const char* shown;
  } cases[] = {
      // The offset (10) is the column just behind "=="; tabs before it stay tabs.
      {"PROCEDURE p\n\tIF (1 == 1)\tENDIF\nENDPROC\n",
       "FILE:2:10: Operator Expected\n\tIF (1 == 1)\tENDIF\n\t        ^\n"},
      // The end of the file is read as line 3: the last line is shown, the caret behind it.
      {"PROCEDURE p\n  IF (1 > 0)\n", "FILE:2:13: Endif Expected\n  IF (1 > 0)\n            ^\n"},
      // A line the loader refuses is shown although its reading was not over.
      {"PROCEDURE p\nPROCEDURE q\n", "FILE:2:10: Can not nest routines !\nPROCEDURE q\n         ^\n"},
      // No line of the file applies: the file is named alone.
      {"", "FILE: Procedure p not defined.\n"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(diagnosticsOf(test.source), std::vector<std::string>{test.shown}) << test.source;
  }
}

// A name with a line feed cannot break the diagnostic's line in two: the file and the
// name in the message are quoted. The console's report keeps the name as it is.
TEST(Diagnostic, QuotesTheNameOfAnUnreadableFile) {
  testing::CapturedConsole console;
  CollectedDiagnostics diagnostics;
  ProgramState program(console);
  program.diagnostics = &diagnostics;
  Interpreter interpreter(program);
  EXPECT_THROW(interpreter.loadCommandFile("/nonexistent/a\nb.twl"), ProgramExit);
  EXPECT_EQ(console.output,
            "Interpreter Error on line 0 offset 0\nError recieved : Error Reading File : /nonexistent/a\nb.twl\n");
  const std::string quoted = "'/nonexistent/a'$'\\n''b.twl'";
  EXPECT_EQ(diagnostics.shown, std::vector<std::string>{quoted + ": Error Reading File : " + quoted + "\n"});
}

}  // namespace
}  // namespace tarnwell
