#pragma once

// The turns of a loop compiled to whole-number code. A loop body laid out in a line
// (`StepOperation`) whose operations are all assignments of whole values to integer
// variables and IF heads comparing two whole values, and, for a WHILE, whose condition
// is such a comparison, is compiled once into a short code for a stack of 64-bit
// integers, with the variables it reads and stores in slots found once per run of the
// turns. Running it does exactly what the plans of those operations do when each value is
// exact as a whole number (whole_numbers.h): the same values, stored by the same rule,
// the same branches. None of it calls anything, declares anything or can fail: where a
// value is not exact (a quotient with a fraction, a division by zero, a result beyond
// 2^40), the code stops before the statement that computes it, and the plans run that
// statement and the rest of the turn as always, which computes it as REAL and reports
// what REAL reports.
//
// The code counts no statements, so it runs only where no statement budget can run out
// (plan_runs.cpp).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/plan/plans.h"

namespace tarnwell {

// A value an instruction takes: a literal, a variable, or the value on top of the stack.
struct TurnOperand {
  enum class Kind : std::uint8_t { Stack, Literal, LongInt, Integer, Word, Byte };
  Kind kind = Kind::Stack;
  std::uint16_t slot = 0;  // a variable: its slot
  std::int64_t value = 0;  // a literal: the number
};

// One instruction of the compiled turns: an operation on one or two values, and what
// becomes of its result.
struct TurnInstruction {
  enum class Op : std::uint8_t {
    Value,      // the left value as it is
    Negate,     // the left value negated
    Add,        // left + right
    Subtract,   // left - right
    Multiply,   // left * right
    Divide,     // left / right
    Remainder,  // left % right
    Compare,    // left `operation` right: 1 or 0
    Jump,       // no value: on at `target`
    End,        // no value: the end of the turn
  };
  enum class Then : std::uint8_t {
    Push,         // the result pushed
    Store,        // the result stored into the variable in slot `target`, of `type`
    JumpIfFalse,  // on at `target` when the result is 0
    Again,        // the next turn when the result is 1, else the end
  };
  Op op{};
  Then then = Then::Push;
  TokenCode operation{};      // Compare: the comparison
  ValueType type{};           // Store: the variable's type
  std::uint16_t target = 0;   // Store: the slot; JumpIfFalse, Jump: the instruction
  std::uint16_t step = 0;     // the laid-out operation this belongs to, where the plans go on
  TurnOperand left;
  TurnOperand right;
};

class CompiledTurns {
 public:
  // The compiled turns of `body` (the laid-out steps of a loop) followed by `condition`
  // (the plan of a WHILE's condition, tested behind each turn; null for a FOR or a
  // REPEAT, whose turns end with their body); null where the operations are not all
  // whole-number assignments and comparisons.
  static std::unique_ptr<CompiledTurns> compile(const std::vector<StepOperation>& body, const Plan* condition);

  // The condition it was compiled with.
  const Plan* condition() const { return condition_; }

  // Runs the body, and while the condition holds, again. Gives the index of the laid-out
  // operation at which the plans go on: the size of the body when its last turn has run
  // (the end word is next, whose test of the condition finds it false), or the
  // operation whose value was not exact, which has not run.
  std::size_t run() const;

 private:
  static constexpr std::size_t maxSlots = 16;  // variables of one body
  static constexpr int maxDepth = 16;          // values on the stack at once

  std::vector<TurnInstruction> code_;
  std::vector<VariableUse> slots_;  // the variables, by slot
  const Plan* condition_ = nullptr;

  friend class TurnCompiler;
};

}  // namespace tarnwell
