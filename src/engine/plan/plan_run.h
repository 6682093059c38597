#pragma once

// Running plans: each node computes what the reader computes there, in the reader's
// order, with the operations of expression_values.h and the store rule for arguments.
//
// A routine of the command file that a plan calls runs its body as always. It returns
// behind the call through the position it was given, except when its body runs to the
// end of the file without its end word: then the reader would go on reading from the end
// of the file, where every token is EndOfFile. The run then leaves the plan ("off the
// plan"): from there on each node does what its reader does next with the lexer as it
// is: a level that would look for another operator finds none and gives its value, one
// that needs a closing token reads it and reports its absence, and nothing that was not
// computed yet is computed any more.
//
// PlanRun is used by plan_runs.cpp and plan_switch.cpp; it stands in a header of its own
// so that no file grows too long to read, and keeps internal linkage (an unnamed
// namespace), so that the compiler treats its functions as each file's own.

#include <memory>
#include <string>

#include "engine/read/call_arguments.h"
#include "engine/read/expression_values.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/plan/plans.h"
#include "engine/plan/whole_numbers.h"
#include "values/storage.h"

namespace tarnwell {
namespace {

Variable& variableOf(const VariableUse& use) { return use.local ? *use.name->innermost : *use.name->global; }
// A variable of a small type (numbers, CHAR, BOOLEAN, POINTER) keeps its value in
// `small`, where its storage points (command-file routines take no parameters by
// reference): reading it there spares the load of the pointer on every read.
static_assert(sizeof(Variable::SmallValue) == sizeof(std::uint64_t));

// The character of a STRING at a 1-based index: byte 0 is the length, and nothing
// outside the characters held is ever read.
char characterAt(const StringValue& text, Real index) {
  const auto position = static_cast<std::uint16_t>(truncateToInt32(index));
  if (position == 0) return static_cast<char>(text.length);
  return position <= text.length ? text.text[position - 1] : '\0';
}

// One run of a plan.
class PlanRun {
 public:
  PlanRun(Interpreter& interpreter, Plan& plan)
      : interpreter_(interpreter), plan_(plan), nodes_(plan.nodes.data()), scratch_(&plan.scratch) {
    // A routine this plan calls may run the same plan: that run builds in room of its own.
    if (plan_.hasCalls) enterCallingRun();
  }
  ~PlanRun() {
    if (plan_.hasCalls) --plan_.activeRuns;
  }
  PlanRun(const PlanRun&) = delete;
  PlanRun& operator=(const PlanRun&) = delete;

  // Whether the run has left the plan (see above).
  bool offPlan() const { return offPlan_; }

  Real number(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Number: return node.number;
      case NodeKind::RealVariable: return variableOf(node.variable).small.real;
      case NodeKind::NumberVariable: return readNumber(node.type, &variableOf(node.variable).small);
      case NodeKind::Negate: return -number(node.first);
      case NodeKind::Add: return arithmetic(node, [](Real a, Real b) { return a + b; });
      case NodeKind::Subtract: return arithmetic(node, [](Real a, Real b) { return a - b; });
      case NodeKind::Multiply: return arithmetic(node, [](Real a, Real b) { return a * b; });
      case NodeKind::RoutineCall: return numberInSlot(callRoutine(node), node.type);
      case NodeKind::NativeCall: return numberInSlot(callNative(node), node.type);
      default: return otherNumber(index);
    }
  }

  // The rarer numeric nodes, apart so that the common ones stay quick.
  [[gnu::noinline]] Real otherNumber(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Divide: return wholeOrReal(index, [](Real a, Real b) { return a / b; });
      case NodeKind::Remainder: return wholeOrReal(index, remainderOf);
      case NodeKind::Power: return arithmetic(node, powerOf);
      case NodeKind::Parenthesis: {
        const Real value = number(node.first);
        if (offPlan_ && interpreter_.nextToken() != TokenCode::RightParen) {
          interpreter_.reportError(message::expectingClosingParenthesis);
        }
        return value;
      }
      default: return numberInSlot(callNative(node), node.type);
    }
  }

  // A string: a view into a literal, a variable or the run's room.
  std::string_view text(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Text: return node.text;
      case NodeKind::TextVariable: {
        const Variable& variable = variableOf(node.variable);
        switch (variable.type) {
          case ValueType::String: return static_cast<const StringValue*>(variable.storage)->view();
          case ValueType::PChar: return *static_cast<const std::string*>(variable.storage);
          default: return {static_cast<const char*>(variable.storage), 1};
        }
      }
      case NodeKind::TextCharacter: {
        const Real position = number(node.first);
        if (offPlan_) interpreter_.expectToken(TokenCode::RightBracket, "]");
        const auto& text = *static_cast<const StringValue*>(variableOf(node.variable).storage);
        // A character the string holds is shown where it stands, as a variable is,
        // unless a routine this plan calls could change the string while the view is
        // in use; the length (at 0) and the characters beyond it are built.
        const auto index = static_cast<std::uint16_t>(truncateToInt32(position));
        if (index != 0 && index <= text.length && !plan_.hasCalls) return {text.text + index - 1, 1};
        return builtCharacter(node, text, position);
      }
      default: return otherText(node);
    }
  }

  // The rarer strings, apart so that the common ones stay quick.
  [[gnu::noinline]] std::string_view builtCharacter(const PlanNode& node, const StringValue& text, Real position) {
    std::string& buffer = scratch_->buffers[node.buffer];
    buffer.assign(1, characterAt(text, position));
    return buffer;
  }
  [[gnu::noinline]] std::string_view otherText(const PlanNode& node) {
    if (node.kind == NodeKind::Concatenation) {
      // Every node builds in a buffer of its own, so the parts never overlap the result.
      std::string& joined = scratch_->buffers[node.buffer];
      joined.clear();
      for (std::uint16_t part = 0; part < node.second && !offPlan_; ++part) {
        joined.append(textNow(plan_.links[node.first + part]));
      }
      return joined;
    }
    ResultSlots& results = node.kind == NodeKind::RoutineCall ? callRoutine(node) : callNative(node);
    std::string& buffer = scratch_->buffers[node.buffer];
    switch (node.type) {
      case ValueType::String: buffer.assign(results.string.view()); break;
      case ValueType::PChar: buffer = std::move(results.pchar); break;
      default: buffer.assign(1, static_cast<char>(results.character)); break;
    }
    return buffer;
  }

  // A condition: a comparison of two whole nodes, the most common one, computed where it
  // is asked for; any other condition, or one not exact as whole numbers, by truth().
  [[gnu::always_inline]] bool condition(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    if (node.kind == NodeKind::CompareWholes && !offPlan_) {
      const std::int64_t left = wholeHere(node.first);
      const std::int64_t right = wholeOperand(node.second);
      if (left != notWhole && right != notWhole) return compareValues(left, node.operation, right);
    }
    return truth(index);
  }

  bool truth(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Truth: return node.truth;
      case NodeKind::BooleanVariable: return variableOf(node.variable).small.byte != 0;
      case NodeKind::CompareNumbers: {
        const Real left = operand(node.first);
        const TokenCode operation = comparisonOperator(node, message::operatorExpected);
        return compareValues(left, operation, operand(node.second));
      }
      case NodeKind::CompareWholes: {
        const std::int64_t left = wholeHere(node.first);
        const std::int64_t right = wholeOperand(node.second);
        if (left != notWhole && right != notWhole && !offPlan_) return compareValues(left, node.operation, right);
        // A side that is not exact as a whole number is computed as REAL, from now on.
        nodes_[index].kind = NodeKind::CompareNumbers;
        return truth(index);
      }
      case NodeKind::CompareCharacter:
        // A CHAR variable and a literal of one character compare as their bytes.
        if (!offPlan_) {
          const auto character = variableOf(nodes_[node.first].variable).small.byte;
          return compareValues(character, node.operation, static_cast<std::uint8_t>(nodes_[node.second].text[0]));
        }
        [[fallthrough]];
      case NodeKind::CompareTexts: {
        // The left string stays valid while the right one is computed: the two use
        // different buffers, and no native function changes a string variable.
        // A literal or a variable on the right calls nothing that could write the left
        // one's result slot.
        const NodeKind rightKind = nodes_[node.second].kind;
        const bool rightCallsNothing = rightKind == NodeKind::Text || rightKind == NodeKind::TextVariable;
        const std::string_view left = rightCallsNothing ? textNow(node.first) : text(node.first);
        const TokenCode operation = comparisonOperator(node, message::operatorExpected);
        const std::string_view right = textNow(node.second);
        // Characters, the common case, compare as the unsigned bytes they are.
        if (left.size() == 1 && right.size() == 1) {
          return compareValues(static_cast<unsigned char>(left[0]), operation, static_cast<unsigned char>(right[0]));
        }
        return compareValues(left, operation, right);
      }
      case NodeKind::Not: return !truth(node.first);
      case NodeKind::And: return logic(node, [](bool a, bool b) { return b && a; });
      case NodeKind::Or: return logic(node, [](bool a, bool b) { return b || a; });
      default: return otherTruth(node);
    }
  }

  // A string that is used before anything else is computed: a function's STRING result
  // is read in its slot, which no other call writes before then.
  std::string_view textNow(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    if (node.type != ValueType::String) return text(index);
    if (node.kind == NodeKind::NativeCall) return callNative(node).string.view();
    if (node.kind == NodeKind::RoutineCall) return routineText(node);
    return text(index);
  }
  // Apart, so that the store of a routine's arguments does not hold the call machinery
  // once more.
  [[gnu::noinline]] std::string_view routineText(const PlanNode& node) { return callRoutine(node).string.view(); }

  // A STRING stored: a function's STRING result goes straight from its slot.
  void storeString(StringValue& target, std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    if (node.kind == NodeKind::NativeCall && node.type == ValueType::String) {
      target.assign(callNative(node).string.view());
      return;
    }
    if (node.kind == NodeKind::RoutineCall && node.type == ValueType::String) {
      target.assign(routineText(node));
      return;
    }
    target.assign(text(index));
  }

  // The rarer conditions, apart so that the common ones stay quick.
  [[gnu::noinline]] bool otherTruth(const PlanNode& node) {
    switch (node.kind) {
      case NodeKind::ComparePointers: {
        const std::uint64_t left = pointer(node.first);
        const TokenCode operation = comparisonOperator(node, message::pointerOperatorExpected);
        return compareValues(left, operation, pointer(node.second));
      }
      case NodeKind::Xor: return logic(node, [](bool a, bool b) { return b != a; });
      case NodeKind::SameTruth:
        return logic(node, [&](bool a, bool b) { return node.operation == TokenCode::Equal ? a == b : a != b; });
      case NodeKind::ConditionGroup: {
        const bool value = truth(node.first);
        if (offPlan_) interpreter_.expectToken(TokenCode::RightParen, ")");
        return value;
      }
      case NodeKind::RoutineCall: return callRoutine(node).boolean != 0;
      default: return callNative(node).boolean != 0;
    }
  }

  std::uint64_t pointer(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Nil: return 0;
      case NodeKind::PointerVariable: return variableOf(node.variable).small.pointer;
      case NodeKind::RoutineCall: return callRoutine(node).pointer;
      default: return callNative(node).pointer;
    }
  }

  // A call as a statement: its result, if any, stays in its slot.
  void call(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    node.kind == NodeKind::RoutineCall ? callRoutine(node) : callNative(node);
  }

  // Stores the value of a node into storage of `type` by the store rule; a CHAR of
  // another length is reported with `wrongCharLength` at `report` (on the plan) or where
  // the lexer is (off it).
  [[gnu::always_inline]] void store(ValueType type, std::uint16_t node, void* storage, const ReportPosition& report,
             std::string_view wrongCharLength) {
    switch (type) {
      case ValueType::String: storeString(*static_cast<StringValue*>(storage), node); break;
      case ValueType::PChar: static_cast<std::string*>(storage)->assign(text(node)); break;
      case ValueType::Char: {
        const std::string_view character = text(node);
        if (character.size() != 1) fail(report, wrongCharLength);
        *static_cast<std::uint8_t*>(storage) = static_cast<std::uint8_t>(character[0]);
        break;
      }
      case ValueType::Boolean: *static_cast<std::uint8_t*>(storage) = truth(node) ? 1 : 0; break;
      case ValueType::Pointer: *static_cast<std::uint64_t*>(storage) = pointer(node); break;
      default:
        if (!storedWhole(type, node, storage)) storeNumber(type, storage, number(node));
        break;
    }
  }
  // Stores a whole node's value into an integer type, when it is exact as a whole number.
  [[gnu::always_inline]] bool storedWhole(ValueType type, std::uint16_t node, void* storage) {
    if (type == ValueType::Real || !nodes_[node].isWhole) return false;
    const std::int64_t value = wholeHere(node);
    if (value == notWhole) {
      nodes_[node].isWhole = false;
      return false;
    }
    storeWhole(type, storage, value);
    return true;
  }

 private:
  void enterCallingRun() {
    if (plan_.activeRuns++ > 0 && !plan_.scratch.empty()) useOwnScratch();
  }
  [[gnu::noinline]] void useOwnScratch() {
    own_ = std::make_unique<PlanScratch>(plan_.scratch.sameShape());
    scratch_ = own_.get();
  }

  // Reports a failure: where the reader would have stood, or where the lexer stands
  // once the run has left the plan.
  [[noreturn]] void fail(const ReportPosition& report, std::string_view message) {
    if (offPlan_) interpreter_.reportError(message);
    interpreter_.reportErrorAt(report.line, report.column, message);
  }

  // The value of an operand: a literal or a variable at once, anything else computed.
  // Always inlined where operands are read (arithmetic, comparisons): a literal or a
  // variable is then read without a call, which the turns of a counting loop depend on;
  // the compiler stops inlining it by itself once the callers have grown.
  [[gnu::always_inline]] Real operand(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Number: return node.number;
      case NodeKind::RealVariable: return variableOf(node.variable).small.real;
      case NodeKind::NumberVariable: return readNumber(node.type, &variableOf(node.variable).small);
      default: return number(index);
    }
  }

  // first op second: off the plan after the first, the level looks for no operator and
  // gives the first.
  template <class Operation>
  Real arithmetic(const PlanNode& node, Operation operation) {
    const Real left = operand(node.first);
    if (offPlan_) return left;
    const Real right = operand(node.second);
    try {
      return operation(left, right);
    } catch (const RealError& error) {
      fail(node.report, error.what());
    }
  }

  // The value of a node made whole (whole_numbers.h), or notWhole where it is not exact
  // as one. Nothing in it can fail or change anything, so it is computed again as REAL
  // then, and the node where that began (an assignment's value, a comparison, an
  // operation computed as REAL) is computed as REAL from then on.
  std::int64_t whole(std::uint16_t index) { return wholeHere(index); }
  // whole() where it is called: for an assignment's value, which spares a call.
  [[gnu::always_inline]] std::int64_t wholeHere(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Number: return static_cast<std::int64_t>(node.number.toDouble());
      case NodeKind::NumberVariable: return readWhole(node.type, &variableOf(node.variable).small);
      case NodeKind::Negate: return wholeNegation(wholeOperand(node.first));
      case NodeKind::Add: return wholeSum(wholeOperand(node.first), wholeOperand(node.second));
      case NodeKind::Subtract: return wholeDifference(wholeOperand(node.first), wholeOperand(node.second));
      case NodeKind::Multiply: return wholeProduct(wholeOperand(node.first), wholeOperand(node.second));
      case NodeKind::Divide: return wholeQuotient(wholeOperand(node.first), wholeOperand(node.second));
      case NodeKind::Remainder: return wholeRemainder(wholeOperand(node.first), wholeOperand(node.second));
      default: return notWhole;
    }
  }

  // The operand of a whole node: a literal or a variable at once, anything else computed.
  // (A literal or a variable is always exact as a whole number.)
  [[gnu::always_inline]] std::int64_t wholeOperand(std::uint16_t index) {
    const PlanNode& node = nodes_[index];
    if (node.kind == NodeKind::NumberVariable) return readWhole(node.type, &variableOf(node.variable).small);
    if (node.kind == NodeKind::Number) return static_cast<std::int64_t>(node.number.toDouble());
    return whole(index);
  }

  // An operation of a whole node as REAL, from its whole value where that is exact; a
  // node that once was not is computed as REAL from then on.
  template <class Operation>
  Real wholeOrReal(std::uint16_t index, Operation operation) {
    PlanNode& node = nodes_[index];
    if (node.isWhole) {
      const std::int64_t value = whole(index);
      if (value != notWhole) return Real::fromInteger(value);
      node.isWhole = false;
    }
    return arithmetic(node, operation);
  }

  template <class Operation>
  bool logic(const PlanNode& node, Operation operation) {
    const bool left = truth(node.first);
    if (offPlan_) return left;
    return operation(left, truth(node.second));
  }

  // The operator of a comparison; off the plan the reader reads it from the lexer.
  TokenCode comparisonOperator(const PlanNode& node, std::string_view message) {
    if (!offPlan_) return node.operation;
    const TokenCode operation = interpreter_.nextToken();
    const bool allowed = node.kind == NodeKind::ComparePointers
                             ? operation == TokenCode::Equal || operation == TokenCode::NotEqual
                             : isComparison(operation);
    if (!allowed) interpreter_.reportError(message);
    return operation;
  }

  // Off the plan behind argument `done` of a call: the reader goes on with the next
  // arguments and the closing parenthesis, from the lexer as it is.
  [[gnu::noinline, gnu::cold]] void readRemainingArguments(Symbol& name, std::size_t done) {
    if (interpreter_.peekToken() == TokenCode::Comma) interpreter_.nextToken();
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(name);
    for (std::size_t index = done; index < parameters.size(); ++index) {
      const RoutineParameter& parameter = parameters[index];
      if (parameter.byReference) {
        interpreter_.readReferenceArgument(parameter.type);
      } else {
        Variable& room = interpreter_.symbols().newVariable(parameter.type);
        struct Release {
          Interpreter& interpreter;
          Variable& variable;
          ~Release() { interpreter.releaseVariable(variable); }
        } release{interpreter_, room};
        interpreter_.readAndStore(parameter.type, room.storage, {message::charValueExpected});
      }
      if (interpreter_.peekToken() == TokenCode::Comma) interpreter_.nextToken();
    }
  }

  // Computes the arguments of a native call in order, each stored by the store rule,
  // and calls the function; its failure is reported behind its last argument.
  ResultSlots& callNative(const PlanNode& node) {
    if (node.kind == NodeKind::SystemCall) return callSystem(node);
    PlannedCallRoom& room = *scratch_->calls[node.call];
    if (!room.givenStored) storeGiven(node, room);
    ArgumentEntries& entries = room.entries;
    for (std::uint16_t index = 0; index < node.second; ++index) {
      const PlanArgument& argument = plan_.arguments[node.first + index];
      if (argument.inPlace) {
        entries[index] = variableOf(argument.variable).storage;
        continue;
      }
      if (argument.given) continue;
      store(argument.type, argument.node, room.values[index].room(), argument.charReport, message::charValueExpected);
      if (offPlan_) {
        readRemainingArguments(*node.routine, index + 1u);
        break;
      }
    }
    ResultSlots& results = interpreter_.callArea().results;
    NativeCall nativeCall(entries, results);
    try {
      node.entry->call(nativeCall);
    } catch (const RealError& error) {
      fail(node.report, error.what());
    }
    if (!nativeCall.succeeded()) fail(node.report, message::functionExecutionFailed);
    if (offPlan_ && node.second != 0) interpreter_.expectToken(TokenCode::RightParen, ")");
    return results;
  }

  // Stores the literal arguments of a native call into their rooms by the store rule,
  // where they stay: storing a literal neither fails nor changes anything.
  [[gnu::noinline, gnu::cold]] void storeGiven(const PlanNode& node, PlannedCallRoom& room) {
    for (std::uint16_t index = 0; index < node.second; ++index) {
      const PlanArgument& argument = plan_.arguments[node.first + index];
      if (!argument.given) continue;
      void* const storage = room.values[index].room();
      const PlanNode& literal = nodes_[argument.node];
      if (argument.type == ValueType::String) {
        static_cast<StringValue*>(storage)->assign(literal.text);
      } else if (!storedWhole(argument.type, argument.node, storage)) {
        storeNumber(argument.type, storage, literal.number);
      }
    }
    room.givenStored = true;
  }

  // A system procedure: its amount or file name computed, then the procedure on its
  // variable; a REAL sum of inc or dec that fails is reported where reading stands then.
  [[gnu::noinline]] ResultSlots& callSystem(const PlanNode& node) {
    ResultSlots& results = interpreter_.callArea().results;
    Real amount = Real::fromInteger(1);
    std::string name;
    if (node.second != 0 && node.procedure == PlannedProcedure::Assign) name.assign(text(node.first));
    if (node.second != 0 && node.procedure != PlannedProcedure::Assign) amount = number(node.first);
    try {
      runPlannedProcedure(interpreter_, node.procedure, variableOf(node.variable), results, amount, name);
    } catch (const RealError& error) {
      fail(node.report, error.what());
    }
    return results;
  }

  // Calls a routine of the command file: its arguments in order, into new variables by
  // the store rule, then its body, which comes back behind the call.
  ResultSlots& callRoutine(const PlanNode& node) {
    if (interpreter_.machineStackExhausted()) fail(node.report, message::callStackOverflow);
    Symbol& name = *node.routine;
    const RoutineRecord& routine = *interpreter_.routineOf(name);
    PendingArguments arguments(interpreter_.symbols());
    for (std::uint16_t index = 0; index < node.second; ++index) {
      const PlanArgument& argument = plan_.arguments[node.first + index];
      void* const storage = arguments.add(argument.type).storage;
      if (!storedWhole(argument.type, argument.node, storage)) {
        store(argument.type, argument.node, storage, argument.charReport, message::charValueExpected);
      }
      if (offPlan_) [[unlikely]] {
        readRestOfCall(name, routine, index + 1u);
        break;
      }
    }
    const std::int16_t level = interpreter_.scopeLevel();
    interpreter_.enterRoutine(name, routine, arguments, node);
    // A body that ran to the end of the file has not come back: its frame is still there.
    if (interpreter_.scopeLevel() != level) offPlan_ = true;
    interpreter_.setCurrentRoutine(name);
    return interpreter_.callArea().results;
  }

  // Off the plan behind argument `done` of a call of a routine of the command file: the
  // reader reads the other arguments and the closing parenthesis.
  [[gnu::noinline, gnu::cold]] void readRestOfCall(Symbol& name, const RoutineRecord& routine, std::size_t done) {
    readRemainingArguments(name, done);
    if (routine.parameterCount > 0) interpreter_.expectToken(TokenCode::RightParen, ")");
  }

  Interpreter& interpreter_;          // whose variables and results are used
  Plan& plan_;                        // the plan
  PlanNode* nodes_;                   // its nodes (a plan's nodes never move once it is made)
  PlanScratch* scratch_;              // the room of this run
  std::unique_ptr<PlanScratch> own_;  // room of its own, while another run is in progress
  bool offPlan_ = false;              // a routine's body ran to the end of the file
};

inline std::uint16_t rootOf(const Plan& plan) { return static_cast<std::uint16_t>(plan.nodes.size() - 1); }

}  // namespace
}  // namespace tarnwell
