// The check of a command file without running it: what it finds is what the run would
// report on reaching that place, at the same line and column; what only a run can tell,
// and code no run reaches, it leaves alone.

#include "engine/check/checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/interpreter.h"
#include "engine/run/loop_stack.h"
#include "engine_fixture.h"
#include "tables/program_exit.h"

namespace tarnwell {
namespace {

// A host with one function of its own, STOP, which ends the program.
class StoppingHost : public HostLibrary {
 public:
  void registerFunctions(NativeRegistry& natives) override { natives.registerNatives<StoppingHost>(functions, *this); }

 private:
  static void stop(StoppingHost&, NativeCall&) {}
  static constexpr NativeFunction<StoppingHost> functions[] = {{"STOP", ValueType::NoValue, stop, {}}};
};

// The problems of `source` as LINE:COLUMN: MESSAGE, with beforeFilePass, processFile and
// afterFilePass as the hooks.
std::vector<std::string> problemsOf(const std::string& source) {
  StoppingHost library;
  const std::string_view hooks[] = {"beforeFilePass", "processFile", "afterFilePass"};
  const std::string_view ending[] = {"STOP"};
  const CommandFileCheck check = checkCommandText(source, "FILE", {library, hooks, ending});
  std::vector<std::string> problems;
  for (const ScriptDiagnostic& problem : check.problems) {
    problems.push_back(std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " + problem.message);
  }
  return problems;
}

struct CheckCase {
  const char* source;
  std::vector<std::string> problems;
};

void expectProblems(const CheckCase& test) { EXPECT_EQ(problemsOf(test.source), test.problems) << test.source; }

TEST(Checker, FindsEveryProblemThatEveryRunReachingItMeets) {
  const CheckCase cases[] = {
      // The loader's errors; the body that runs into the next header is not read on.
      {"ENDPROC\nPROCEDURE processFile\nPROCEDURE other\nENDPROC\n",
       {"1:8: Routine End, with no routine defined !", "3:10: Can not nest routines !"}},
      // Statements and expressions, each problem once, in the order of the file.
      {"PROCEDURE processFile\n  GLOBAL x : REAL ENDVAR\n  x := 'a'\n  nothing\n  x = 1\n  x := 1 + (2\nENDPROC\n",
       {"3:11: Type Mismatch - a", "4:10: Illegal Statement at line 4, offset 10", "5:6: := Expected!",
        "7:8: Expecting \")\" character"}},
      // Calls: too many arguments, a routine defined nowhere, a missing parenthesis.
      {"PROCEDURE processFile\n  show(1, 2)\n  shwo(1)\n  show\n  WRITELN('x')\nENDPROC\n"
       "PROCEDURE show(n : INTEGER)\n  WRITELN(n : 0)\nENDPROC\n",
       {"2:12: ) Expected!", "3:7: Illegal Statement at line 3, offset 7", "5:10: ( Expected!"}},
      // A header is read when its routine is called; a routine nobody calls is not.
      {"PROCEDURE processFile\n  f(1)\nENDPROC\nFUNCTION f(a INTEGER) : INTEGER\nENDFUNC\n"
       "PROCEDURE unused(b STRING)\nENDPROC\n",
       {"4:21: : Expected!"}},
      // Arguments of natives: a by-reference argument that is no variable (reported where it
      // begins), one of another type (behind it), a CHAR of one character.
      {"PROCEDURE processFile\n  GLOBAL i : INTEGER ENDVAR\n  insert('x', 'abc', 1)\n  i := val('12', i)\n"
       "  i := ord('ab')\nENDPROC\n",
       {"3:14: Varaible Expected", "4:19: Type Mismatch", "5:16: Char value expected"}},
      // Declarations, and a GLOBAL block that has run on every path before a second one.
      {"PROCEDURE beforeFilePass\n  GLOBAL a, b : INTEGER ENDVAR\n  VAR c : ARRAY ENDVAR\n  VAR d : DOUBLE ENDVAR\n"
       "  GLOBAL x : INTEGER ENDVAR\n  IF (x > 0) GLOBAL x : REAL ENDVAR ENDIF\nENDPROC\nPROCEDURE processFile\nENDPROC\n",
       {"2:12: : Expected!", "3:16: EndVar Expected", "4:17: Unknown Type", "6:22: X Already defined"}},
      // "name : type" declares only in a declaration block or a routine header; a name
      // behind an initial value is the block's next one. Elsewhere it declares nothing.
      {"PROCEDURE beforeFilePass\n  GLOBAL n : LONGINT; c : INTEGER = 1 b : BOOLEAN; d : INTEGER = r : BOOLEAN ENDVAR\n"
       "ENDPROC\nPROCEDURE processFile\n  n := a : STRING\n  inc(i)\n  rewrite(f : BYTE)\n  FOR h : STRING\n  ENDFOR\n"
       "  IF (e : TEXT) ENDIF\n  WRITELN(i : BOOLEAN)\n  WRITELN(b : 1)\n  r := TRUE\nENDPROC\n",
       {"2:67: Type Mismatch - R", "5:9: Type Mismatch - A", "6:8: Variable Expected", "7:12: File Variable Expected",
        "8:6: Variable Expected", "10:8: Expecting a boolean expression", "11:12: ) Expected!",
        "12:11: String/Numeric Expression expected", "13:4: Illegal Statement at line 13, offset 4"}},
      // A name that declarations give several numeric types is read as a number: the
      // reserved word where its value should stand is the assignment's problem.
      {"PROCEDURE beforeFilePass\n  VAR n : INTEGER ENDVAR\n  n := FOR x\nENDPROC\n"
       "PROCEDURE afterFilePass\n  GLOBAL n : LONGINT ENDVAR\nENDPROC\n",
       {"3:11: Type Mismatch - FOR"}},
      // IF, loops and SWITCH without their end words, and end words without their loops.
      {"PROCEDURE beforeFilePass\n  WHILE (FALSE)\n    WRITELN('never')\nENDPROC\n"
       "PROCEDURE processFile\n  CONTINUE\n  REPEAT ENDFOR\n  IF (1 > 0) WRITELN(1 : 0)\n",
       {"6:11: Continue does not recognize loop type", "7:16: Unbalanced loop/call - Last was not For!",
        "8:28: EndWhile (WEND) Expected", "8:28: Endif Expected"}},
      // A problem in a branch leaves the skip over it alone, which runs off the end here.
      {"PROCEDURE processFile\n  GLOBAL n : INTEGER ENDVAR\n  IF (n > 0)\n    WHILE (x <>; ENDVAR\n  junk\n",
       {"4:13: Expecting a boolean expression", "5:7: Endif Expected"}},
      // A path that went on behind a problem (here the one that read the ENDIF as the
      // argument) leaves alone the paths without one, and their skips to the end.
      {"PROCEDURE processFile\n  GLOBAL a : INTEGER ENDVAR\n  IF (a > 1)\n    WRITELN(1\n  ENDIF\n  IF (a > 5)\n"
       "    SWITCH a CASE 1: ENDCASE\n  ENDIF\n",
       {"5:8: ) Expected!", "8:8: CASE Expected!", "8:8: EndSwitch Expected", "8:8: Endif Expected"}},
      // A CONTINUE of a REPEAT passes over the tokens to its UNTIL; without one, the
      // UNTIL's "(" is wanted at the end of the file.
      {"PROCEDURE processFile\n  REPEAT\n    IF (TRUE) CONTINUE ENDIF\n  UTIL (TRUE)\nENDPROC\n", {"5:8: ( Expected!"}},
      // A FOR of one turn ends at the test of its CONTINUE, before its end word has run:
      // the tokens behind the CONTINUE are passed over to an ENDFOR.
      {"PROCEDURE processFile\n  GLOBAL i : INTEGER ENDVAR\n  FOR i := 1 TO 1\n    CONTINUE\nENDPROC\n",
       {"5:8: EndFor Expected"}},
      {"PROCEDURE processFile\n  SWITCH 1 OF\n    WRITELN('x')\n  ENDSWITCH\nENDPROC\n", {"3:12: CASE Expected!"}},
      {"PROCEDURE processFile\n  SWITCH 'a' OF CASE 1: ENDCASE ENDSWITCH\nENDPROC\n", {"2:21: String Expression Expected"}},
      // The arm taken is followed by a skip to ENDSWITCH, which is missing.
      {"PROCEDURE processFile\n  SWITCH 2 CASE 1: ENDCASE CASE 2: WRITELN(2 : 0) ENDCASE\n  WRITELN(3 : 0)\n",
       {"3:17: EndSwitch Expected"}},
      // An arm that may be taken goes on behind the ENDSWITCH its skip finds (here in the
      // second arm), also where the arms tried after it meet no CASE.
      {"PROCEDURE beforeFilePass\n  pick(1)\n  pick(3)\nENDPROC\nPROCEDURE pick(a : INTEGER)\n  SWITCH a OF\n"
       "    CASE 1: WRITE(1 : 0) ENDCASE\n    CASE 2: ENDSWITCH WRITE(2 : 0) ENDCASE\n  junk\nENDPROC\n",
       {"8:22: Illegal Statement at line 8, offset 22", "9:7: CASE Expected!", "9:7: Illegal Statement at line 9, offset 7",
        "10:8: EndSwitch Expected"}},
      // Malformed tokens where the run reads them, also in code it passes over.
      {"PROCEDURE processFile\n  WRITELN('abc)\n  IF (FALSE) WRITELN(1.2.3) ENDIF\n  { never closed\nENDPROC\n",
       {"2:16: String is not terminated on line", "3:26: Improper place for \".\"", "5:8: Remark not closed before EOF"}},
      // Values made of literals alone fail in every run.
      {"PROCEDURE processFile\n  GLOBAL x : REAL; c : CHAR ENDVAR\n  x := 1 / (2 - 2)\n  c := 'x' + 'y'\n  x := 1E99\nENDPROC\n",
       {"3:19: Division by zero", "4:17: Char Value Expected", "5:12: Type Mismatch, expecting numeric value"}},
      // Problems of routines that running code calls, found once however often called.
      {"PROCEDURE processFile\n  helper\n  helper\nENDPROC\nPROCEDURE helper\n  x := 1\nENDPROC\n",
       {"6:4: Illegal Statement at line 6, offset 4"}},
      // A hook that may return lets the later hooks run.
      {"PROCEDURE beforeFilePass\n  GLOBAL n : INTEGER ENDVAR\n  IF (n > 0) STOP ENDIF\nENDPROC\n"
       "PROCEDURE processFile\n  junk\nENDPROC\n",
       {"6:7: Illegal Statement at line 6, offset 7"}},
  };
  for (const CheckCase& test : cases) expectProblems(test);
}

TEST(Checker, LeavesAloneWhatOnlyARunCanTellAndCodeThatNeverRuns) {
  const char* const sources[] = {
      // Behind RETURN, in branches a constant condition never takes, after a loop with no
      // exit, in routines nobody calls, in arms whose labels never match.
      "PROCEDURE processFile\n  IF (FALSE) nonsense ( ENDIF\n  IF (TRUE) ELSE := := ENDIF\n"
      "  SWITCH 2 OF CASE 1: junk ENDCASE CASE 2: ENDCASE ELSE junk ENDCASE ENDSWITCH\n"
      "  RETURN\n  junk\nENDPROC\nPROCEDURE never(a INTEGER)\n  junk\nENDPROC\n"
      "PROCEDURE afterFilePass\n  WHILE (TRUE)\n    RETURN\n  WEND\n  junk\nENDPROC\n",
      // A loop's exit runs again behind its end word; CONTINUE leads to UNTIL.
      "PROCEDURE processFile\n  GLOBAL n : INTEGER ENDVAR\n  WHILE (n < 3) RETURN WEND\n  n := 1\n"
      "  REPEAT\n    IF (n < 3) CONTINUE ENDIF\n  UNTIL (n > 2)\n  n := 2\n  FOR n := 1 TO 0 junk ENDFOR\nENDPROC\n",
      // Values of variables, results of functions, and what the order of the run decides:
      // a declaration that may not have run yet, a GLOBAL block that may run twice.
      "PROCEDURE processFile\n  GLOBAL y : REAL ENDVAR\n  WRITELN(1 / (later - later), ln(0), sqrt(-1))\nENDPROC\n"
      "PROCEDURE afterFilePass\n  GLOBAL later : REAL ENDVAR\nENDPROC\n",
      // A name that declarations give two types: nothing is judged where it stands.
      "PROCEDURE processFile\n  VAR v : REAL ENDVAR\n  v := 'text' v := 1\nENDPROC\n"
      "PROCEDURE afterFilePass\n  VAR v : STRING ENDVAR\n  v := 1\nENDPROC\n",
      // Nor behind the word that follows such a statement, which the run may read as
      // the statement's value and fail on with the message of its type.
      "PROCEDURE processFile\n  VAR v : REAL ENDVAR\n  v := ENDFOR\nENDPROC\n"
      "PROCEDURE afterFilePass\n  VAR v : STRING ENDVAR\nENDPROC\n",
      // Nothing runs behind STOP, nor any hook behind a hook that always stops.
      "PROCEDURE beforeFilePass\n  STOP\n  junk\nENDPROC\nPROCEDURE processFile\n  junk\nENDPROC\n",
      // The last routine may lack its end word; a remark that spans lines holds anything.
      "{ a remark\n  that spans lines }\nPROCEDURE processFile\n  WRITELN('last')\n",
  };
  for (const char* source : sources) EXPECT_EQ(problemsOf(source), std::vector<std::string>{}) << source;
}

// The check reads at most so many tokens in all: once they are spent it stops where it
// is, says so, and still gives what it found on the way. (A fuzzed command file of
// unended blocks and malformed statements took 14 seconds under the sanitizers before
// the standard budget was made smaller.)
// Where each routine header and each name a declaration gives stands, as the editor's
// outline and "go to definition" use them: a name in a remark declares nothing, and a
// function's result type is no declaration.
TEST(Checker, KeepsWhereTheRoutineHeadersAndTheDeclaredNamesStand) {
  const std::string source =
      "{ x : INTEGER in a remark }\n"
      "PROCEDURE beforeFilePass\n"
      "GLOBAL total : REAL = 0;\n"
      "       Label : STRING ENDVAR\n"
      "ENDPROC\n"
      "FUNCTION half(a : INTEGER, b : REAL) : REAL\n"
      "VAR q : BYTE ENDVAR\n"
      "RETURN b\n"
      "ENDFUNC\n"
      "FUNCTION one : BYTE\n"
      "RETURN 1\n"
      "PROCEDURE processFile\n"
      "ENDPROC\n";
  StoppingHost library;
  const std::string_view hooks[] = {"processFile"};
  const CommandFileCheck check = checkCommandText(source, "FILE", {library, hooks, {}});
  std::vector<std::string> headers;
  for (const RoutineHeaderPlace& header : check.routineHeaders) {
    headers.push_back(header.headerWord + " " + header.name + " " + std::to_string(header.line) + ":" +
                      std::to_string(header.nameStart) + "-" + std::to_string(header.nameEnd) + " to " +
                      std::to_string(header.endLine));
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"PROCEDURE beforeFilePass 2:11-25 to 5", "FUNCTION half 6:10-14 to 9",
                                               "FUNCTION one 10:10-13 to 0", "PROCEDURE processFile 12:11-22 to 13"}));
  const char* kinds[] = {"global", "local", "parameter"};
  std::vector<std::string> declarations;
  for (const DeclarationPlace& declared : check.declarations) {
    declarations.push_back(std::string(kinds[static_cast<int>(declared.kind)]) + " " + declared.name + " " +
                           std::to_string(declared.line) + ":" + std::to_string(declared.nameStart) + "-" +
                           std::to_string(declared.nameEnd) + " " + std::to_string(static_cast<int>(declared.type)));
  }
  EXPECT_EQ(declarations, (std::vector<std::string>{"global total 3:8-13 5", "global Label 4:8-13 2",
                                                    "parameter a 6:15-16 8", "parameter b 6:28-29 5",
                                                    "local q 7:5-6 10"}));
}

TEST(Checker, StopsWhenItsBudgetIsSpentAndGivesWhatItFound) {
  std::string source = "PROCEDURE processFile\n  VAR i : INTEGER; ENDVAR\n  i := (1 +\n";
  for (int line = 0; line < 100; ++line) source += "  i := i + 1\n";
  source += "  j := 2\nENDPROC\n";
  StoppingHost library;
  const std::string_view hooks[] = {"processFile"};
  // Enough for the first problem, not for the last line.
  const CommandFileCheck spent = checkCommandText(source, "FILE", {library, hooks, {}, 300});
  EXPECT_FALSE(spent.complete);
  ASSERT_EQ(spent.problems.size(), 1u);
  EXPECT_EQ(spent.problems.front().line, 4);
  const CommandFileCheck whole = checkCommandText(source, "FILE", {library, hooks, {}});
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.problems.size(), 2u);
}

// More loops nested in one routine than the loop stack holds: the run reports the head
// that finds it full, of whichever kind, and the check reports it at the same place. (The
// check reads so deep a nest slowly under the sanitizers: it is asked for one kind.)
TEST(Checker, FindsTheLoopHeadThatOverflowsTheLoopStackWhereTheRunDoes) {
  const struct {
    std::string head;  // the head that overflows the loop stack
    bool checked;      // whether the check is asked too
  } cases[] = {{"FOR i := 1 TO 1", true}, {"WHILE (1 = 1)", false}, {"REPEAT", false}};
  for (const auto& test : cases) {
    std::string source = "PROCEDURE processFile\n  VAR i : INTEGER; ENDVAR\n";
    for (int loop = 0; loop < deepestLoopNesting; ++loop) source += "  " + cases[loop % 3].head + "\n";
    source += "  " + test.head + "\nENDPROC\n";
    const std::string line = std::to_string(deepestLoopNesting + 3);
    // Behind the head word, indented by two.
    const std::string column = std::to_string(3 + test.head.substr(0, test.head.find(' ')).size());
    testing::LoadedScript script(source);
    EXPECT_THROW(script.interpreter->callRoutine("processFile"), ProgramExit) << test.head;
    EXPECT_EQ(script.console.output,
              "Interpreter Error on line " + line + " offset " + column + "\nError recieved : Loop stack overflow\n")
        << test.head;
    if (test.checked) {
      EXPECT_EQ(problemsOf(source), std::vector<std::string>{line + ":" + column + ": Loop stack overflow"});
    }
  }
}

// A command file whose processFile holds `count` blocks opened by `head` and closed by
// `end`, each on a line of its own, nested or one after the other; a misspelt statement
// behind them is on the last line but one.
std::string blocksOf(const std::string& head, const std::string& end, int count, bool nested) {
  std::string source = "PROCEDURE processFile\n  VAR i : INTEGER; n : INTEGER; ENDVAR\n";
  for (int block = 0; block < count; ++block) source += nested ? head + "\n" : head + "\n" + end + "\n";
  for (int block = 0; nested && block < count; ++block) source += end + "\n";
  return source + "junk\nENDPROC\n";
}

// Blocks nested deep are checked as wholly, and within the same budget, as blocks one
// after the other: every loop or branch taken copied all the loops open, each statement
// looked through them, and each skip over a block read the blocks inside it again, so
// that 100,000 nested REPEATs were not checked to their end; and each arm of a SWITCH
// was passed over to the end word from where it ended. IF and SWITCH read their branches
// nested as deep as the blocks, which the stack of a test bounds.
TEST(Checker, ChecksNestedBlocksWholeAsBlocksOneAfterTheOther) {
  struct Shape {
    const char* head;
    const char* end;
    int count;
    bool passable;  // whether a run may pass the first block by without entering it
  };
  const Shape shapes[] = {
      {"REPEAT", "UNTIL (TRUE)", 100'000, false},
      {"FOR i := 1 TO 1", "ENDFOR", 30'000, false},
      {"WHILE (i < n)", "WEND", 50'000, true},
      {"IF (i = n)", "ENDIF", 1'000, true},
      {"SWITCH i OF CASE 1 :", "ENDCASE ENDSWITCH", 1'000, true},
  };
  StoppingHost library;
  const std::string_view hooks[] = {"processFile"};
  for (const Shape& shape : shapes) {
    for (const bool nested : {false, true}) {
      const CommandFileCheck check =
          checkCommandText(blocksOf(shape.head, shape.end, shape.count, nested), "FILE", {library, hooks, {}});
      const std::string label = std::string(shape.head) + (nested ? ", nested" : ", one after the other");
      EXPECT_TRUE(check.complete) << label;
      // Loops nested deeper than the loop stack holds end every run that enters them all
      // at the head that finds it full; a run that passes the first by reaches the rest.
      const int misspelt = 3 + 2 * shape.count;
      std::vector<int> expected{misspelt};
      if (nested && shape.count > deepestLoopNesting) {
        expected = shape.passable ? std::vector<int>{deepestLoopNesting + 3, misspelt}
                                  : std::vector<int>{deepestLoopNesting + 3};
      }
      std::vector<int> lines;
      for (const ScriptDiagnostic& problem : check.problems) lines.push_back(problem.line);
      EXPECT_EQ(lines, expected) << label;
    }
  }
  // Every arm of a SWITCH is passed over to the ENDSWITCH from where it ends.
  std::string arms = "PROCEDURE processFile\n  VAR i : INTEGER; ENDVAR\n  SWITCH i OF\n";
  for (int arm = 0; arm < 10'000; ++arm) arms += "  CASE " + std::to_string(arm) + " : i := 1 ENDCASE\n";
  const CommandFileCheck check = checkCommandText(arms + "  ENDSWITCH\n  junk\nENDPROC\n", "FILE", {library, hooks, {}});
  EXPECT_TRUE(check.complete);
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems.front().line, 10'005);
}

// `text` within `depth` pairs of `open` and `close`, fifty to a line.
std::string nestedIn(const std::string& text, const std::string& open, const std::string& close, int depth) {
  std::string source;
  for (int level = 0; level < depth; ++level) source += (level % 50 == 0 ? "\n" : "") + open;
  source += "\n" + text;
  for (int level = 0; level < depth; ++level) source += (level % 50 == 0 ? "\n" : "") + close;
  return source + "\n";
}

// However deep parentheses and calls nest, the check reads the statement to its end as
// the run does, and finds what follows (beyond 200 levels it gave the statement up
// unread, with the rest of the routine). Where its stack will not let it follow, it
// stops and says so, with what it found before.
TEST(Checker, FollowsDeepNestingOrSaysWhereItStopped) {
  const std::string head = "PROCEDURE processFile\n  VAR i : REAL; ENDVAR\n";
  const std::string sources[] = {
      head + "  i :=" + nestedIn("1", "(", ")", 300),
      head + "  IF " + nestedIn("TRUE", "(", ")", 301) + "  ENDIF",
      head + "  i :=" + nestedIn("1", "sin(", ")", 300),
  };
  for (const std::string& source : sources) {
    const std::vector<std::string> problems = problemsOf(source + "\n  junk\nENDPROC\n");
    ASSERT_EQ(problems.size(), 1u) << source;
    EXPECT_NE(problems.front().find("Illegal Statement"), std::string::npos) << problems.front();
  }
  StoppingHost library;
  const std::string_view hooks[] = {"processFile"};
  CheckHost shallow{library, hooks, {}};
  shallow.stackBudget = 64u << 10;
  const CommandFileCheck deep =
      checkCommandText(head + "  junk\n  i :=" + nestedIn("1", "(", ")", 100'000) + "  junk\nENDPROC\n", "FILE", shallow);
  EXPECT_FALSE(deep.complete);
  EXPECT_TRUE(deep.tooDeep);
  ASSERT_EQ(deep.problems.size(), 1u);
  EXPECT_EQ(deep.problems.front().line, 3);
}

}  // namespace
}  // namespace tarnwell
