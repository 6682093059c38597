#pragma once

// Plans: expressions read once and kept in the form of a tree, at the token where they
// begin, so that the next time the reader of that kind (evalNumeric, evalString,
// readCondition, evalPointer) starts there it computes the value from the tree instead
// of reading the tokens again. A plan is exactly what the reader would do:
//   - it is made by reading the same tokens with the same rules, without running
//     anything, and only for what it can do exactly: numbers, strings, pointers and
//     conditions over literals, variables, native functions and the system procedures
//     whose arguments read without a report. An expression that calls a routine of the
//     command file, a system procedure any other way, or that the reader would refuse
//     gets no plan, and the reader reads it as always;
//   - it holds only while every word in it names what it named when the plan was made
//     (the same kind of variable, local or global, of the same type, or the same
//     routine): each run checks that first, and a plan that does not hold is passed by;
//   - it computes in the order of the reader, with the same operations
//     (expression_values.h), and a failure (an overflow, a native function that fails,
//     a CHAR argument that is not one character) is reported at the line and column
//     where the reader would have stood;
//   - afterwards the reading position and the current token are those the reader would
//     have left (the variable and routine a word names are current only for the reader
//     that reads the word, so a plan need not leave them as the reader would).
// Nothing a plan runs can change what a word names: native functions neither declare
// variables nor change routines, and a routine of the command file that returns leaves
// only globals of names that named none (a word of a plan names a local of this level
// or a global, and both stay), which is why a plan holds for the whole of its run once
// its words have been checked.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/call_frame.h"
#include "engine/run/program_state.h"
#include "engine/text/script_text.h"
#include "engine/run/symbols.h"
#include "engine/read/system_procedures.h"
#include "engine/text/token_code.h"
#include "values/native_call.h"
#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

class CompiledTurns;
class Interpreter;
struct ReadToken;
struct Symbol;
struct Variable;

// What a plan stands for: a reader of expressions, or a whole statement.
enum class PlanKind : std::uint8_t {
  Number,      // evalNumeric
  Text,        // evalString
  Condition,   // readCondition
  Pointer,     // evalPointer
  Assignment,  // variable := value [;]
  IfHead,      // IF (condition) [THEN] [BEGIN], up to the statements of the branches
  Return,      // RETURN [value], then the routine's end
  Result,      // name := value, inside the FUNCTION of that name
  Call,        // routine [( arguments )] as a statement
  Output,      // WRITE|WRITELN ( [file ,] argument {[,] argument} ) [;], or WRITELN ;
  Input,       // READ|READLN ( [file [,]] variable ) [;]
  IfBlock,     // a whole IF whose branches are statements that run straight
  ForBody,     // ENDFOR and the body of its loop, when that is statements that run straight
  WhileBody,   // WEND (ENDWHILE) and the body of its loop, likewise
  RoutineBody, // the body of a routine of the command file up to its end word, likewise
  Declaration, // LOCAL|VAR { name : type [= value] [;] } ENDVAR, in a routine's body
  Loop,        // a whole FOR, WHILE or REPEAT loop whose body is statements that run straight
  SwitchBlock, // a whole SWITCH whose labels are read straight and whose arms run straight
};
// Token::planRefusals keeps a bit for each kind; SwitchBlock is the last.
static_assert(static_cast<unsigned>(PlanKind::SwitchBlock) < 32);

// What a node of a plan computes.
enum class NodeKind : std::uint8_t {
  Number,           // a number literal
  RealVariable,     // a REAL variable's value
  NumberVariable,   // the value of a variable of an integer type
  Negate,           // - first
  Add,              // first + second
  Subtract,         // first - second
  Multiply,         // first * second
  Divide,           // first / second
  Remainder,        // first % second
  Power,            // first POWER second
  Text,             // a string literal
  TextVariable,     // a STRING, PCHAR or CHAR variable as a string
  TextCharacter,    // one character of a STRING variable: variable [ first ]
  Concatenation,    // the strings of `count` nodes from `first` in `links`, joined
  Truth,            // TRUE or FALSE
  BooleanVariable,  // a BOOLEAN variable
  CompareNumbers,   // first op second, numbers
  CompareWholes,    // first op second, numbers of two whole nodes
  CompareTexts,     // first op second, strings
  CompareCharacter, // first op second, a CHAR variable and a literal of one character
  ComparePointers,  // first op second, addresses
  Not,              // NOT first
  And,              // first AND second
  Or,               // first OR second
  Xor,              // first XOR second
  SameTruth,        // first = second or first <> second, as booleans (`operation`)
  Nil,              // NIL
  PointerVariable,  // a POINTER variable
  NativeCall,       // a native function's result, of the node's value kind
  SystemCall,       // a system procedure on `variable` (and `first`, its amount or name)
  RoutineCall,      // the result of a routine of the command file, of the node's value kind
  Parenthesis,      // ( first ), kept where a call inside may end at the end of the file
  ConditionGroup,   // the parentheses of a condition around first, kept likewise
};

// Where the reader stood when it would report a failure of a node.
struct ReportPosition {
  std::int32_t line = 0;     // the lexer's line
  std::uint16_t column = 0;  // the lexer's column
};

// A variable a plan reads, by its name and whether it is the local of the current
// scope level or the global; the plan's check makes sure that variable exists.
struct VariableUse {
  Symbol* name = nullptr;  // the variable's name
  bool local = false;      // the local of the current scope level, else the global
};

// One argument of a native call in a plan.
struct PlanArgument {
  ValueType type{};              // the parameter's type
  bool byReference = false;      // the argument is a variable's own storage
  std::uint16_t node = 0;        // by value: the node that computes it
  VariableUse variable;          // by reference, or a STRING variable read in place: the variable
  bool inPlace = false;          // handed over as the variable's own storage: by reference, or a
                                 // STRING variable where no routine of the command file runs in a
                                 // later argument (natives only read their STRING values)
  bool given = false;            // a literal of a number or a STRING, stored into its room once:
                                 // natives only read their by-value arguments
  ReportPosition charReport;     // a CHAR argument that is not one character
};

// One node of a plan's tree.
struct PlanNode {
  NodeKind kind{};               // what it computes
  TokenCode operation{};         // Arithmetic, Compare*, SameTruth: the operator
  ValueType type{};              // variables: their type; NativeCall: the result type
  std::uint16_t first = 0;       // the first operand; Concatenation, NativeCall: into links/arguments
  std::uint16_t second = 0;      // the second operand; Concatenation, NativeCall: the count
  bool truth = false;            // Truth: the value
  bool isWhole = false;          // numbers: of integer variables and whole literals alone (whole_numbers.h)
  Real number;                   // Number: the value
  std::string_view text;         // Text: the value
  VariableUse variable;          // the variables read
  const NativeEntry* entry = nullptr;  // NativeCall: the function
  PlannedProcedure procedure{};  // SystemCall: the procedure
  ReportPosition report;         // where a failure of this node is reported
  std::uint16_t buffer = 0;      // strings built by this node: its buffer in the plan
  std::uint16_t call = 0;        // NativeCall: its room for argument entries and values
  Symbol* routine = nullptr;     // RoutineCall: the routine's name
  Position resume;               // RoutineCall: where the caller reads on after the call
  const Token* resumeToken = nullptr;  // RoutineCall: the caller's token current there
  TokenCode resumeCode{};        // RoutineCall: that token's code
};

// What a plan checks before it runs: a word that names a variable of the same kind and
// type as when the plan was made. Routines need no check: once the command file is
// loaded, what PRC names and what kind of routine it is never change, and plans call
// native functions only, whose records never change at all.
struct PlanWord {
  VariableUse variable;  // the variable the word names
  ValueType type{};      // its type
};

// The argument block of one planned native call. Its by-value arguments are stored
// straight into their rooms, to which their entries point from the start; only the
// entries of variables handed over as they are change from call to call.
struct PlannedCallRoom {
  static constexpr int capacity = 3;
  PlannedCallRoom() {
    for (int index = 0; index < capacity; ++index) entries[index] = values[index].room();
  }
  PlannedCallRoom(const PlannedCallRoom&) = delete;
  PlannedCallRoom& operator=(const PlannedCallRoom&) = delete;

  ArgumentEntries entries{};                   // storage of each argument
  std::array<ArgumentValue, capacity> values;  // room for by-value arguments
  bool givenStored = false;                    // the literal arguments are in their rooms
};

// The room a run of a plan builds its strings and native arguments in.
struct PlanScratch {
  std::vector<std::string> buffers;                       // strings built by nodes, by node
  std::vector<std::unique_ptr<PlannedCallRoom>> calls;  // argument blocks, by native call; they never move

  bool empty() const { return buffers.empty() && calls.empty(); }
  // A new argument block, and its number.
  std::uint16_t addCall() {
    calls.push_back(std::make_unique<PlannedCallRoom>());
    return static_cast<std::uint16_t>(calls.size() - 1);
  }
  // Room of the same shape, for a run while another run of the plan is in progress.
  PlanScratch sameShape() const {
    PlanScratch room;
    room.buffers.resize(buffers.size());
    for (std::size_t index = 0; index < calls.size(); ++index) room.addCall();
    return room;
  }
};

// One name a declaration plan declares: its type and where its initial value is read.
struct DeclaredLocal {
  Symbol* name = nullptr;           // the name
  ValueType type{};                 // the variable's type
  const Token* equal = nullptr;     // the = before its initial value; null for none
  Position value;                   // where the initial value begins, behind the =
  Position valueEnd;                // where its reading is expected to end
};

// The words of a loop a Loop plan reads as the statement list would: its head word and
// its end word (ENDFOR, WEND, UNTIL), each with the position behind it.
struct LoopWords {
  const Token* head = nullptr;  // FOR, WHILE or REPEAT
  Position afterHead;           // behind it
  const Token* end = nullptr;   // the end word
  TokenCode endCode{};          // what the end word is read as
  Position afterEnd;            // behind it
};

// One argument of an Output plan: the nodes of its value and of the format behind it.
struct WrittenValue {
  std::uint16_t value = 0;   // the node of its value
  std::uint16_t format = 0;  // the node of the number behind its colon
  bool isNumber = false;     // the value is a number, else a string
  bool hasFormat = false;    // a format follows it
};

// One arm of a SwitchBlock, in the order the arms are tried.
struct SwitchArm {
  bool isElse = false;            // the ELSE arm, taken when it is reached
  Plan* label = nullptr;          // a label read as an expression by the selector's reader; null: a literal
  Real number;                    // a literal label of a numeric selector
  std::string_view text;          // a literal label of a string selector
  std::vector<Plan*> steps;       // the arm's statements
  bool read = false;              // a statement has no plan: the arm is read when it is taken
  Position body;                  // where its statements begin, behind its colon or ELSE
  const Token* opener = nullptr;  // that colon or ELSE
};

// One operation of a loop body's steps laid out in a line (`layOutSteps`): the IF blocks
// among them whose heads and branches call nothing and cannot leave the plan become
// tests and jumps, so that a turn runs their branches without a call per block and list.
struct StepOperation {
  enum class Kind : std::uint8_t {
    Assign,  // an assignment that calls nothing, counted as a statement
    Test,    // an IF's head, counted as a statement: on false, on at `target`
    Count,   // the ELSE or ENDIF that ends the branch that ran, counted as a statement
    Jump,    // on at `target`
    Step,    // any other step, counted as a statement; it may leave the plan or the routine
  };
  Kind kind{};
  std::uint32_t target = 0;  // Test, Jump: the index of the operation to go on at
  Plan* plan = nullptr;      // Assign, Step: the step; Test: the IF's head
};

// Aligned to a cache line, so that where a plan's fields fall on the lines its runs read
// does not change with the size of the fields before them.
struct alignas(64) Plan {
  PlanKind kind{};                       // the reader it stands for
  Plan* next = nullptr;                  // another plan beginning at the same token
  std::vector<PlanNode> nodes;           // the tree; the root is the last node
  std::vector<std::uint16_t> links;      // operand lists of Concatenation nodes
  std::vector<PlanArgument> arguments;   // argument lists of NativeCall nodes
  std::vector<PlanWord> words;           // what its words must name
  PlanScratch scratch;                   // the room of its runs
  Plan* head = nullptr;                  // IfBlock: the plan of its head; SwitchBlock: of its selector
  std::vector<Plan*> steps;              // IfBlock: the first branch; loop bodies: the body
  std::vector<StepOperation> laidOut;    // Loop, ForBody, WhileBody: `steps` laid out in a line
  // Loop, ForBody, WhileBody: its turns compiled (compiled_turns.h), once they have run; a
  // cache, made and refused while the plan is in use.
  mutable std::shared_ptr<const CompiledTurns> turns;
  mutable bool turnsRefused = false;     // loop bodies: their turns cannot be compiled, or handed one back
  std::vector<Plan*> otherSteps;         // IfBlock: the ELSE branch
  std::vector<SwitchArm> arms;           // SwitchBlock: its arms
  std::vector<WrittenValue> written;     // Output: its arguments in order
  VariableUse file;                      // Output, Input: the TEXT variable; no name for the console
  bool lineEnd = false;                  // Output: WRITELN; Input: READLN
  std::vector<std::uint16_t> literalOrder;  // SwitchBlock: its leading arms with literal labels, by value
  // SwitchBlock of a string selector: those arms by a hash of their label, each distinct
  // label once with the first arm that has it (the arm's index + 1; 0 for a free place).
  std::vector<std::uint16_t> labelTable;
  bool hasElse = false;                  // IfBlock: an ELSE ends the first branch
  Position start;                        // loop bodies: where the loop's iterations start
  Position bodyStart;                    // WhileBody: where its body begins, behind the condition
  Plan* nextBody = nullptr;              // RoutineBody: another plan of the same body
  Plan* declaration = nullptr;           // RoutineBody: the declaration that follows its steps
  std::vector<DeclaredLocal> declared;    // Declaration: its names, in order
  Plan* rest = nullptr;                  // Declaration: plans of the body behind it, by nextBody
  bool restRefused = false;              // Declaration: the body behind it cannot be planned
  LoopWords loop;                        // Loop: its head and end words; bodyStart is its body's
  std::vector<const Plan*> frameChecks;  // blocks: their steps that depend on the current frame
  PlanKind valueKind{};                  // statements: the reader of their value; SwitchBlock: of its selector
  bool hasValue = false;                 // Return, Result: a value is read
  bool hasCalls = false;                 // it calls routines of the command file (or reads an arm)
  bool beginsLoops = false;              // blocks: a step is a whole loop
  bool checksFrame = false;              // Return, Result, Call: it depends on the current frame
  int activeRuns = 0;                    // runs of it in progress (a routine it calls may run it)
  VariableUse target;                    // Assignment: the variable assigned to; Input: read into
  ValueType targetType{};                // Assignment: its type; Return, Result, RoutineBody: the result type
  Symbol* resultOf = nullptr;            // Result: the FUNCTION whose result is assigned; Call: the routine
  ReportPosition valueEnd;               // Assignment: where a CHAR of another length is reported
  TokenCode firstCode{};                 // statements: what their first token was read as
  Position end;                          // the reading position behind the expression
  const Token* last = nullptr;           // the expression's last token
  TokenCode lastCode{};                  // what it was read as
};

// Where a skip (skipTokens) that began at a token ended: skipping reads tokens only
// for their kinds, and the kind of a token is that of its text (the words it stops at are
// reserved words), so a skip from the same token with the same sets ends at the same
// place, however often it is made. A skip that met a token the lexer reports is never
// kept: it ended the program.
struct KnownSkip {
  TokenSet stop;                 // the skip's stop set
  TokenSet openers;              // its openers
  TokenSet closers;              // its closers
  Position end;                  // the reading position where it ended
  const Token* last = nullptr;   // the last token it read
  TokenCode code{};              // the code it ended with (a stop word, a closer, EndOfFile)
  KnownSkip* next = nullptr;     // another skip from the same token
};

// Whether every word of a plan names what it named when the plan was made, with
// `level` the current scope level.
// Whether a word of this reserved code (UnknownIdentifier for any other word) may begin
// a statement that has a plan (ENDFOR, WEND: that of the body of its loop).
constexpr bool beginsPlannedStatement(TokenCode reservedCode) {
  return reservedCode == TokenCode::UnknownIdentifier || reservedCode == TokenCode::If ||
         reservedCode == TokenCode::Return || reservedCode == TokenCode::EndFor ||
         reservedCode == TokenCode::WhileEnd || reservedCode == TokenCode::Switch ||
         reservedCode == TokenCode::Write || reservedCode == TokenCode::WriteLn ||
         reservedCode == TokenCode::Read || reservedCode == TokenCode::ReadLn;
}

inline bool wordsHold(const Plan& plan, std::int16_t level) {
  for (const PlanWord& word : plan.words) {
    const Variable* local = word.variable.name->innermost;
    const bool isLocal = local != nullptr && local->level == level;
    if (word.variable.local) {
      if (!isLocal || local->type != word.type) return false;
    } else {
      const Variable* global = word.variable.name->global;
      if (isLocal || global == nullptr || global->type != word.type) return false;
    }
  }
  return true;
}

// The plans of an interpreter, and the rules to make, check and run them.
class PlanBook {
 public:
  // `scopeLevel` and `frame` are the interpreter's current scope level and innermost
  // activation, which plans are checked against.
  PlanBook(const std::int16_t& scopeLevel, CallFrame* const& frame) : scopeLevel_(scopeLevel), frame_(frame) {}

  // Reading alone makes and uses no plan and keeps no skip.
  void setEngineMode(EngineMode mode) { readingOnly_ = mode == EngineMode::ReadingOnly; }
  bool readsOnly() const { return readingOnly_; }

  // The plan of `kind` that begins at the next token, made now when there is none for
  // the current meaning of its words; null when the reader must read the tokens.
  Plan* find(Interpreter& interpreter, PlanKind kind);
  // The plan of `kind` that find gives at `at` when one is kept there; none is made.
  Plan* kept(Interpreter& interpreter, PlanKind kind, const Position& at) const {
    if (readingOnly_ || at.run == nullptr || at.index >= at.run->count) return nullptr;
    for (Plan* plan = at.run->tokens[at.index].plan; plan != nullptr; plan = plan->next) {
      if (plan->kind == kind && holds(interpreter, *plan)) return plan;
    }
    return nullptr;
  }
  // The plan of the statement that begins with `first`, the next token (an assignment,
  // an IF, a RETURN, a call), made now when there is none for the current meaning of
  // its words; null otherwise.
  Plan* findStatement(Interpreter& interpreter, const Token& first) {
    if (readingOnly_) return nullptr;
    for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
      if (plan->kind >= PlanKind::Assignment && holds(interpreter, *plan)) return plan;
    }
    return makeStatement(interpreter, first);
  }
  // Whether every word of the plan names what it named when it was made (and a plan of
  // a FUNCTION's result or a call fits the current frame).
  bool holds(Interpreter& interpreter, const Plan& plan) const {
    if (plan.checksFrame) {
      const bool fits = plan.kind <= PlanKind::Call ? frameFits(plan, frame_) : blockFrameHolds(interpreter, plan);
      if (!fits) return false;
    }
    return wordsHold(plan, scopeLevel_);
  }
  // Whether a statement's plan fits the current activation: a value of a FUNCTION's
  // result is of its result type, a result assignment names it, and a call of the
  // routine running now is left to the reader (which looks at the next token for := ,
  // and calls the routine a word there names).
  static bool frameFits(const Plan& plan, const CallFrame* frame) {
    switch (plan.kind) {
      case PlanKind::Return: return frame != nullptr && frame->resultType == plan.targetType;
      case PlanKind::Result:
        return frame != nullptr && frame->resultType == plan.targetType && frame->routine == plan.resultOf;
      default: return frame == nullptr || frame->routine != plan.resultOf;
    }
  }
  // Runs a block (IfBlock, ForBody, WhileBody, SwitchBlock); gives the code of the
  // statement's first token.
  static TokenCode runBlock(Interpreter& interpreter, Plan& plan);
  // Runs a SwitchBlock (plan_switch.cpp); false when a step has left the routine or the
  // plan (the SWITCH has then gone on as reading goes on).
  static bool runSwitch(Interpreter& interpreter, Plan& block);
  // Runs the steps of a branch or an arm in order, each counted as its statement list
  // counts it; false when one has left the routine or the plan.
  static bool runBranch(Interpreter& interpreter, const Plan& block, const std::vector<Plan*>& steps);
  // The plan of a routine's body that begins at `body` (its frame made and its
  // arguments bound), made now when there is none for the current meaning of its
  // words; null when the body must be run as a statement list. `resultType` is the
  // result type of the new frame.
  Plan* findBody(Interpreter& interpreter, Symbol& routine, const Position& body, ValueType resultType) {
    if (readingOnly_) return nullptr;
    int plans = 0;
    for (Plan* plan = routine.bodyPlans; plan != nullptr; plan = plan->nextBody, ++plans) {
      if (plan->targetType == resultType && holds(interpreter, *plan)) return plan;
    }
    if (routine.bodyRefused || plans >= 4) return nullptr;
    return makeBody(interpreter, routine.bodyPlans, routine.bodyRefused, body, &routine);
  }
  // Runs a routine's body; afterwards the routine has ended, or the statement list of its
  // body has gone on from where a step left it.
  static void runBody(Interpreter& interpreter, Plan& body);
  // Runs the declaration that follows the steps of a body, then the rest of the body
  // (plan_declarations.cpp).
  static void runDeclaration(Interpreter& interpreter, Plan& body);
  // Runs a declaration's plan as a statement of a list, the lexer before its first word.
  static void runDeclarationStatement(Interpreter& interpreter, const Plan& declaration);
  // Runs a Loop plan (plan_loops.cpp); false when it has left the plan, the lexer where
  // reading would stand.
  static bool runLoop(Interpreter& interpreter, const Plan& loop);
  // Runs the turns of a Loop plan whose head has run and whose loop goes on where its
  // body begins (plan_runs.cpp); false when a turn has left the plan.
  static bool runTurns(Interpreter& interpreter, const Plan& loop);
  // Lays out the steps of a loop's body (Loop, ForBody, WhileBody) in `laidOut`, once
  // they are made.
  static void layOutSteps(Plan& body);
  // Runs a statement's plan (Assignment, Return, Result, Call, Output, Input); gives the code of the
  // statement's first token.
  static TokenCode runStatement(Interpreter& interpreter, Plan& plan);
  // Runs an Output or Input plan (plan_console.cpp); the lexer is left as it is.
  static void runTransfer(Interpreter& interpreter, Plan& plan);
  // Runs the plan of an IF's head; gives its condition.
  static bool runIfHead(Interpreter& interpreter, Plan& plan);
  // Runs a plan; afterwards the reading position is behind the expression. A string is
  // given as a view that holds until the next plan runs or a variable changes.
  static Real runNumber(Interpreter& interpreter, Plan& plan);
  static std::string_view runText(Interpreter& interpreter, Plan& plan);
  static bool runCondition(Interpreter& interpreter, Plan& plan);
  static std::uint64_t runPointer(Interpreter& interpreter, Plan& plan);
  // Keeps where a skip that began at `first` ended.
  void keepSkip(const Token& first, const KnownSkip& skip);
  // Forgets every plan (the command file is loaded anew).
  void clear();

 private:
  friend class BlockMaker;
  friend class LoopMaker;
  friend class SwitchMaker;
  friend class TransferMaker;
  Plan* makeStatement(Interpreter& interpreter, const Token& first);
  // The plan of the statement that begins with `first`, read from `at` on.
  Plan* statementAt(Interpreter& interpreter, const Token& first, const Position& at, bool blocks);
  Plan* block(Interpreter& interpreter, const Token& first, PlanKind kind, const Position& at);
  // Makes an Output or Input plan of the statement read from `at` on (plan_console.cpp).
  void makeTransfer(Interpreter& interpreter, Plan& plan, const Position& at);
  // Makes a SwitchBlock of the SWITCH read from `at` on (plan_switch.cpp).
  void makeSwitch(Interpreter& interpreter, Plan& block, const Position& at);
  // What that maker shares with the other blocks (plan_blocks.cpp): the steps of an arm
  // from `at` on, up to the token that begins none (given, with `after` the position
  // before it); the words of a part of the block taken into it; the block's end behind
  // `last`, read from `before`.
  ReadToken blockSteps(Interpreter& interpreter, Plan& block, const Position& at, std::vector<Plan*>& steps,
                       Position& after);
  void takeInto(Interpreter& interpreter, Plan& block, const Plan& part);
  void finishBlock(Interpreter& interpreter, Plan& block, const ReadToken& last, const Position& before);
  bool blockFrameHolds(Interpreter& interpreter, const Plan& block) const;
  // A new plan of a routine's body from `body` on, kept in the list `plans` (linked by
  // nextBody); null when the body cannot be planned, and `refused` when it never can.
  // `routine` is the routine whose whole body it is (its parameters' words need no check
  // at entry), null for the rest of a body behind a declaration.
  Plan* makeBody(Interpreter& interpreter, Plan*& plans, bool& refused, const Position& body,
                 Symbol* routine = nullptr);
  // The plan of a declaration line that begins with `first` at `at`; null when it has none.
  Plan* declaration(Interpreter& interpreter, const Token& first, const Position& at);
  // The plan of the body behind a declaration, for the current meaning of its words.
  Plan* findRest(Interpreter& interpreter, Plan& declaration);
  // The plan of the loop whose head word `first` is read from `at`, found or made now;
  // null when it has none (plan_loops.cpp).
  // `passing` tells whether a later attempt may succeed.
  Plan* loopAt(Interpreter& interpreter, const Token& first, const Position& at, bool* passing = nullptr);
  // Reads the steps of `block` from `at` on (plan_blocks.cpp); gives the token they end
  // at and `after`, the position before it.
  ReadToken blockSteps(Interpreter& interpreter, Plan& block, const Position& at, Position& after);
  // Makes a plan of `kind` beginning at `first` (the next token), unless that was found
  // impossible there before.
  Plan* make(Interpreter& interpreter, const Token& first, PlanKind kind, const Position& at);

  const std::int16_t& scopeLevel_;            // the interpreter's scope level
  CallFrame* const& frame_;                   // the interpreter's innermost activation
  std::vector<std::unique_ptr<Plan>> plans_;  // every plan made
  std::deque<KnownSkip> skips_;               // every skip kept
  bool readingOnly_ = false;                  // the engine runs by reading alone
};

}  // namespace tarnwell
