// What keeps a fuzzed command file inside its bounds: the budget of statements, which
// ends a run that loops forever as HALT does, the stack budget, which ends nesting too
// deep for the machine stack as a script error, and text files kept below the current
// directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_fixture.h"
#include "engine/run/interpreter.h"
#include "engine/text/reserved_words.h"
#include "tables/program_exit.h"
#include "values/text_file.h"

namespace tarnwell {
namespace {

// Every way a command file can run on and on: a loop that never ends, a FOR with a huge
// count over a body the engine runs as one piece, and recursion that branches.
TEST(StatementBudget, EndsEveryLongRunAsHaltDoes) {
  const char* const scripts[] = {
      "PROCEDURE spin\n  VAR n : LONGINT; ENDVAR\n  WRITELN('start')\n"
      "  WHILE (1 = 1)\n    n := n + 1\n  WEND\nENDPROC\n",
      "PROCEDURE spin\n  VAR n : LONGINT; i : LONGINT; ENDVAR\n  WRITELN('start')\n"
      "  FOR i := 1 TO 2000000000\n    n := n + i\n    IF (n > 5) n := 0 ENDIF\n  ENDFOR\nENDPROC\n",
      "FUNCTION fib(n : LONGINT) : LONGINT\n  IF (n < 2) RETURN n ENDIF\n"
      "  RETURN fib(n - 1) + fib(n - 2)\nENDFUNC\n"
      "PROCEDURE spin\n  VAR n : LONGINT; ENDVAR\n  WRITELN('start')\n  n := fib(80)\nENDPROC\n",
  };
  for (const char* text : scripts) {
    testing::LoadedScript script(text);
    script.program.statementBudget = 1000;
    try {
      script.interpreter->callRoutine("spin");
      ADD_FAILURE() << "the run ended by itself:\n" << text;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), ExitCode::Success) << text;
      EXPECT_EQ(exit.message(), "") << text;
    }
    EXPECT_EQ(script.console.output, "start\n") << text;
    EXPECT_EQ(script.program.statementBudget, 0u) << text;
  }
}

// Nesting deeper than the stack budget allows, in each form that reading takes by calls
// of its own: IF in IF, calls in arguments, parentheses, conditions in conditions. Each
// ends with the script error of the engine's own, never with a crash.
TEST(StackBudget, EndsEveryDeepNestingWithCallStackOverflow) {
  // Far deeper than the machine stack of the test would allow without the budget.
  constexpr int depth = 100000;
  const auto nested = [](const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int level = 0; level < depth; ++level) text += open + "\n";
    text += inner + "\n";
    for (int level = 0; level < depth; ++level) text += close + "\n";
    return text;
  };
  const std::string statements[] = {
      nested("IF (TRUE)", "", "ENDIF"),
      "x := " + nested("abs(", "1", ")"),
      "x := " + nested("(", "1", ")"),
      "b := (" + nested("((", "TRUE", "))") + ")",
      "s := " + nested("copy(", "'a'", ", 1, 1)"),
  };
  for (const std::string& statement : statements) {
    testing::LoadedScript script("PROCEDURE deep\n  VAR x : REAL; b : BOOLEAN; s : STRING; ENDVAR\n" + statement +
                                 "ENDPROC\n");
    script.program.stackBudget = 256u << 10;
    try {
      script.interpreter->callRoutine("deep");
      ADD_FAILURE() << "the run ended by itself: " << statement.substr(0, 20);
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), ExitCode::ScriptError) << statement.substr(0, 20);
    }
    EXPECT_TRUE(script.console.output.ends_with("Error recieved : Call stack overflow\n"))
        << statement.substr(0, 20) << script.console.output;
  }
}

// The budget counts the statements a plan runs as reading counts them, so that a run the
// budget ends stops at the same statement either way: IF blocks with and without ELSE,
// empty branches, IF blocks nested in both branches, loop bodies, routine bodies and
// RETURN inside a branch.
TEST(StatementBudget, CountsWithPlansAsByReading) {
  const char* const scripts[] = {
      "PROCEDURE spin\n  VAR n : LONGINT; i : LONGINT; ENDVAR\n  FOR i := 1 TO 20\n"
      "    IF (i % 3 = 0) THEN n := n + 1 ELSE n := n - 1 ENDIF\n    IF (n > 2) ELSE ENDIF\n  ENDFOR\nENDPROC\n",
      "FUNCTION sign(x : INTEGER) : INTEGER\n  IF (x > 0) THEN sign := 1 ELSE\n"
      "    IF (x = 0) RETURN 0 ELSE RETURN -1 ENDIF\n  ENDIF\nENDFUNC\n"
      "PROCEDURE spin\n  VAR n : LONGINT; i : INTEGER = -5; ENDVAR\n  WHILE (i < 5)\n"
      "    n := n + sign(i)\n    i := i + 1\n  WEND\nENDPROC\n",
      "PROCEDURE spin\n  VAR i : LONGINT; ENDVAR\n  FOR i := 1 TO 7\n  ENDFOR\nENDPROC\n",
      "PROCEDURE spin\n  VAR n : LONGINT; i : LONGINT; ENDVAR\n  WHILE (i < 30)\n    IF (i % 2 = 0) THEN\n"
      "      IF (i % 3 = 0) THEN n := n + 1 ENDIF\n    ELSE\n      IF (i % 5 = 0) ELSE n := n - 1 ENDIF\n"
      "    ENDIF\n    i := i + 1\n  WEND\nENDPROC\n",
      "PROCEDURE spin\n  LOCAL x : REAL = 0; y : REAL = 0.5; i : LONGINT; n : INTEGER = 0; k : REAL ENDVAR\n"
      "  FOR i := 0 TO 99\n    x := x + i * 0.1\n"
      "    IF (x > 100.25) THEN y := y * -1.5 ELSE y := y + 0.75 / 3 ENDIF\n"
      "    n := i * 6 / 4\n    k := 0.5 + i * 6 / 3\n  ENDFOR\nENDPROC\n",
  };
  for (const char* text : scripts) {
    std::uint64_t counted[2] = {};
    for (const EngineMode mode : {EngineMode::Planned, EngineMode::ReadingOnly}) {
      testing::LoadedScript script(text, mode);
      // A budget that can run out, as the fuzzer's: one that cannot is not counted down.
      constexpr std::uint64_t budget = std::uint64_t{1} << 40;
      script.program.statementBudget = budget;
      script.interpreter->callRoutine("spin");
      counted[static_cast<int>(mode)] = budget - script.program.statementBudget;
    }
    EXPECT_EQ(counted[0], counted[1]) << text;
  }
}

// A budget that runs out in the middle of a loop's turns stops the run at the same
// statement with plans as by reading: the globals the turns changed tell where.
TEST(StatementBudget, RunsOutAtTheSameStatementWithPlansAsByReading) {
  const char* const scripts[] = {
      "PROCEDURE spin\n  GLOBAL n : LONGINT = 0; i : LONGINT = 0; x : REAL = 0 ENDVAR\n"
      "  WHILE (i < 1000)\n    i := i + 1\n    IF (i % 3 = 0) THEN n := n + i ELSE\n"
      "      IF (n > 50) THEN x := x + 0.5 ENDIF\n    ENDIF\n  WEND\nENDPROC\n",
      "PROCEDURE spin\n  GLOBAL n : LONGINT = 0; i : LONGINT = 0; x : REAL = 0 ENDVAR\n"
      "  FOR i := 1 TO 1000\n    IF (i % 3 = 0) THEN n := n + i ELSE x := x + 0.5 ENDIF\n  ENDFOR\nENDPROC\n",
  };
  for (const char* script : scripts) {
    for (const std::uint64_t budget : {40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u, 300u}) {
      double values[2][3] = {};
      for (const EngineMode mode : {EngineMode::Planned, EngineMode::ReadingOnly}) {
        testing::LoadedScript loaded(script, mode);
        loaded.program.statementBudget = budget;
        EXPECT_THROW(loaded.interpreter->callRoutine("spin"), ProgramExit) << budget;
        const char* const names[] = {"N", "I", "X"};
        for (int index = 0; index < 3; ++index) {
          const Variable& global = *loaded.interpreter->symbols().intern(names[index], reservedWordCode).global;
          values[static_cast<int>(mode)][index] = global.type == ValueType::Real ? global.small.real.toDouble()
                                                                                  : global.small.longint;
        }
      }
      for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(values[0][index], values[1][index]) << "budget " << budget << "\n" << script;
      }
    }
  }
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
