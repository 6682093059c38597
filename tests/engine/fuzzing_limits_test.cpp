// What keeps a fuzzed command file inside its bounds: the budget of statements, which
// ends a run that loops forever as HALT does, and text files kept below the current
// directory.

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tables/program_exit.h"
#include "values/text_file.h"

namespace tarnwell {
namespace {

TEST(StatementBudget, EndsAnEndlessLoopAsHaltDoes) {
  testing::LoadedScript script(
      "PROCEDURE spin\n  VAR n : LONGINT; ENDVAR\n  WRITELN('start')\n"
      "  WHILE (1 = 1)\n    n := n + 1\n  WEND\nENDPROC\n");
  script.program.statementBudget = 1000;
  try {
    script.interpreter->callRoutine("spin");
    FAIL() << "the loop ended by itself";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode(), ExitCode::Success);
    EXPECT_EQ(exit.message(), "");
  }
  EXPECT_EQ(script.console.output, "start\n");
  EXPECT_EQ(script.program.statementBudget, 0u);
}

TEST(TextFileNames, OnlyNamesBelowTheCurrentDirectoryWhileConfined) {
  struct Confinement {
    Confinement() { allowTextFileNames(TextFileNames::BelowCurrentDirectory); }
    ~Confinement() { allowTextFileNames(TextFileNames::Any); }
  } confinement;
  constexpr std::uint16_t accessDenied = 5;
  for (const char* name : {"/tmp/tarnwell-confined.txt", "../tarnwell-confined.txt", "a/../../b.txt", ".."}) {
    TextFile file;
    file.assign(name);
    EXPECT_EQ(file.rewrite(), accessDenied) << name;
    EXPECT_EQ(file.reset(), accessDenied) << name;
    EXPECT_EQ(file.append(), accessDenied) << name;
  }
}

}  // namespace
}  // namespace tarnwell
