#pragma once

// The interpreter: one loaded command file and everything needed to run its routines.
// Execution reads the stored lines through the lexer every time they run; a script
// error is reported through reportError, which ends the program by throwing ProgramExit.

#include <array>
#include <deque>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host_library.h"
#include "engine/program_state.h"
#include "engine/token_code.h"
#include "tables/catalogue.h"
#include "values/native_call.h"
#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

// One record of the position stack: a reading position with its current token.
struct SavedPosition {
  std::int32_t lineNumber = 0;  // line of the saved position
  TokenCode tokenCode{};        // the token current at that position
  ShortString<255> tokenText;   // its text
  std::int16_t scopeLevel = 0;  // the scope level at that position
  std::uint16_t column = 0;     // column of the saved position
};

// One activation of a routine of the command file.
struct CallFrame {
  LocalTable locals;                 // names of the variables this activation created
  CallFrame* previousFrame = nullptr;  // the caller's activation; null for the outermost
  ValueType resultType{};            // result type of the routine; NoValue for none
  Name routineName;       // the routine's name in capitals
  std::int16_t loopCounterAtCall = 0;  // loops active when the call began
  ResultSlots result;                // a FUNCTION's own result, safe from the calls it makes
  bool resultAssigned = false;       // whether the FUNCTION has assigned its result
};

// A word the lexer has looked up, with what the lookup found; it stands for a new
// lookup for as long as CMD, PRC and VAR keep their records and the scope level is the
// same, which is how loops read their lines again without searching the tables again.
struct KnownWord {
  Name word;                         // the word, cut to the width a lookup uses
  std::int16_t scopeLevel = -2;      // the scope level of the lookup; -2 for none yet
  TokenCode code{};                  // what the lookup gave
  std::uint64_t wordsVersion = 0;    // CMD's version at the lookup
  std::uint64_t routinesVersion = 0; // PRC's version at the lookup
  std::uint64_t variablesVersion = 0;  // VAR's version at the lookup
  WordRecord reservedWord{};         // the CMD record found, for a reserved word
  RoutineRecord routine{};           // the PRC record found, for a routine name
  VariableRecord variable{};         // the VAR record found, for a variable
};

// The messages of a store that refuses its value: they differ between assignments,
// declarations, arguments and results.
struct StoreMessages {
  std::string_view wrongCharLength;                            // a CHAR given another length
  std::string_view noString = "String Expression Expected";    // no string term follows
  std::string_view noPointer = "Pointer Expression Expected";  // no pointer follows
};

// Whether WRITE ends its output with a line end (WRITELN) or not.
enum class LineEnd : bool { No = false, Yes = true };

// A set of characters, tested in one step: the delimiters of the word reader.
class CharacterSet {
 public:
  constexpr explicit CharacterSet(std::string_view members) {
    for (char member : members) members_[static_cast<unsigned char>(member)] = true;
  }
  constexpr bool contains(char character) const { return members_[static_cast<unsigned char>(character)]; }

 private:
  std::array<bool, 256> members_{};
};

// The ValueType a type word stands for (INTEGER, STRING, TEXT ...); NoValue for any
// other token.
ValueType typeOfWord(TokenCode word);

// Nothing derives from the interpreter, so its operations are not virtual.
class Interpreter {
 public:
  // Base constructor: tables, reserved words, built-in functions, system procedures.
  explicit Interpreter(ProgramState& program);
  // Host constructor: the base, then the host's functions.
  Interpreter(ProgramState& program, HostLibrary& host);
  // File constructor: the host constructor, then loadCommandFile(path).
  Interpreter(ProgramState& program, HostLibrary& host, const std::string& path);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  void registerSystemProcedures();
  // Writes the two report lines to the console and ends the program with exit code 100.
  [[noreturn]] void reportError(std::string_view message);
  // Runs the routine `name` as the outermost activation.
  void callRoutine(std::string_view name);
  // Runs the system procedure whose PRC record is current.
  void executeSystemProcedure();
  // Whether PRC holds `name` (letters a to z taken in any case).
  bool hasRoutine(std::string_view name);
  void loadCommandFile(const std::string& path);

  // --- Lexer -----------------------------------------------------------------------
  TokenCode nextToken();
  // The code of the next token; reading position and current token stay as they were.
  // A word found in a table leaves its record current, as nextToken does.
  TokenCode peekToken();
  // Reads the next token; reports `text` + " Expected!" unless its code is `code`.
  void expectToken(TokenCode code, std::string_view text);
  void pushPosition();
  void popPosition();
  void jumpTo(std::int32_t line, std::uint16_t column);
  TokenCode tokenCode() const { return tokenCode_; }
  std::string_view tokenText() const { return tokenText_; }
  std::int32_t lineNumber() const { return lineNumber_; }
  std::uint16_t column() const { return column_; }
  std::int32_t lineCount() const { return lineCount_; }

  // --- Statements ------------------------------------------------------------------
  // Executes statements until one begins with a token of `stop` (or EndOfFile,
  // ErrorToken), or the routine activation the list belongs to has ended.
  void runStatements(TokenSet stop);
  // Passes over tokens without executing them, counting openers and closers.
  void skipTokens(TokenSet stop, TokenSet openers, TokenSet closers);
  std::int16_t scopeLevel() const { return scopeLevel_; }
  std::int16_t loopCounter() const { return loopCounter_; }
  void setLoopCounter(std::int16_t value) { loopCounter_ = value; }
  // Notes that the loop `key` begins in the statement list running now: its body's
  // statements belong to that list.
  void noteLoopHead(std::int16_t key);
  // After CONTINUE has jumped to the loop `key`: the lists that were entered inside its
  // body (an IF branch, a SWITCH arm) end, and the loop's own list reads on.
  void resumeListOfLoop(std::int16_t key);
  // Whether the lists entered inside a loop's body are ending (see resumeListOfLoop).
  bool resumingLoop() const { return resumeDepth_ >= 0; }

  // --- Expressions -----------------------------------------------------------------
  Real evalNumeric();
  std::string evalString();
  // As evalString, reporting `whenNoString` when the next token begins no string.
  std::string evalString(std::string_view whenNoString);
  std::uint64_t evalPointer();
  // As evalPointer, reporting `whenNoPointer` when the next token begins no pointer.
  std::uint64_t evalPointer(std::string_view whenNoPointer);
  bool readCondition();
  bool startsNumeric();
  bool startsString();
  bool startsPointer();

  // --- Variables -------------------------------------------------------------------
  void declareVariables(std::int16_t level);
  void assignVariable();

  // --- Calls -----------------------------------------------------------------------
  // Calls the routine whose RoutineName token has just been read (its PRC record
  // current) and reads its arguments; afterwards its PRC record is current again.
  void invokeRoutine();
  void parseRoutineHeader();
  void leaveRoutine();
  void runReturn();
  void assignFunctionResult();
  // Reports "Call stack overflow" when nesting has used up the stack budget.
  void checkStack();

  // --- Native functions --------------------------------------------------------------
  // Enters a table of native functions into PRC and PRM, each bound to `context`: the
  // built-in library, the host's functions, the system procedures (RoutineKind
  // SystemProcedure: they read their own arguments).
  template <class Context>
  void registerNatives(std::span<const NativeFunction<Context>> functions, Context& context,
                       RoutineKind kind = RoutineKind::Native) {
    for (const NativeFunction<Context>& function : functions) {
      registerNative(function.name, function.resultType, NativeEntry::bind(function.handler, context), kind);
      for (const NativeParameter& parameter : function.parameters) {
        if (parameter.type == ValueType::NoValue) break;
        addNativeParameter(function.name, parameter.type, parameter.byReference);
      }
    }
  }

  // --- Storing values ----------------------------------------------------------------
  // Reads a value with the reader of `type` (evalNumeric, evalString, evalPointer,
  // readCondition) and stores it into `storage` of that type: numbers truncated and
  // wrapped to an integer type's width, a STRING cut to 255 characters, a PCHAR's
  // string replaced, a CHAR only from a string of exactly one character. Nothing is
  // read for TEXT and for no type.
  void readAndStore(ValueType type, void* storage, const StoreMessages& messages);

  // --- Statements of the other families ----------------------------------------------
  void runWhile();
  void runWhileEnd();
  void runFor();
  void runEndFor();
  void runRepeat();
  void runUntil();
  void runContinue();
  void runSwitch();
  void runWrite(LineEnd lineEnd);
  void runRead();
  void runReadLn();

  // --- Access for statement handlers, natives and the host ------------------------------
  CodeTable& code() { return code_; }
  LabelTable& labels() { return *labels_; }
  RoutineTable& routines() { return routines_; }
  VariableTable& variables() { return *variables_; }
  WordTable& words() { return words_; }
  ParameterTable& parameters() { return parameters_; }
  LoopTable& loops() { return loops_; }
  CallFrame* currentFrame() { return currentFrame_; }
  ProgramState& program() { return program_; }
  NativeCallArea& callArea() { return program_.callArea; }
  // Writes script output to the console; nothing while an I/O error code is pending.
  void writeConsole(std::string_view text);

  // Turns the letters a to z into capitals.
  static std::string upperCase(std::string_view text);
  // The word reader of the loader and the lexer (see loader.cpp).
  static std::string_view readWord(std::string_view line, std::uint16_t& column,
                                   const CharacterSet& delimiters);

 private:
  void createTables();
  void registerReservedWords();
  void releaseVariables();
  void releaseVariable(const VariableRecord& variable);
  void releaseLines();
  void checkLabel(std::string_view line);
  void checkRoutineHeader(std::string_view line);
  void endActivation();
  void readOneToken(TokenCode& code, std::string_view& text, char* buffer);
  void skipRemark();
  void readStringLiteral(TokenCode& code, std::string_view& text, char* buffer);
  void readNumberLiteral(TokenCode& code, std::string_view& text);
  TokenCode lookupWord(std::string_view word);
  TokenCode searchWord(std::string_view word);
  bool knownWordHolds(const KnownWord& known) const;
  void loadLine(std::int32_t line);
  void dispatchStatement(TokenCode first);
  void runIf();
  void runRoutineStatement();
  void callCommandFileRoutine(const RoutineRecord& routine);
  void callNative(const RoutineRecord& routine);
  void prepareHeader();
  // The result type of the routine whose PRC record is current, its header parsed first
  // when it has not been yet.
  ValueType prepareRoutineResult();
  Real readSum();
  Real readTerm();
  Real readPower();
  Real readSignedFactor();
  Real readFactor();
  Real readOperand();
  Real readFunctionNumber();
  std::string readStringTerm(std::string_view whenNoString);
  std::string readStringVariable();
  std::string readFunctionString();
  bool readDisjunction();
  bool readExclusion();
  bool readConjunction();
  bool readNegation();
  bool readPrimary();
  bool readComparison();
  bool readBooleanValue();
  void declareOneVariable(std::int16_t level);
  void readResultValue();
  void* readReferenceArgument(ValueType type);
  static void* valueRoom(ValueType type, ArgumentValue& value);
  void registerNative(std::string_view name, ValueType resultType, const NativeEntry& entry, RoutineKind kind);
  void addNativeParameter(std::string_view name, ValueType type, ByReference byReference);
  void removeLocal(std::string_view name);

  std::string_view lineText_;        // text of the line the lexer is reading
  std::uint16_t column_ = 0;         // 1-based index of the next character to read
  Name openRoutineName_;  // while loading: the routine not yet ended
  std::int32_t lineNumber_ = 0;      // the current line; while loading, lines read
  TokenCode tokenCode_ = TokenCode::EndOfFile;  // the current token
  std::string_view tokenText_;       // its text: a view into the line or tokenBuffer_
  std::int16_t scopeLevel_ = 0;      // call depth; the VAR level of locals
  std::int32_t lineCount_ = 0;       // lines loaded
  std::vector<std::unique_ptr<ArgumentBlock>> argumentBlocks_;  // blocks of calls in progress, reused
  std::size_t argumentDepth_ = 0;    // native calls in progress
  std::int16_t loopCounter_ = 0;     // active loops; key of the innermost LOOP record
  std::vector<SavedPosition> positionStack_;  // the position stack, top last
  CallFrame* currentFrame_ = nullptr;  // innermost routine activation
  CodeTable code_;                   // the source lines
  std::unique_ptr<LabelTable> labels_;     // the labels, made anew at each load
  RoutineTable routines_;            // routines, native functions, system procedures
  std::unique_ptr<VariableTable> variables_;  // variables, made anew at each load
  WordTable words_;                  // reserved words
  ParameterTable parameters_;        // parameters of routines and native functions
  LoopTable loops_;                  // the active loops
  bool errorFlag_ = false;           // set once an error has been reported

  ProgramState& program_;            // what exists once for the whole program
  std::vector<std::unique_ptr<char[]>> lineStore_;  // texts of the loaded lines
  char tokenBuffer_[256] = {};       // token text that is not a view into the line
  char peekBuffer_[256] = {};        // token text read by peekToken
  const char* stackBase_ = nullptr;  // machine stack address at the outermost call
  std::int32_t listDepth_ = 0;       // statement lists running, one inside the other
  std::vector<std::int32_t> loopListDepths_;  // by loop key: the list its head ran in
  std::int32_t resumeDepth_ = -1;    // the list to read on in after CONTINUE; -1 none
  std::array<KnownWord, 64> knownWords_{};  // recent lookups, by a hash of the word
  std::deque<NativeEntry> nativeEntries_;  // the natives of PRC bound to their contexts
};

}  // namespace tarnwell
