#pragma once

// The interpreter: one loaded command file and everything needed to run its routines.
// Statements are executed as they are read from the stored lines, whose tokens are
// prepared once (script_text.h) and whose words name what their symbols are bound to
// (symbols.h); a script error is reported through reportError, which ends the program
// by throwing ProgramExit. docs/engine.md tells how a statement is found, read and run.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/read/call_arguments.h"
#include "engine/run/call_frame.h"
#include "engine/text/command_file_lines.h"
#include "engine/host_library.h"
#include "engine/run/loop_stack.h"
#include "engine/messages.h"
#include "engine/plan/plans.h"
#include "engine/run/program_state.h"
#include "engine/text/reserved_words.h"
#include "engine/text/script_text.h"
#include "engine/run/symbols.h"
#include "engine/text/token_code.h"
#include "tables/catalogue.h"
#include "values/native_call.h"
#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

// The messages of a store that refuses its value: they differ between assignments,
// declarations, arguments and results.
struct StoreMessages {
  std::string_view wrongCharLength;                            // a CHAR given another length
  std::string_view noString = message::stringExpressionExpected;    // no string term follows
  std::string_view noPointer = message::pointerExpressionExpected;  // no pointer follows
};

// Whether WRITE ends its output with a line end (WRITELN) or not.
enum class LineEnd : bool { No = false, Yes = true };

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
  // The host's functions are entered through it, by registerNative.
  friend class NativeRegistry;

  void registerSystemProcedures();
  // Writes the two report lines to the console and ends the program with exit code 100.
  // The diagnostic on standard error tells `diagnosticMessage` when one is given: the
  // message with the names in it quoted.
  [[noreturn]] void reportError(std::string_view message, std::string_view diagnosticMessage = {});
  // Runs the routine `name` as the outermost activation.
  void callRoutine(std::string_view name);
  // Runs the system procedure whose PRC record is current.
  void executeSystemProcedure();
  // Whether PRC holds `name` (letters a to z taken in any case).
  bool hasRoutine(std::string_view name);
  void loadCommandFile(const std::string& path);
  // Loads a command file given as its text, named `name` in reports; none is a file that
  // could not be read. `places` tells where its lines came from when the host put it
  // together from pieces.
  void loadCommandText(const std::optional<std::string>& contents, const std::string& name, SourceMap places = {});

  // --- Lexer (lexer.cpp) ---------------------------------------------------------------
  TokenCode nextToken();
  // The code of the next token; reading position and current token stay as they were.
  // A word that names a variable or routine makes it current, as nextToken does.
  TokenCode peekToken() {
    // A fixed token further on this line is the common case, and needs no reading.
    if (const Token* token = cursor_.upcoming(); token != nullptr && token->kind == TokenKind::Fixed) {
      return token->code;
    }
    return peekTokenSlowly();
  }
  // Reads the next token; reports `text` + message::expectedAfterToken unless its code is `code`.
  void expectToken(TokenCode code, std::string_view text) {
    // The expected fixed token further on this line is read as nextToken reads it.
    if (const Token* token = cursor_.upcoming();
        token != nullptr && token->kind == TokenKind::Fixed && token->code == code) {
      return cursor_.take(*token, code);
    }
    if (nextToken() != code) reportExpected(text);
  }
  void pushPosition();
  void popPosition() {
    if (positionStack_.empty()) reportUnbalancedPop();
    const SavedPosition& saved = positionStack_.back();
    cursor_ = saved.cursor;
    scopeLevel_ = saved.scopeLevel;
    positionStack_.pop_back();
  }
  void jumpTo(std::int32_t line, std::uint16_t column);
  // Reading goes on at `position`; the current token stays.
  void jumpTo(const Position& position) { cursor_.moveTo(position); }
  // The reading position now, for a later jumpTo.
  Position position() const { return cursor_.here(); }
  // Whether the reading position is `place`.
  bool standsAt(const Position& place) const {
    const Position& here = cursor_.position;
    return here.run == place.run && here.index == place.index && here.line == place.line;
  }
  TokenCode tokenCode() const { return cursor_.code; }
  std::string_view tokenText() const { return cursor_.text; }
  std::int32_t lineNumber() const { return cursor_.position.line; }
  std::uint16_t column() const { return cursor_.position.column; }
  // The place a report made now names: the line and column, or their place in a piece.
  SourcePlace placeOfReport() const { return script_.placeOf(lineNumber(), column()); }
  std::int32_t lineCount() const { return lineCount_; }
  // What a word names now: its code as the lexer tells it, and the variable (for
  // LocalVariable and GlobalVariable); nothing is made current.
  TokenCode wordCode(Symbol& symbol, Variable*& variable);
  // The stored lines with their tokens.
  ScriptText& script() { return script_; }
  // Reports `message` with the lexer at `line` and `column`: where a reader would have
  // stood when it found what a plan has found.
  [[noreturn]] void reportErrorAt(std::int32_t line, std::uint16_t column, std::string_view message);
  // Leaves the lexer as the reader would have left it after the plan's expression.
  void finishPlan(const Plan& plan) { cursor_.standBehind(plan.end, *plan.last, plan.lastCode); }
  // The token last read by nextToken (a number literal's value is there).
  const Token& lastToken() const { return *cursor_.last; }
  // The variable the last word read or peeked named (LocalVariable, GlobalVariable).
  Variable& currentVariable() { return *currentVariable_; }
  // The routine the last word read or peeked named (RoutineName): its name and its PRC
  // record as PRC holds it now.
  Symbol& currentRoutineName() { return *currentRoutine_; }
  const RoutineRecord& currentRoutine() { return *routineOf(*currentRoutine_); }
  void setCurrentRoutine(Symbol& name) { currentRoutine_ = &name; }
  // PRC's record of a name, or null when PRC does not hold it. The symbol keeps what it
  // read for as long as PRC stays unchanged.
  const RoutineRecord* routineOf(Symbol& symbol) {
    if (symbol.routineVersion != routines_.version()) readRoutineOf(symbol);
    return symbol.isRoutine ? &symbol.routine : nullptr;
  }
  // The parameters of the routine of a name, as PRM holds them, in order.
  const std::vector<RoutineParameter>& parametersOf(Symbol& routine) {
    if (routine.parametersVersion != routines_.version()) readParametersOf(routine);
    return routine.parameters;
  }

  // --- Statements (statements.cpp) -------------------------------------------------------
  // Executes statements until one begins with a token of `stop` (or EndOfFile), or the
  // routine activation the list belongs to has ended.
  void runStatements(TokenSet stop);
  // Takes one statement from the budget (ProgramState::statementBudget); an exhausted
  // budget ends the run as HALT does. Each statement of a statement list counts, also the
  // word that ends the list (ELSE, ENDIF, the routine's end) and each run of a loop's end
  // word, and a plan counts the statements it runs as the lists would: so nothing that
  // repeats escapes the budget, and a run ends at the same statement by reading alone.
  // A trace of the run keeps the budget at 0, and so costs no test of its own.
  void countStatement() {
    if (program_.statementBudget == 0) budgetAtZero();
    --program_.statementBudget;
  }
  // Whether the statement budget can run out in any run: the fuzzer's budget and a trace
  // (which holds it at 0) are counted statement by statement; the budget of every other
  // run is so large that its count changes nothing, and plans may leave it alone.
  bool statementsCounted() const { return program_.statementBudget < std::uint64_t{1} << 62; }
  // The statement budget, for code that counts the statements it runs itself, where it
  // can run out; null where it cannot.
  std::uint64_t* countedBudget() { return statementsCounted() ? &program_.statementBudget : nullptr; }
  // The budget's test has found 0: the run ends, or a trace tells the statement about to
  // start and takes it from the budget it holds (statement_trace.cpp).
  [[gnu::cold]] void budgetAtZero();
  // The branches of an IF whose head has been read: the one `condition` chooses runs,
  // the other is passed over, and the ENDIF ends the IF.
  void runIfBranches(bool condition);
  // A statement of an IF's branch (the first branch, else the ELSE branch) has run from a
  // plan that it left: the branch's list goes on as it would after that statement, and
  // the IF ends as runIfBranches ends it; `levelAtStart` is the scope level of the IF.
  void resumeIfBranch(bool firstBranch, std::int16_t levelAtStart);
  // Passes over tokens without executing them, counting openers and closers.
  void skipTokens(TokenSet stop, TokenSet openers, TokenSet closers);
  // The next token as the lexer would read it, where it lies on this line or a later
  // one; null when a line with a remark that runs on or the end of the file comes first.
  const Token* nextTokenAhead() {
    const Token* token = cursor_.upcoming();
    return token != nullptr ? token : nextTokenOnLaterLine();
  }
  // The next token as nextTokenAhead finds it, and in `place` the position it is read
  // from (its line, run and index).
  const Token* nextTokenAhead(Position& place);
  // As nextTokenAhead, from `place` on rather than from the reading position.
  const Token* tokenFrom(Position& place);
  // Moves `place`, on the line of a remark that runs on, behind the end of the remark as
  // reading would, reporting nothing; false when no later line closes it.
  bool passRemark(Position& place);
  // Stands behind `last`, as though the tokens from the reading position up to `at` had
  // been read, `last` the final one: only for tokens whose reading changes nothing else
  // (fixed tokens and reserved words, on lines without a remark that runs on).
  void passTo(const Position& at, const Token& last, TokenCode code) { cursor_.standBehind(at, last, code); }
  std::int16_t scopeLevel() const { return scopeLevel_; }
  std::int16_t loopCounter() const { return loopCounter_; }
  void setLoopCounter(std::int16_t value) { loopCounter_ = value; }
  // Notes that the loop `key` begins in the statement list running now: its body's
  // statements belong to that list.
  void noteLoopHead(ActiveLoop& loop) { loop.listDepth = listDepth_; }
  // While the steps of a routine's body run from its plan, they stand for the body's
  // statement list: the loops they begin belong to the list that reading would run.
  void enterPlannedList() { ++listDepth_; }
  void leavePlannedList() { --listDepth_; }
  // After CONTINUE has jumped to the loop `key`: the lists that were entered inside its
  // body (an IF branch, a SWITCH arm) end, and the loop's own list reads on.
  void resumeListOfLoop(std::int16_t key);
  // Whether the lists entered inside a loop's body are ending (see resumeListOfLoop).
  bool resumingLoop() const { return resumeDepth_ >= 0; }
  // Whether a statement list begun now reads on: no CONTINUE is ending lists, or the loop
  // it went back to belongs to that list (a loop that a planned step began in it).
  bool listReadsOn() const { return resumeDepth_ < 0 || resumeDepth_ > listDepth_; }

  // --- Expressions (numeric_expressions.cpp, string_expressions.cpp, conditions.cpp) -----
  Real evalNumeric();
  std::string evalString();
  // As evalString, reporting `whenNoString` when the next token begins no string.
  std::string evalString(std::string_view whenNoString);
  // As evalString, giving the string as a view: into `room`, or into the plan that
  // computed it, which holds only until anything else is evaluated.
  std::string_view evalStringView(std::string& room, std::string_view whenNoString);
  std::uint64_t evalPointer();
  // As evalPointer, reporting `whenNoPointer` when the next token begins no pointer.
  std::uint64_t evalPointer(std::string_view whenNoPointer);
  bool readCondition();
  bool startsNumeric();
  bool startsString();
  bool startsPointer();

  // --- Variables (declarations.cpp, assignment.cpp) --------------------------------------
  void declareVariables(std::int16_t level);
  void assignVariable();
  // Reads a value with the reader of `type` (evalNumeric, evalString, evalPointer,
  // readCondition) and stores it into `storage` of that type: numbers truncated and
  // wrapped to an integer type's width, a STRING cut to 255 characters, a PCHAR's
  // string replaced, a CHAR only from a string of exactly one character. Nothing is
  // read for TEXT and for no type.
  void readAndStore(ValueType type, void* storage, const StoreMessages& messages);
  // Binds a new variable (SymbolTable::newVariable) to its name at `level`; a local is
  // noted in the current activation, whose end releases it.
  void bindVariable(Variable& variable, Symbol& symbol, std::int16_t level) {
    symbols_.bind(variable, symbol, level);
    if (level != -1 && currentFrame_ != nullptr) {
      variable.nextOfFrame = currentFrame_->locals;
      currentFrame_->locals = &variable;
    }
  }
  // Releases a variable; a text file it leaves open for writing is written out.
  void releaseVariable(Variable& variable) {
    if (variable.type == ValueType::Text) closeTextVariable(variable);
    symbols_.releaseVariable(variable);
  }
  // Notes a text file that the run leaves incomplete, once, for the host to report.
  void noteUnwrittenFile(const std::string& name);
  SymbolTable& symbols() { return symbols_; }

  // --- Calls (calls.cpp) -------------------------------------------------------------
  // Calls the routine whose RoutineName token has just been read (its PRC record
  // current) and reads its arguments; afterwards its PRC record is current again.
  void invokeRoutine();
  // Parses the header of the routine of `name` from the reading position (its header
  // line) and stores its parameters, result type and body position.
  void parseRoutineHeader(Symbol& name);
  // The result type of the routine whose PRC record is current, its header parsed first
  // when it has not been yet.
  ValueType prepareRoutineResult();
  // ENDPROC|ENDFUNC|ENDROUTINE, and the end of RETURN: the caller reads on where its
  // frame says; the outermost activation has no caller. The frame stays where it is once
  // it has ended, until the next call takes it.
  void leaveRoutine() {
    if (!returnsToCaller()) [[unlikely]] return leaveOutermost();
    const CallFrame& frame = *currentFrame_;
    endActivation();
    if (const PlanNode* call = frame.resumeCall; call != nullptr) {
      cursor_.standBehind(call->resume, *call->resumeToken, call->resumeCode);
    } else {
      cursor_ = frame.resume.cursor;
    }
    scopeLevel_ = frame.resume.scopeLevel;
    cursor_.code = TokenCode::RoutineEnd;
  }
  // Whether leaveRoutine would go back to a caller's reading position (the outermost
  // activation has none: reading then stands at the end of the file).
  bool returnsToCaller() const { return currentFrame_ != nullptr && scopeLevel_ > 0; }
  // Makes the callee's frame, binds the arguments read for it, keeps `resume` in it as
  // the caller's position to come back to, and runs the routine's body.
  void enterRoutine(Symbol& name, const RoutineRecord& routine, PendingArguments& arguments,
                    const TokenCursor& resume);
  // enterRoutine for the call of a plan, `call`, behind which the caller reads on.
  void enterRoutine(Symbol& name, const RoutineRecord& routine, PendingArguments& arguments, const PlanNode& call);
  // The current FUNCTION has assigned its result to `slots`: it goes to the result slot
  // of `type` now and again when the routine ends.
  void noteResult(const ResultSlots& slots, ValueType type) {
    currentFrame_->resultAssigned = true;
    callArea().results.copySlot(type, slots);
  }
  // Whether nesting has used up the stack budget (checkStack's report would follow).
  bool stackExhausted() const { return scopeLevel_ >= deepestNesting_ || machineStackExhausted(); }
  // Whether the machine stack has used up its budget. A call made inside an activation
  // asks only this: the activation's own entry checked its level.
  bool machineStackExhausted() const {
    if (stackBase_ == nullptr) return false;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return reinterpret_cast<std::uintptr_t>(stackBase_) - here > stackBudget_;
  }
  void runReturn();
  void assignFunctionResult();
  // Reports message::callStackOverflow when nesting has used up the stack budget.
  void checkStack() {
    if (stackExhausted()) reportStackOverflow();
  }
  [[noreturn]] void reportStackOverflow();

  // --- Native functions (native_registry.cpp) -------------------------------------------
  // Enters a table of native functions into PRC and PRM, each bound to `context`: the
  // built-in library, the host's functions, the system procedures (RoutineKind
  // SystemProcedure: they read their own arguments).
  template <class Context>
  void registerNatives(std::span<const NativeFunction<Context>> functions, Context& context,
                       RoutineKind kind = RoutineKind::Native) {
    reserveNatives(functions.size(), functions.size() * std::tuple_size_v<decltype(NativeFunction<Context>::parameters)>);
    for (const NativeFunction<Context>& function : functions) {
      registerNative(function.name, function.resultType, NativeEntry::bind(function.handler, context), kind,
                     function.parameters);
    }
  }
  // Reads the arguments of the native routine whose RoutineName token has been read
  // and calls it.
  void callNative(Symbol& name, const RoutineRecord& routine);
  // A by-reference argument of a native: a variable of exactly the parameter's type,
  // whose own storage the handler receives (a variable of another size would be
  // written past).
  void* readReferenceArgument(ValueType type);

  // --- Statements of the other families ----------------------------------------------
  void runWhile();
  void runWhileEnd();
  // runWhileEnd for the loop `key` of a plan, when `condition` is the plan of a condition
  // without calls that the condition's reader finds at the loop's start; false (nothing
  // done) unless `key` is the innermost loop of this activation, a WHILE whose end is known.
  bool runWhileEndWith(std::int16_t key, Plan& condition);
  void runFor();
  void runEndFor();
  // runEndFor for the loop `key` of a plan, without looking the loop up as the end word
  // does; false (nothing done) unless `key` is the innermost loop, a FOR whose end is known.
  bool runEndForOf(std::int16_t key);
  void runRepeat();
  void runUntil();
  void runContinue();
  void runSwitch();
  // The rest of a SWITCH whose arms have been tried, and the arm taken run, at scope
  // level `levelAtStart`: the ENDSWITCH, passing over the arms behind.
  void endSwitch(std::int16_t levelAtStart);
  void runWrite(LineEnd lineEnd);
  void runRead();
  void runReadLn();

  // --- Access for statement handlers, natives and the host ------------------------------
  PlanBook& plans() { return plans_; }
  CodeTable& code() { return code_; }
  LabelTable& labels() { return *labels_; }
  RoutineTable& routines() { return routines_; }
  WordTable& words() { return words_; }
  ParameterTable& parameters() { return parameters_; }
  LoopStack& loops() { return loops_; }
  CallFrame* currentFrame() { return currentFrame_; }
  ProgramState& program() { return program_; }
  [[noreturn]] void endForBudget();
  NativeCallArea& callArea() { return program_.callArea; }
  // Writes script output to the console; nothing while an I/O error code is pending.
  void writeConsole(std::string_view text);

 private:
  // Adds a native's PRC record and its parameters (up to the first NoValue) to PRM.
  // The records wait in the tables' pending lists, sorted once at their first use.
  // Makes room in PRC and PRM for that many natives and parameters about to be registered.
  void reserveNatives(std::size_t routines, std::size_t parameters) {
    routines_.reserveLater(routines);
    parameters_.reserveLater(parameters);
  }
  void registerNative(std::string_view name, ValueType resultType, const NativeEntry& entry, RoutineKind kind,
                      std::span<const NativeParameter> parameters);
  void registerReservedWords();
  void clearScript();
  void loadLines(std::string_view contents);
  void checkLabel(const LineStart& start);
  void checkRoutineHeader(const LineStart& start);
  void skipTokensOnce(TokenSet stop, TokenSet openers, TokenSet closers);
  const Token* nextTokenOnLaterLine();
  void callCommandFileRoutine(Symbol& name, const RoutineRecord& routine);
  void prepareHeader(Symbol& name);
  void readResultValue();
  // The next frame, made current for an activation of `name` whose arguments begin at
  // `argumentBase` on the stack of arguments.
  CallFrame& pushFrame(Symbol& name, const RoutineRecord& routine, std::size_t argumentBase) {
    if (frameDepth_ == framesMade_) [[unlikely]] addFrame();
    CallFrame& frame = *frames_[frameDepth_++];
    frame.locals = nullptr;
    frame.resultType = toValueType(routine.resultType);
    frame.routine = &name;
    frame.loopCounterAtCall = loopCounter_;
    frame.argumentBase = argumentBase;
    frame.resultAssigned = false;
    frame.caller = currentFrame_;
    currentFrame_ = &frame;
    return frame;
  }
  [[gnu::noinline, gnu::cold]] void addFrame();
  // The rest of enterRoutine once the frame is pushed and knows where its caller reads on.
  [[gnu::always_inline]] void runActivation(Symbol& name, const RoutineRecord& routine, PendingArguments& arguments,
                                            CallFrame& frame) {
    frame.resume.scopeLevel = scopeLevel_;
    arguments.handOver();
    const auto level = static_cast<std::int16_t>(scopeLevel_ + 1);
    // One test of PRC's version for the body and the parameters: both are read again
    // together when it has changed.
    if (name.bodyVersion != routines_.version()) [[unlikely]] readBodyOf(name, routine);
    bindArguments(arguments, name.parameters, name.parametersDistinct, level);
    scopeLevel_ = level;
    jumpTo(name.body);
    // A body of statements that run straight runs from its plan; the statement list's own
    // first check comes first.
    checkStack();
    if (Plan* body = plans_.findBody(*this, name, name.body, frame.resultType)) return PlanBook::runBody(*this, *body);
    runStatements({TokenCode::RoutineEnd});
  }
  [[gnu::noinline]] void readBodyOf(Symbol& name, const RoutineRecord& routine);
  // Binds each argument to its parameter at `level`. Of two parameters with one name, the
  // later one is the variable; `distinct` says there are no such two.
  void bindArguments(PendingArguments& arguments, const std::vector<RoutineParameter>& parameters, bool distinct,
                     std::int16_t level) {
    const std::size_t count = std::min(parameters.size(), arguments.count());
    if (!distinct) [[unlikely]] return bindSameNames(arguments, parameters, count, level);
    for (std::size_t index = 0; index < count; ++index) symbols_.bind(arguments.at(index), *parameters[index].name, level);
  }
  [[gnu::noinline, gnu::cold]] void bindSameNames(PendingArguments& arguments,
                                                  const std::vector<RoutineParameter>& parameters, std::size_t count,
                                                  std::int16_t level);
  // Removes the locals of the current activation, drops its frame and the loops begun
  // in it, and returns to the caller's scope level. Most activations assigned no result
  // before their RETURN, made no locals and leave no loop open: those end with their
  // arguments given back alone.
  void endActivation() {
    CallFrame& frame = *currentFrame_;
    if (frame.resultAssigned || frame.locals != nullptr) [[unlikely]] endResultAndLocals(frame);
    symbols_.popArguments(frame.argumentBase);
    if (loopCounter_ != frame.loopCounterAtCall) [[unlikely]] endLoopsOf(frame);
    --frameDepth_;
    currentFrame_ = frame.caller;
    --scopeLevel_;
  }
  [[gnu::noinline, gnu::cold]] void leaveOutermost();
  [[gnu::noinline, gnu::cold]] void endResultAndLocals(CallFrame& frame);
  [[gnu::noinline, gnu::cold]] void endLoopsOf(const CallFrame& frame);
  [[noreturn]] void reportUnbalancedPop();
  [[noreturn]] void reportExpected(std::string_view text);
  TokenCode peekTokenSlowly();
  void readRoutineOf(Symbol& symbol);
  void readParametersOf(Symbol& routine);
  // A TEXT variable that ends closes its file; a write-out that fails is noted.
  void closeTextVariable(Variable& variable);
  // Releases the TEXT locals of an ending activation, linked by nextOfFrame.
  void releaseTextLocals(Variable* locals);
  // Lexer: how it reads with the cursor (lexer.cpp); a word's classification.
  struct Reading;
  TokenCode classify(Symbol& symbol);
  // Trace (statement_trace.cpp): tells `line` of the command file as the place of a
  // statement; a hook called by the host is told by its header's line.
  void traceLine(std::int32_t line);
  void traceHook(std::int32_t bodyLine);

  TokenCursor cursor_;               // the reading state; while loading, its line counts lines read
  Name openRoutineName_;             // while loading: the routine not yet ended
  std::int16_t scopeLevel_ = 0;      // call depth; the level of locals
  std::int32_t lineCount_ = 0;       // lines loaded
  std::vector<std::unique_ptr<ArgumentBlock>> argumentBlocks_;  // blocks of calls in progress, reused
  std::size_t argumentDepth_ = 0;    // native calls in progress
  std::int16_t loopCounter_ = 0;     // active loops; key of the innermost
  std::vector<SavedPosition> positionStack_;  // the position stack, top last
  CallFrame* currentFrame_ = nullptr;  // innermost routine activation
  std::vector<std::unique_ptr<CallFrame>> frames_;  // activations, outermost first; reused
  std::size_t framesMade_ = 0;       // frames in frames_, running or ready for reuse
  std::size_t frameDepth_ = 0;       // activations in frames_ that are running
  Variable* currentVariable_ = nullptr;     // the variable the last word named
  Symbol* currentRoutine_ = nullptr;       // the routine the last word named
  CodeTable code_;                   // the source lines
  std::unique_ptr<LabelTable> labels_;  // the labels, made anew at each load
  RoutineTable routines_;            // routines, native functions, system procedures
  WordTable words_;                  // reserved words
  ParameterTable parameters_;        // parameters of routines and native functions
  LoopStack loops_;                  // the active loops
  SymbolTable symbols_;              // every name and the variables bound to it
  PlanBook plans_{scopeLevel_, currentFrame_};  // the plans, by the token they begin at
  ScriptText script_{symbols_};      // the stored lines and their tokens
  std::string commandFilePath_;      // the command file loaded, as the host named it

  ProgramState& program_;            // what exists once for the whole program
  std::vector<std::unique_ptr<char[]>> lineStore_;  // texts of the loaded lines
  const char* stackBase_ = nullptr;  // machine stack address at the outermost call
  std::size_t stackBudget_ = 0;      // the program's stack budget, taken at the outermost call
  std::int16_t deepestNesting_;      // how deep routine activations may nest
  std::int32_t listDepth_ = 0;       // statement lists running, one inside the other
  std::int32_t resumeDepth_ = -1;    // the list to read on in after CONTINUE; -1 none
  std::deque<NativeEntry> nativeEntries_;  // the natives of PRC bound to their contexts
};

}  // namespace tarnwell
