// Running plans: each node computes what the reader computes there, in the reader's
// order, with the operations of expression_values.h and the store rule for arguments.

#include <string>

#include "engine/expression_values.h"
#include "engine/interpreter.h"
#include "engine/plans.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// Whether a use is local or global was fixed when the plan was made, but the variable itself is
// looked up through its name at each use. The same plan therefore works on whatever innermost
// variable the name has at that moment.
Variable& variableOf(const VariableUse& use) { return use.local ? *use.name->innermost : *use.name->global; }

// The character of a STRING at a 1-based index: byte 0 is the length, and nothing
// outside the characters held is ever read.
char characterAt(const StringValue& text, Real index) {
  // The index is cut to a whole number, so 2.9 reads character 2. For a string holding abc, index
  // 0 gives the length 3 as a character, 3 gives c, and 4 gives a zero character without any
  // report.
  const auto position = static_cast<std::uint16_t>(truncateToInt32(index));
  if (position == 0) return static_cast<char>(text.length);
  return position <= text.length ? text.text[position - 1] : '\0';
}

// One run of a plan.
class PlanRun {
 public:
  PlanRun(Interpreter& interpreter, Plan& plan) : interpreter_(interpreter), plan_(plan) {}

  // Works down the tree by index: a node's operands are computed by calling back into this method,
  // and calls leave through the default branch.
  Real number(std::uint16_t index) {
    const PlanNode& node = plan_.nodes[index];
    switch (node.kind) {
      case NodeKind::Number: return node.number;
      case NodeKind::RealVariable: return variableOf(node.variable).small.real;
      case NodeKind::NumberVariable: {
        const Variable& variable = variableOf(node.variable);
        return readNumber(variable.type, variable.storage);
      }
      case NodeKind::Negate: return -number(node.first);
      case NodeKind::Add: {
        // Both operands go into locals first because C++ leaves open which side of an operator
        // runs first, and a function called on the left must run before one on the right.
        const Real left = number(node.first);
        const Real right = number(node.second);
        // Just the operation itself runs inside checked. The operands were computed outside it, so
        // in a + b / c a failed division is reported at the division's place and not at the
        // addition's.
        return checked(node, [&] { return left + right; });
      }
      case NodeKind::Subtract: {
        const Real left = number(node.first);
        const Real right = number(node.second);
        return checked(node, [&] { return left - right; });
      }
      case NodeKind::Multiply: {
        const Real left = number(node.first);
        const Real right = number(node.second);
        return checked(node, [&] { return left * right; });
      }
      case NodeKind::Divide: {
        const Real left = number(node.first);
        const Real right = number(node.second);
        return checked(node, [&] { return left / right; });
      }
      case NodeKind::Remainder: {
        const Real left = number(node.first);
        const Real right = number(node.second);
        return checked(node, [&] { return remainderOf(left, right); });
      }
      case NodeKind::Power: {
        const Real base = number(node.first);
        const Real exponent = number(node.second);
        try {
          return powerOf(base, exponent);
        } catch (const RealError& error) {
          interpreter_.reportErrorAt(node.report.line, node.report.column, error.what());
        }
      }
      // A kind not listed above is treated as a native call, and its number is taken from the
      // result slot that belongs to the node's type.
      default: return numberInSlot(call(node), node.type);
    }
  }

  // A string: a view into a literal, a variable or a buffer of the plan.
  std::string_view text(std::uint16_t index) {
    const PlanNode& node = plan_.nodes[index];
    switch (node.kind) {
      case NodeKind::Text: return node.text;
      case NodeKind::TextVariable: {
        const Variable& variable = variableOf(node.variable);
        switch (variable.type) {
          // The views of variables point into the variable's own storage, so they hold as long as
          // that variable is not changed.
          case ValueType::String: return static_cast<const StringValue*>(variable.storage)->view();
          case ValueType::PChar: return *static_cast<const std::string*>(variable.storage);
          // A single character carries no length, so its one byte is shown as a string of length
          // 1.
          default: return {static_cast<const char*>(variable.storage), 1};
        }
      }
      case NodeKind::TextCharacter: {
        const Real position = number(node.first);
        const auto& text = *static_cast<const StringValue*>(variableOf(node.variable).storage);
        std::string& buffer = plan_.buffers[node.buffer];
        // Assigning by count keeps a zero character as a string of length 1, which building from a
        // C string would turn into an empty one.
        buffer.assign(1, characterAt(text, position));
        return buffer;
      }
      case NodeKind::Concatenation: {
        // Every node builds in a buffer of its own, so the parts never overlap the result.
        std::string& joined = plan_.buffers[node.buffer];
        // The buffer still holds the text of the previous run, which the appending below would
        // otherwise extend.
        joined.clear();
        // Here first is a place in the plan's links and second a count, not two nodes: first 4 and
        // second 3 join the nodes named by links 4, 5 and 6.
        for (std::uint16_t part = 0; part < node.second; ++part) joined.append(text(plan_.links[node.first + part]));
        return joined;
      }
      default: {
        // The result slots are shared by all native calls of the interpreter, so the text is
        // copied into this node's own buffer before another call, such as the next part of a
        // concatenation, can overwrite it.
        const ResultSlots& results = call(node);
        std::string& buffer = plan_.buffers[node.buffer];
        if (node.type == ValueType::String) {
          buffer.assign(results.string.view());
        } else {
          buffer.assign(1, static_cast<char>(results.character));
        }
        return buffer;
      }
    }
  }

  bool truth(std::uint16_t index) {
    const PlanNode& node = plan_.nodes[index];
    switch (node.kind) {
      case NodeKind::Truth: return node.truth;
      case NodeKind::BooleanVariable: return *static_cast<const std::uint8_t*>(variableOf(node.variable).storage) != 0;
      case NodeKind::CompareNumbers: {
        // The left number is held in a local because the order in which function arguments are
        // computed is open in C++.
        const Real left = number(node.first);
        return compareValues(left, node.operation, number(node.second));
      }
      case NodeKind::CompareTexts: {
        // The left string stays valid while the right one is computed: the two use
        // different buffers, and no native function changes a string variable.
        const std::string_view left = text(node.first);
        return compareValues(left, node.operation, text(node.second));
      }
      case NodeKind::ComparePointers: {
        const std::uint64_t left = pointer(node.first);
        return compareValues(left, node.operation, pointer(node.second));
      }
      case NodeKind::Not: return !truth(node.first);
      case NodeKind::And: {
        const bool left = truth(node.first);
        // The right side is written first so that it runs even when the left is already false.
        // Turned round, && would skip it, and a function called there would not run.
        return truth(node.second) && left;
      }
      case NodeKind::Or: {
        const bool left = truth(node.first);
        // As with And, the right side is computed even when the left is already true.
        return truth(node.second) || left;
      }
      case NodeKind::Xor: {
        const bool left = truth(node.first);
        return truth(node.second) != left;
      }
      case NodeKind::SameTruth: {
        const bool left = truth(node.first);
        const bool right = truth(node.second);
        return node.operation == TokenCode::Equal ? left == right : left != right;
      }
      default: return call(node).boolean != 0;
    }
  }

  std::uint64_t pointer(std::uint16_t index) {
    const PlanNode& node = plan_.nodes[index];
    switch (node.kind) {
      case NodeKind::Nil: return 0;
      case NodeKind::PointerVariable: return *static_cast<const std::uint64_t*>(variableOf(node.variable).storage);
      default: return call(node).pointer;
    }
  }

 private:
  // An operation of a node, whose failure is reported where the node's report lies.
  template <class Operation>
  Real checked(const PlanNode& node, Operation operation) {
    // Nothing is returned behind the catch, so this relies on reportErrorAt not coming back.
    try {
      return operation();
    } catch (const RealError& error) {
      interpreter_.reportErrorAt(node.report.line, node.report.column, error.what());
    }
  }

  // Computes the arguments of a native call in order, each stored by the store rule,
  // and calls the function; its failure is reported behind its last argument.
  const ResultSlots& call(const PlanNode& node) {
    // Each call node has argument storage of its own, so in f(1, g(2)) storing the 2 for g leaves
    // the 1 already stored for f untouched.
    ArgumentEntries& entries = plan_.entries[node.call];
    std::array<ArgumentValue, 3>& values = plan_.values[node.call];
    for (std::uint16_t index = 0; index < node.second; ++index) {
      const PlanArgument& argument = plan_.arguments[node.first + index];
      // An argument by reference hands over the variable's own storage, so what the function
      // writes there lands in the variable. Any other argument is a value kept in the plan.
      entries[index] = argument.byReference ? variableOf(argument.variable).storage : store(argument, values[index]);
    }
    ResultSlots& results = interpreter_.callArea().results;
    NativeCall nativeCall(entries, results);
    try {
      node.entry->call(nativeCall);
    } catch (const RealError& error) {
      interpreter_.reportErrorAt(node.report.line, node.report.column, error.what());
    }
    // A function can fail in two ways, by throwing or by marking the call as failed, and both are
    // reported at the same place.
    if (!nativeCall.succeeded()) interpreter_.reportErrorAt(node.report.line, node.report.column, "Function Execution Failed");
    return results;
  }

  // Gives the address of the member just written. That address stays good for the call because the
  // values belong to the plan and not to this method.
  void* store(const PlanArgument& argument, ArgumentValue& value) {
    switch (argument.type) {
      case ValueType::String:
        value.string.assign(text(argument.node));
        return &value.string;
      case ValueType::Char: {
        const std::string_view character = text(argument.node);
        // Exactly one character is accepted, so both an empty string and ab are reported, at the
        // place kept for this argument.
        if (character.size() != 1) {
          interpreter_.reportErrorAt(argument.charReport.line, argument.charReport.column, "Char value expected");
        }
        value.byte = static_cast<std::uint8_t>(character[0]);
        return &value.byte;
      }
      case ValueType::Boolean:
        value.byte = truth(argument.node) ? 1 : 0;
        return &value.byte;
      case ValueType::Pointer:
        value.pointer = pointer(argument.node);
        return &value.pointer;
      case ValueType::Real:
        value.real = number(argument.node);
        return &value.real;
      case ValueType::Integer: storeNumber(argument.type, &value.integer, number(argument.node)); return &value.integer;
      case ValueType::Word: storeNumber(argument.type, &value.word, number(argument.node)); return &value.word;
      case ValueType::Byte: storeNumber(argument.type, &value.byte, number(argument.node)); return &value.byte;
      default: storeNumber(ValueType::LongInt, &value.longint, number(argument.node)); return &value.longint;
    }
  }

  Interpreter& interpreter_;  // whose variables and results are used
  Plan& plan_;                // the plan
};

// Operands are added to the plan before the node that uses them, so the last node is the root:
// with 5 nodes it is node 4. The plan must have at least one node.
std::uint16_t rootOf(const Plan& plan) { return static_cast<std::uint16_t>(plan.nodes.size() - 1); }

}  // namespace

Real PlanBook::runNumber(Interpreter& interpreter, Plan& plan) {
  const Real value = PlanRun(interpreter, plan).number(rootOf(plan));
  interpreter.finishPlan(plan);
  return value;
}

std::string_view PlanBook::runText(Interpreter& interpreter, Plan& plan) {
  // The view may point into a buffer of the plan or into a variable, so the caller has to use or
  // copy it before the plan runs again or the variable changes.
  const std::string_view value = PlanRun(interpreter, plan).text(rootOf(plan));
  interpreter.finishPlan(plan);
  return value;
}

bool PlanBook::runCondition(Interpreter& interpreter, Plan& plan) {
  const bool value = PlanRun(interpreter, plan).truth(rootOf(plan));
  interpreter.finishPlan(plan);
  return value;
}

TokenCode PlanBook::runAssignment(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const Variable& target = variableOf(plan.target);
  const std::uint16_t value = rootOf(plan);
  switch (plan.targetType) {
    case ValueType::String: static_cast<StringValue*>(target.storage)->assign(run.text(value)); break;
    case ValueType::PChar: static_cast<std::string*>(target.storage)->assign(run.text(value)); break;
    case ValueType::Char: {
      const std::string_view text = run.text(value);
      // The length is tested before the store, so a string of another length is reported without
      // the target being touched.
      if (text.size() != 1) interpreter.reportErrorAt(plan.valueEnd.line, plan.valueEnd.column, "Char Value Expected");
      *static_cast<std::uint8_t*>(target.storage) = static_cast<std::uint8_t>(text[0]);
      break;
    }
    case ValueType::Boolean: *static_cast<std::uint8_t*>(target.storage) = run.truth(value) ? 1 : 0; break;
    case ValueType::Pointer: *static_cast<std::uint64_t*>(target.storage) = run.pointer(value); break;
    // The remaining target types are numeric, and storeNumber is told the type the plan was made
    // for.
    default: storeNumber(plan.targetType, target.storage, run.number(value)); break;
  }
  interpreter.finishPlan(plan);
  return plan.firstCode;
}

bool PlanBook::runIfHead(Interpreter& interpreter, Plan& plan) {
  // THEN and BEGIN add no nodes when the plan is made, so the root of an IF head is its condition.
  const bool value = PlanRun(interpreter, plan).truth(rootOf(plan));
  interpreter.finishPlan(plan);
  return value;
}

std::uint64_t PlanBook::runPointer(Interpreter& interpreter, Plan& plan) {
  const std::uint64_t value = PlanRun(interpreter, plan).pointer(rootOf(plan));
  interpreter.finishPlan(plan);
  return value;
}

}  // namespace tarnwell
