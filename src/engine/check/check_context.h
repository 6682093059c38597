#pragma once

// The parts of the check of a command file (checker.h) that its readers share: what the
// file says of each name, the routines with their headers, the problems found, and the
// checker of one routine's body, which reads statements and expressions as the engine
// would run them.
//
// A word becomes a variable only when its declaration runs, so the check cannot know
// what a word names at a given point. It takes every word that no declaration of the
// file names for an unknown word (the run can never make it anything else), and a word
// that declarations name with one type for a variable of that type: where the
// declaration has not run yet, the run fails on that word in any case (an unknown word
// begins no statement and is no value), so a problem found under that assumption is a
// problem of every run that reaches it (its message then is that of an unknown word:
// the order of declarations is left to the run). A word declared with several types makes the
// statement it stands in one the check cannot judge: nothing is reported for it (nor
// behind the first word of the statement after it, which the run may read as part of
// it). Several numeric types are read as a number, as every reader of a number reads
// them alike; only where the exact type counts is the statement given up.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/check/check_reader.h"
#include "engine/messages.h"
#include "engine/check/shared_stack.h"
#include "engine/run/symbols.h"
#include "engine/read/system_procedures.h"
#include "tables/catalogue.h"
#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

// Words that begin a statement or end a list of them. A statement that is given up ends
// before the next of them at the latest: no statement of the language holds one of them
// but as a statement of its own.
inline constexpr TokenSet statementWords = {
    TokenCode::If,      TokenCode::Write,     TokenCode::Else,     TokenCode::For,       TokenCode::While,
    TokenCode::EndIf,   TokenCode::WhileEnd,  TokenCode::ProcedureWord, TokenCode::Global, TokenCode::LocalWord,
    TokenCode::Function, TokenCode::Return,   TokenCode::WriteLn,  TokenCode::RoutineEnd, TokenCode::EndFor,
    TokenCode::Repeat,  TokenCode::Until,     TokenCode::Read,     TokenCode::ReadLn,    TokenCode::Continue,
    TokenCode::Case,    TokenCode::EndCase,   TokenCode::Switch,   TokenCode::EndSwitch,
};


// Thrown where the command file nests deeper than the machine stack the check may use
// lets it follow: the check ends there and says so.
struct CheckTooDeep {};

// Thrown where the check cannot tell what the run would do: the statement is given up,
// and nothing is reported for it.
struct CheckUnsure {};

// A routine as the check knows it: of the command file, a native function or a system
// procedure.
struct CheckedRoutine {
  // Whether the header of a routine of the command file has been read.
  enum class Header { Unread, Read, Refused };
  // One parameter: its type, whether the argument must be a variable (natives), and
  // where the header names it (command file).
  struct Parameter {
    ValueType type{};
    bool byReference = false;
    const Token* name = nullptr;  // the word of its name; null for a name that is no word
    ReadPlace behindName;         // the place behind that word
  };

  const Symbol* name = nullptr;                // the name, as PRC keeps it
  RoutineKind kind = RoutineKind::CommandFile; // what runs it
  std::int16_t parameterCount = 0;             // as PRC keeps it once the header is read
  std::vector<Parameter> parameters;           // in order
  ValueType result = ValueType::NoValue;       // the result type; NoValue for none
  std::optional<SystemProcedureForm> form;     // system procedures: how they read arguments
  std::int32_t headerLine = 0;                 // command file: the line of the header
  Header header = Header::Unread;              // command file: whether it has been read
  CheckFailure headerProblem;                  // Refused: what the run reports for it
  ReadPlace body;                              // Read: where the body begins
  bool queued = false;                         // command file: its body is to be checked
  bool endsProgram = false;                    // a native that ends the program (HALT)
};

// What a word names, as far as the command file tells.
struct WordMeaning {
  enum class Kind { Reserved, Routine, Variable, Unknown };
  Kind kind = Kind::Unknown;
  CheckedRoutine* routine = nullptr;  // Routine
  ValueType type{};                   // Variable: its type, one of them when not `exact`
  bool exact = true;                  // Variable: false when declarations give it several numeric types
};

// The native functions and system procedures a check knows, each without its symbol,
// which a check gives it when a word of the command file names it.
struct NativeRoutines {
  std::vector<CheckedRoutine> routines;  // in the order of the routine table
  std::deque<std::string> names;         // their names, cut to the name width
  std::unordered_map<std::string_view, std::size_t> byName;  // the last routine of each name
};

// What the whole check knows and finds.
class CheckContext {
 public:
  CheckContext(ScriptText& script, SymbolTable& symbols, const NativeRoutines& natives, std::uint64_t tokenBudget,
               std::size_t stackBudget)
      : script_(script), symbols_(symbols), natives_(natives), budget_(tokenBudget), stackBudget_(stackBudget),
        stackBase_(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))) {}

  ScriptText& script() { return script_; }
  CheckReader reader() { return CheckReader(script_, budget_, blockEnds_); }
  Symbol& intern(std::string_view name);

  // Enters a routine under its name; a later one of the same name replaces it.
  CheckedRoutine& addRoutine(CheckedRoutine routine);
  // The routine of the command file entered under `name`, else the native of that name.
  CheckedRoutine* findRoutine(const Symbol& name);
  // Notes that a declaration of the file names `name` with `type`.
  void noteDeclaration(const Symbol& name, ValueType type);
  // What the word of `token` names; throws CheckUnsure for a word declared with several
  // types, unless they are all numeric (every reader of a number reads the same then).
  WordMeaning meaningOf(const Token& token);
  // Reads the header of a routine of the command file, once. False when the run refuses
  // it; the problem is noted once `noteProblem` is set (code that runs reached it).
  bool prepareHeader(CheckedRoutine& routine, bool noteProblem);
  // Notes a routine whose body runs, to be checked.
  void queue(CheckedRoutine& routine);
  CheckedRoutine* nextQueued();

  // Throws CheckTooDeep once the check has used the machine stack it may use.
  void checkStack() const {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (stackBase_ - here > stackBudget_) throw CheckTooDeep{};
  }

  void noteProblem(const CheckFailure& problem);
  const std::vector<CheckFailure>& problems() const { return problems_; }

 private:
  void readHeader(CheckedRoutine& routine);

  ScriptText& script_;      // the lines of the command file
  SymbolTable& symbols_;    // the names of its words
  const NativeRoutines& natives_;  // the natives, entered into routines_ when first named
  CheckBudget budget_;      // the work the check may do
  BlockEnds blockEnds_;     // where the blocks that skips passed over end
  std::size_t stackBudget_; // the machine stack the check may use, in bytes
  std::uintptr_t stackBase_;  // the stack's address where the check began
  std::unordered_map<const Symbol*, CheckedRoutine> routines_;  // PRC as the file leaves it
  std::unordered_map<const Symbol*, std::uint32_t> declaredTypes_;  // by name: a bit per ValueType
  std::deque<CheckedRoutine*> queued_;  // routines whose bodies are still to be checked
  std::vector<CheckFailure> problems_;  // in the order found
  std::unordered_set<std::string> problemKeys_;  // place and message of each, noted once
};

// A name certainly declared: the name, and whether a GLOBAL block declared it.
using DeclaredName = std::pair<const Symbol*, bool>;

// A loop that has begun and not yet ended, in the order the check reads the body: the
// heads and end words of loops are statements of their own, as in the run.
struct OpenLoop {
  TokenCode kind{};                    // WHILE, FOR or REPEAT
  ReadPlace head;                      // behind the head word
  bool liveAtHead = false;             // the head runs on some path
  bool canEndByTest = true;            // WHILE, FOR: a test may end it
  bool continued = false;              // REPEAT: a CONTINUE leads to its UNTIL
  std::optional<ReadPlace> exitOfHead; // WHILE, FOR: behind the end word a failing first test skips to
  SharedStack<DeclaredName> declaredAtHead;  // what was certainly declared at the head
  bool someExitRuns = false;           // behind the end word of this loop or one around it code runs
  bool oneTurn = false;                // FOR: the first test lets the body run, the second ends the loop
};

// What holds on the path the checker is reading.
struct CheckFlow {
  bool live = true;          // the code read runs on some path
  bool loopsKnown = true;    // the loops below are exactly those of every such path
  SharedStack<OpenLoop> loops;  // the loops of this routine's activation, innermost on top
  // Names certainly declared on every path here: (name, global) for GLOBAL blocks, and
  // the routine's own LOCAL and VAR blocks. A second declaration fails.
  SharedStack<DeclaredName> declared;
  bool damaged = false;      // a problem found earlier on this path leaves its structure in doubt
  std::size_t problems = 0;  // the problems reported on this path: no run takes it beyond the first
};

// Opens `loop` on top of `loops`, with what its exit tells of the loops around it.
void openLoop(SharedStack<OpenLoop>& loops, OpenLoop loop);

// Facts known of a string value: its text when it is made of literals alone, its length
// when that is known.
struct TextFacts {
  std::optional<std::string> text;    // the whole text
  std::optional<std::size_t> length;  // its length
};

// Checks the body of one routine of the command file.
class RoutineChecker {
 public:
  RoutineChecker(CheckContext& context, CheckedRoutine& routine)
      : context_(context), routine_(routine), reader_(context.reader()) {}
  // Checks the body; whether it can return to its caller (by its end word, RETURN or
  // the end of the file) rather than end the program or never end.
  bool check();

  // --- Statements (check_statements.cpp) ----------------------------------------------
  // How a statement list ended.
  enum class ListEnd { Stop, EndOfFile, Over };
  ListEnd checkStatements(TokenSet stop);

  // --- Expressions (check_expressions.cpp) ---------------------------------------------
  std::optional<Real> checkNumeric();
  TextFacts checkString(std::string_view whenNoString = message::stringExpressionExpected);
  void checkPointer(std::string_view whenNoPointer = message::pointerExpressionExpected);
  std::optional<bool> checkCondition();
  bool startsNumeric();
  bool startsString();
  bool startsPointer();
  // A value read by the reader of `type` for a store, as an assignment, an argument or
  // a result reads it; `wrongCharLength` when a CHAR is given a known other length.
  void checkValueOfType(ValueType type, std::string_view wrongCharLength, std::string_view whenNoString,
                        std::string_view whenNoPointer);
  // The call of the routine whose name has just been read: its arguments.
  void checkCall(CheckedRoutine& routine);
  // The result type of a routine, its header read first.
  ValueType resultOf(CheckedRoutine& routine);
  // What the next token names: a word's meaning; Unknown for any other token (and the
  // end of the file).
  WordMeaning meaningOfNext();

 private:
  // One path through a statement that has several: where it ends and what holds there.
  struct PathEnd {
    CheckReader reader;  // behind the statement
    CheckFlow flow;      // what holds there
  };
  // One level of nesting: deeper than the machine stack lets the check follow, it ends.
  void nest() const { context_.checkStack(); }

  void checkStatement(const Token& first);
  void checkWordStatement(const Token& first);
  void checkDeclarations(bool global);
  void checkDeclaration(bool global);
  void checkAssignment(ValueType type);
  void checkRoutineStatement(CheckedRoutine& routine);
  void checkReturn();
  void checkResultValue();
  // The selector of a SWITCH: the kind of its labels, and its value when known.
  struct Selector {
    enum class Kind { Numeric, String, Unknown };
    Kind kind = Kind::Unknown;
    std::optional<Real> number;       // Numeric
    std::optional<std::string> text;  // String
  };

  void checkIf();
  void checkSwitch();
  void checkArms(const Selector& selector, const CheckFlow& atHead, std::vector<PathEnd>& ends);
  Selector checkSelector();
  std::optional<bool> checkLabel(const Selector& selector);
  void checkArm(std::vector<PathEnd>& ends);
  void finishSwitch(std::vector<PathEnd>& ends);
  void checkLoopRoom();
  void checkWhile();
  void checkFor();
  std::optional<bool> checkForHead(bool& oneTurn);
  void enterLoop(OpenLoop loop, bool bodyMayRun, bool firstTestMayFail, TokenCode endWord, std::string_view whenNoEnd);
  void checkRepeat();
  void checkUntil();
  void checkContinue();
  void checkContinuedUntil();
  void checkContinuedOnce();
  void endLoop(TokenCode kind, std::string_view whenOtherKind);
  void checkWrite(bool lineEnd);
  void checkRead(bool wholeLine);
  void checkSystemProcedure(SystemProcedureForm form);
  void checkReferenceArgument(ValueType type);
  std::optional<bool> checkConditionOfStatement();
  bool skipParenthesized();
  TokenCode skipOver(CheckReader& reader, TokenSet stop, TokenSet openers, TokenSet closers);
  bool startsArgument();
  std::string illegalStatement() const;
  void recover(const CheckFailure& problem, const ReadPlace& statementStart);
  void noteDamage(const CheckFailure& problem, const ReadPlace& statementStart);
  void noteMalformedToken(const CheckFailure& problem);
  void noteCompoundGivenUp(TokenCode first);
  void resynchronize(TokenSet alsoAt = {}, bool atLaterLine = false);
  bool canBecomeLive() const;
  void noteLoopExitsReached();
  void mergePaths(std::vector<PathEnd>& ends);
  // Notes a problem of the path being read, when code that runs reads it.
  void report(const CheckFailure& problem);
  // Notes a problem of the structure (an end word missing, a loop unbalanced), unless an
  // earlier problem has left the structure in doubt.
  void reportStructure(const CheckFailure& problem);
  [[noreturn]] void fail(std::string_view message) { throw reader_.failure(message); }

  // Expressions.
  std::optional<Real> checkSum();
  std::optional<Real> checkTerm();
  std::optional<Real> checkPower();
  std::optional<Real> checkSignedFactor();
  std::optional<Real> checkFactor();
  std::optional<Real> checkOperand();
  TextFacts checkStringTerm(std::string_view whenNoString);
  std::optional<bool> checkDisjunction();
  std::optional<bool> checkExclusion();
  std::optional<bool> checkConjunction();
  std::optional<bool> checkJoined(TokenCode operation, std::optional<bool> (RoutineChecker::*operand)(),
                                  std::optional<bool> (*combine)(std::optional<bool>, std::optional<bool>));
  std::optional<bool> checkNegation();
  std::optional<bool> checkPrimary();
  std::optional<bool> checkComparison();
  std::optional<bool> checkBooleanValue();

  CheckContext& context_;      // what the whole check knows
  CheckedRoutine& routine_;    // the routine whose body is read (its activation's frame)
  CheckReader reader_;         // where the path being read stands
  CheckFlow flow_;             // what holds there
  bool returns_ = false;       // some path that runs returns to the caller
  ReadPlace inDoubt_;          // behind the first word of a statement behind one given up: nothing is reported there
  // The heads of the loops whose first test may skip their body, by the place behind
  // the end word the skip found (the line above the column).
  std::unordered_multimap<std::uint64_t, ReadPlace> loopExits_;
};

}  // namespace tarnwell
