// Compiling and running the turns of a loop as one code (compiled_turns.h).

#include "engine/plan/compiled_turns.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/plan/whole_numbers.h"
#include "engine/read/expression_values.h"
#include "engine/run/symbols.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

using Op = TurnInstruction::Op;
using Then = TurnInstruction::Then;

struct CannotCompile {};

}  // namespace

// Compiles the operations of a body in order; any that is not numeric work ends it.
// Each node that computes something is one instruction, whose operands are its literals
// and variables where it has them, or the results of the instructions before it, on the
// stack; the last instruction of a statement stores, jumps or tests instead of pushing.
class TurnCompiler {
 public:
  explicit TurnCompiler(CompiledTurns& turns) : turns_(turns) {}

  void body(const std::vector<StepOperation>& body, const Plan* condition) {
    // Where each laid-out operation begins in the code, for the jumps, which are
    // filled in once every operation has its place.
    std::vector<std::uint16_t> startOf(body.size() + 1);
    std::vector<std::size_t> jumps;
    for (std::size_t index = 0; index < body.size(); ++index) {
      startOf[index] = here();
      step_ = static_cast<std::uint16_t>(index);
      const StepOperation& operation = body[index];
      switch (operation.kind) {
        case StepOperation::Kind::Assign: assignment(*operation.plan); break;
        case StepOperation::Kind::Test:
          jumps.push_back(comparison(*operation.plan, Then::JumpIfFalse));
          code()[jumps.back()].target = static_cast<std::uint16_t>(operation.target);
          break;
        case StepOperation::Kind::Jump: {
          TurnInstruction jump = instructionOf(Op::Jump);
          jump.target = static_cast<std::uint16_t>(operation.target);
          jumps.push_back(add(jump));
          break;
        }
        case StepOperation::Kind::Count: code()[add(instructionOf(Op::Count))].counts = true; break;
        case StepOperation::Kind::Step: throw CannotCompile{};
      }
      // An assignment and an IF's head are statements, counted as they start.
      if (operation.kind == StepOperation::Kind::Assign || operation.kind == StepOperation::Kind::Test) {
        code()[startOf[index]].counts = true;
      }
    }
    startOf[body.size()] = here();
    step_ = static_cast<std::uint16_t>(body.size());
    if (condition != nullptr) {
      // The end word of the turn, counted as it starts, tests the condition.
      const std::size_t first = here();
      comparison(*condition, Then::Again);
      code()[first].counts = true;
    } else {
      add(instructionOf(Op::End));
    }
    for (const std::size_t jump : jumps) code()[jump].target = startOf[code()[jump].target];
  }

 private:
  using Kind = TurnOperand::Kind;

  static TurnInstruction instructionOf(Op op, Then then = Then::Push) {
    TurnInstruction instruction;
    instruction.op = op;
    instruction.then = then;
    return instruction;
  }

  std::vector<TurnInstruction>& code() { return turns_.code_; }
  std::uint16_t here() const { return static_cast<std::uint16_t>(turns_.code_.size()); }

  std::size_t add(TurnInstruction instruction) {
    if (turns_.code_.size() == 0xffff) throw CannotCompile{};
    instruction.step = step_;
    turns_.code_.push_back(instruction);
    return turns_.code_.size() - 1;
  }

  // variable := value: a whole value stored into an integer type as a whole number
  // (runAssignment's storedWhole), any other stored as REAL (PlanRun::store).
  void assignment(const Plan& plan) {
    const auto root = static_cast<std::uint16_t>(plan.nodes.size() - 1);
    if (!isNumericType(plan.targetType)) throw CannotCompile{};
    const bool whole = plan.targetType != ValueType::Real && plan.nodes[root].isWhole;
    TurnInstruction& last = code()[whole ? result(plan, root) : realResult(plan, root)];
    // A whole Divide or Remainder computed for a REAL variable is stored as the REAL of
    // the whole number.
    last.then = whole ? Then::Store : last.then == Then::PushReal ? Then::StoreWholeAsReal : Then::StoreReal;
    last.type = plan.targetType;
    last.target = slotOf(plan.target);
    --depth_;
  }

  // A comparison of two numbers (PlanRun::condition, truth), tested by `then`; gives its
  // instruction.
  std::size_t comparison(const Plan& plan, Then then) {
    const PlanNode& node = plan.nodes.back();
    if (node.kind != NodeKind::CompareWholes && node.kind != NodeKind::CompareNumbers) throw CannotCompile{};
    const bool whole = node.kind == NodeKind::CompareWholes;
    TurnInstruction compare = instructionOf(whole ? Op::Compare : Op::RealCompare, then);
    compare.operation = node.operation;
    if (whole) {
      operands(plan, node, compare);
    } else {
      compare.left = realOperand(plan, node.first);
      compare.right = realOperand(plan, node.second);
    }
    return add(compare);
  }

  // The instruction that computes a numeric node as PlanRun::number does and pushes its
  // REAL: a whole Divide or Remainder as a whole number made a REAL (wholeOrReal), every
  // other operation as REAL.
  std::size_t realResult(const Plan& plan, std::uint16_t index) {
    const PlanNode& node = plan.nodes[index];
    if ((node.kind == NodeKind::Divide || node.kind == NodeKind::Remainder) && node.isWhole) {
      const std::size_t whole = result(plan, index);
      code()[whole].then = Then::PushReal;
      return whole;
    }
    TurnInstruction instruction = instructionOf(realOperationOf(node.kind));
    if (instruction.op == Op::RealValue) {
      instruction.left = realOperand(plan, index);
    } else if (instruction.op == Op::RealNegate) {
      instruction.left = realOperand(plan, node.first);
    } else {
      instruction.left = realOperand(plan, node.first);
      instruction.right = realOperand(plan, node.second);
    }
    push();
    return add(instruction);
  }

  static Op realOperationOf(NodeKind kind) {
    switch (kind) {
      case NodeKind::Number:
      case NodeKind::RealVariable:
      case NodeKind::NumberVariable: return Op::RealValue;
      case NodeKind::Negate: return Op::RealNegate;
      case NodeKind::Add: return Op::RealAdd;
      case NodeKind::Subtract: return Op::RealSubtract;
      case NodeKind::Multiply: return Op::RealMultiply;
      case NodeKind::Divide: return Op::RealDivide;
      case NodeKind::Remainder: return Op::RealRemainder;
      default: throw CannotCompile{};
    }
  }

  // An operand of a REAL operation (PlanRun::operand): a literal or a variable as it is,
  // anything else computed onto the stack.
  TurnOperand realOperand(const Plan& plan, std::uint16_t index) {
    const PlanNode& node = plan.nodes[index];
    TurnOperand operand;
    switch (node.kind) {
      case NodeKind::Number:
        operand.kind = Kind::RealLiteral;
        operand.value = std::bit_cast<std::int64_t>(node.number);
        return operand;
      case NodeKind::RealVariable: return variableOperand(Kind::Real, node.variable);
      case NodeKind::NumberVariable: return variableOperand(variableKind(node.type), node.variable);
      default:
        realResult(plan, index);
        return stackOperand();
    }
  }

  // The instruction that computes a whole node and pushes its result (PlanRun::wholeHere);
  // a literal or a variable alone is taken as it is.
  std::size_t result(const Plan& plan, std::uint16_t index) {
    const PlanNode& node = plan.nodes[index];
    TurnInstruction instruction = instructionOf(operationOf(node.kind));
    if (instruction.op == Op::Value || instruction.op == Op::Negate) {
      instruction.left = operand(plan, instruction.op == Op::Value ? index : node.first);
    } else {
      operands(plan, node, instruction);
    }
    push();
    return add(instruction);
  }

  static Op operationOf(NodeKind kind) {
    switch (kind) {
      case NodeKind::Number:
      case NodeKind::NumberVariable: return Op::Value;
      case NodeKind::Negate: return Op::Negate;
      case NodeKind::Add: return Op::Add;
      case NodeKind::Subtract: return Op::Subtract;
      case NodeKind::Multiply: return Op::Multiply;
      case NodeKind::Divide: return Op::Divide;
      case NodeKind::Remainder: return Op::Remainder;
      default: throw CannotCompile{};
    }
  }

  // The two operands of a node, the first computed first.
  void operands(const Plan& plan, const PlanNode& node, TurnInstruction& instruction) {
    instruction.left = operand(plan, node.first);
    instruction.right = operand(plan, node.second);
  }

  // An operand: a literal or a variable as it is, anything else computed onto the stack.
  TurnOperand operand(const Plan& plan, std::uint16_t index) {
    const PlanNode& node = plan.nodes[index];
    TurnOperand operand;
    switch (node.kind) {
      case NodeKind::Number:
        if (!node.isWhole) throw CannotCompile{};
        operand.kind = Kind::Literal;
        operand.value = static_cast<std::int64_t>(node.number.toDouble());
        return operand;
      case NodeKind::NumberVariable: return variableOperand(variableKind(node.type), node.variable);
      default:
        result(plan, index);
        return stackOperand();
    }
  }

  // A variable as an operand, of `kind`.
  TurnOperand variableOperand(Kind kind, const VariableUse& use) {
    TurnOperand operand;
    operand.kind = kind;
    operand.slot = slotOf(use);
    return operand;
  }

  // The result the instruction just compiled pushed, as an operand: it takes it again.
  TurnOperand stackOperand() {
    --depth_;
    return {};
  }

  static Kind variableKind(ValueType type) {
    switch (type) {
      case ValueType::Integer: return Kind::Integer;
      case ValueType::Word: return Kind::Word;
      case ValueType::Byte: return Kind::Byte;
      case ValueType::LongInt: return Kind::LongInt;
      default: throw CannotCompile{};
    }
  }

  void push() {
    if (++depth_ > CompiledTurns::maxDepth) throw CannotCompile{};
  }

  // The slot of a variable, the same for every use of it.
  std::uint16_t slotOf(const VariableUse& use) {
    std::vector<VariableUse>& slots = turns_.slots_;
    const auto same = [&](const VariableUse& slot) { return slot.name == use.name && slot.local == use.local; };
    const auto found = std::find_if(slots.begin(), slots.end(), same);
    if (found != slots.end()) return static_cast<std::uint16_t>(found - slots.begin());
    if (slots.size() == CompiledTurns::maxSlots) throw CannotCompile{};
    slots.push_back(use);
    return static_cast<std::uint16_t>(slots.size() - 1);
  }

  CompiledTurns& turns_;
  std::uint16_t step_ = 0;  // the laid-out operation being compiled
  int depth_ = 0;           // values on the stack
};

std::unique_ptr<CompiledTurns> CompiledTurns::compile(const std::vector<StepOperation>& body, const Plan* condition) {
  auto turns = std::make_unique<CompiledTurns>();
  turns->condition_ = condition;
  try {
    TurnCompiler(*turns).body(body, condition);
  } catch (const CannotCompile&) {
    return nullptr;
  }
  turns->hasReals_ = std::any_of(turns->code_.begin(), turns->code_.end(), [](const TurnInstruction& instruction) {
    return instruction.op >= Op::RealValue && instruction.op <= Op::RealCompare;
  });
  return turns;
}

namespace {

Real realFromBits(std::int64_t bits) { return std::bit_cast<Real>(bits); }
std::int64_t bitsOf(Real value) { return std::bit_cast<std::int64_t>(value); }

// The value of an operand of a whole-number instruction; one on the stack is taken
// from it.
[[gnu::always_inline]] inline std::int64_t valueOf(const TurnOperand& operand, void* const* slots, std::int64_t*& top) {
  switch (operand.kind) {
    case TurnOperand::Kind::Literal: return operand.value;
    case TurnOperand::Kind::LongInt: return *static_cast<const std::int32_t*>(slots[operand.slot]);
    case TurnOperand::Kind::Integer: return *static_cast<const std::int16_t*>(slots[operand.slot]);
    case TurnOperand::Kind::Word: return *static_cast<const std::uint16_t*>(slots[operand.slot]);
    case TurnOperand::Kind::Byte: return *static_cast<const std::uint8_t*>(slots[operand.slot]);
    default: break;
  }
  return *--top;
}

// The value of an operand of a REAL instruction, an integer variable's made a REAL as
// readNumber makes it.
[[gnu::always_inline]] inline Real realOf(const TurnOperand& operand, void* const* slots, std::int64_t*& top) {
  switch (operand.kind) {
    case TurnOperand::Kind::RealLiteral: return realFromBits(operand.value);
    case TurnOperand::Kind::Real: return *static_cast<const Real*>(slots[operand.slot]);
    case TurnOperand::Kind::Stack: return realFromBits(*--top);
    default: return Real::fromInteger(valueOf(operand, slots, top));
  }
}

// The REAL operations, each as the plans compute it; a failure throws RealError.
Real realOperation(TurnInstruction::Op op, Real left, Real right) {
  switch (op) {
    case TurnInstruction::Op::RealAdd: return left + right;
    case TurnInstruction::Op::RealSubtract: return left - right;
    case TurnInstruction::Op::RealMultiply: return left * right;
    case TurnInstruction::Op::RealDivide: return left / right;
    default: return remainderOf(left, right);
  }
}

// The end word of a FOR counting in whole numbers, when it goes on with the next turn:
// the control variable counted on, the end word counted. False, with nothing changed,
// where the plans' end word is to run: the budget has no room for it, the sum is beyond
// LONGINT (counted in REAL), or the loop ends.
[[gnu::always_inline]] inline bool countedOn(const WholeCounting& counting, std::uint64_t* budget) {
  if (budget != nullptr && *budget == 0) return false;
  const std::int64_t sum = readWhole(counting.type, counting.control) + counting.step;
  if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) return false;
  // The value the variable holds once the sum is stored, by the store rule.
  Variable::SmallValue stored{};
  storeWhole(counting.type, &stored, sum);
  const std::int64_t value = readWhole(counting.type, &stored);
  if (counting.step > 0 ? value > counting.limit : value < counting.limit) return false;
  storeWhole(counting.type, counting.control, sum);
  if (budget != nullptr) --*budget;
  return true;
}

// Hands the statement of `instruction` back to the plans, which run it from its start:
// the count of it taken as it started is given back, for the plans count it again.
std::size_t handBack(const TurnInstruction& instruction, std::uint64_t* budget) {
  if (budget != nullptr) ++*budget;
  return instruction.step;
}

}  // namespace

std::size_t CompiledTurns::run(std::uint64_t* budget, std::uint64_t& turns, const WholeCounting* counting) const {
  // What each slot's word names does not change while the turns run: nothing in them
  // declares a variable or calls a routine. Every variable here is of a small type,
  // whose value is kept in the variable itself.
  void* slots[maxSlots];
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    const VariableUse& use = slots_[slot];
    slots[slot] = &(use.local ? *use.name->innermost : *use.name->global).small;
  }
  // Turns of whole numbers alone run without the REAL instructions among the choices.
  return hasReals_ ? runCode<true>(slots, budget, turns, counting) : runCode<false>(slots, budget, turns, counting);
}

template <bool reals>
std::size_t CompiledTurns::runCode(void* const* slots, std::uint64_t* budget, std::uint64_t& turns,
                                   const WholeCounting* counting) const {
  std::int64_t stack[maxDepth];
  std::int64_t* top = stack;
  const TurnInstruction* const code = code_.data();
  ++turns;
  for (std::size_t next = 0;;) {
    const TurnInstruction& instruction = code[next++];
    if (instruction.counts && budget != nullptr) {
      if (*budget == 0) return instruction.step;
      --*budget;
    }
    std::int64_t result = 0;
    if (instruction.op <= Op::Compare) {
      if (instruction.op <= Op::Negate) {
        result = valueOf(instruction.left, slots, top);
        if (instruction.op == Op::Negate) result = -result;
      } else {
        // The right operand is on top of the left one when both are on the stack.
        const std::int64_t right = valueOf(instruction.right, slots, top);
        const std::int64_t left = valueOf(instruction.left, slots, top);
        switch (instruction.op) {
          case Op::Add: result = wholeSum(left, right); break;
          case Op::Subtract: result = wholeDifference(left, right); break;
          case Op::Multiply: result = wholeProduct(left, right); break;
          case Op::Divide: result = wholeQuotient(left, right); break;
          case Op::Remainder: result = wholeRemainder(left, right); break;
          default: result = compareValues(left, instruction.operation, right) ? 1 : 0; break;
        }
        if (result == notWhole) return handBack(instruction, budget);
      }
    } else if (reals && instruction.op <= Op::RealCompare) {
      if (instruction.op <= Op::RealNegate) {
        const Real value = realOf(instruction.left, slots, top);
        result = bitsOf(instruction.op == Op::RealNegate ? -value : value);
      } else {
        const Real right = realOf(instruction.right, slots, top);
        const Real left = realOf(instruction.left, slots, top);
        if (instruction.op == Op::RealCompare) {
          result = compareValues(left, instruction.operation, right) ? 1 : 0;
        } else {
          try {
            result = bitsOf(realOperation(instruction.op, left, right));
          } catch (const RealError&) {
            return handBack(instruction, budget);
          }
        }
      }
    } else if (instruction.op == Op::Jump) {
      next = instruction.target;
      continue;
    } else if (instruction.op == Op::Count) {
      continue;
    } else if (counting != nullptr && countedOn(*counting, budget)) {
      ++turns;
      next = 0;
      continue;
    } else {
      return instruction.step;
    }
    switch (instruction.then) {
      case Then::Push: *top++ = result; break;
      case Then::PushReal: *top++ = bitsOf(Real::fromInteger(result)); break;
      case Then::Store: storeWhole(instruction.type, slots[instruction.target], result); break;
      case Then::StoreReal: storeNumber(instruction.type, slots[instruction.target], realFromBits(result)); break;
      case Then::StoreWholeAsReal:
        storeNumber(instruction.type, slots[instruction.target], Real::fromInteger(result));
        break;
      case Then::JumpIfFalse:
        if (result == 0) next = instruction.target;
        break;
      case Then::Again:
        if (result == 0) {
          // The last end word is the plans' to count: they test the condition again.
          if (budget != nullptr) ++*budget;
          return instruction.step;
        }
        ++turns;
        next = 0;
        break;
    }
  }
}

}  // namespace tarnwell
