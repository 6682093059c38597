/*
 * Checks what loading a command file records before any routine runs: its lines, the places of
 * routine headers, and labels. The tables are read through a cursor, so a successful findByName or
 * findLine must come before current(). Errors appear as a ProgramExit together with a report on
 * the captured console.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "tables/program_exit.h"
#include "tables/table_walk.h"

namespace tarnwell {
namespace {

using testing::LoadedScript;

TEST(Loader, NotesRoutineHeadersForTheirFirstCall) {
  LoadedScript script("{ a remark }\n\nPROCEDURE processFile\nENDPROC\nFUNCTION total(a: REAL): REAL\nENDFUNC\n");
  Interpreter& interpreter = *script.interpreter;
  // The blank line and the remark count as lines; the newline at the end adds none.
  EXPECT_EQ(interpreter.lineCount(), 6);
  ASSERT_TRUE(interpreter.routines().findByName("PROCESSFILE"));
  EXPECT_EQ(interpreter.routines().current().line, 3);
  EXPECT_EQ(interpreter.routines().current().column, 1);
  // The parameters have not been read at this point, and -1 marks that; a routine without any
  // could not be told apart if it were 0.
  EXPECT_EQ(interpreter.routines().current().parameterCount, -1);
  EXPECT_EQ(interpreter.routines().current().kind, RoutineKind::CommandFile);
  EXPECT_TRUE(interpreter.routines().findByName("TOTAL"));
  // Lookup ignores case and also finds built-in routines such as abs.
  for (const char* name : {"processFile", "PROCESSFILE", "processfile", "abs"}) {
    EXPECT_TRUE(interpreter.hasRoutine(name)) << name;
  }
  EXPECT_FALSE(interpreter.hasRoutine("afterDir"));
}

TEST(Loader, RecordsLabelsWithTheirRoutine) {
  LoadedScript script("top:\nPROCEDURE p\nagain: x\na:\n:\nagain:\nENDPROC\nPROCEDURE q\nagain:\nENDPROC\n");
  std::vector<std::tuple<std::string, std::string, int>> labels;
  forEachRecord(script.interpreter->labels(), [&labels](const LabelRecord& label) {
    labels.emplace_back(label.labelName.view(), label.routineName.view(), label.lineNumber);
  });
  const std::vector<std::tuple<std::string, std::string, int>> expected{
      {"A", "P", 4}, {"AGAIN", "P", 6}, {"AGAIN", "Q", 9}, {"TOP", "", 1}};
  EXPECT_EQ(labels, expected);
}

TEST(Loader, KeepsTheFirst255CharactersOfALongLine) {
  LoadedScript script(std::string(300, 'x') + "\r\nsecond\n");
  Interpreter& interpreter = *script.interpreter;
  EXPECT_EQ(interpreter.lineCount(), 2);
  ASSERT_TRUE(interpreter.code().findLine(1));
  EXPECT_EQ(interpreter.code().current().text.view(), std::string(255, 'x'));
  ASSERT_TRUE(interpreter.code().findLine(2));
  EXPECT_EQ(interpreter.code().current().text.view(), "second");
}

struct LoadErrorCase {
  const char* source;
  const char* report;
};

TEST(Loader, ReportsNestingErrorsWithLineAndOffset) {
  const LoadErrorCase cases[] = {
      {"ENDPROC\n", "Interpreter Error on line 1 offset 8\nError recieved : Routine End, with no routine defined !\n"},
      {"PROCEDURE a\n  x := 1\nFUNCTION b\n",
       "Interpreter Error on line 3 offset 9\nError recieved : Can not nest routines !\n"},
  };
  for (const LoadErrorCase& errorCase : cases) {
    // LoadedScript loads in its constructor, so an error there would destroy its console before
    // the report could be compared. The parts are therefore built here one by one.
    testing::CapturedConsole console;
    ProgramState program(console);
    Interpreter interpreter(program);
    const auto path = std::filesystem::temp_directory_path() / "tarnwell-loader-error.twl";
    std::ofstream(path) << errorCase.source;
    EXPECT_THROW(interpreter.loadCommandFile(path.string()), ProgramExit);
    EXPECT_EQ(console.output, errorCase.report);
    std::filesystem::remove(path);
  }
}

TEST(Loader, ReportsAFileThatCannotBeRead) {
  testing::CapturedConsole console;
  ProgramState program(console);
  Interpreter interpreter(program);
  try {
    interpreter.loadCommandFile("/nonexistent/missing.twl");
    ADD_FAILURE() << "no error";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode(), ExitCode::ScriptError);
  }
  EXPECT_EQ(console.output,
            "Interpreter Error on line 0 offset 0\nError recieved : Error Reading File : /nonexistent/missing.twl\n");
}

TEST(Loader, MissingRoutineKeepsTheCallersSpelling) {
  // An empty file loads without error; the missing routine is reported only when it is called.
  LoadedScript script("");
  EXPECT_EQ(script.interpreter->lineCount(), 0);
  EXPECT_THROW(script.interpreter->callRoutine("afterDir"), ProgramExit);
  EXPECT_NE(script.console.output.find("Error recieved : Procedure afterDir not defined.\n"), std::string::npos);
}

}  // namespace
}  // namespace tarnwell
