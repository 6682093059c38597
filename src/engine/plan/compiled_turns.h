#pragma once

// The turns of a loop compiled to one linear code. A loop body laid out in a line
// (`StepOperation`) whose operations are all assignments of numbers to numeric variables
// and IF heads comparing two numbers, and, for a WHILE, whose condition is such a
// comparison, is compiled once into a short code for a stack of values, with the
// variables it reads and stores in slots found once per run of the turns. An instruction
// takes its literals and variables as they are, or the results of the instructions
// before it from the stack, and pushes, stores, jumps or tests its own.
//
// Running it does exactly what the plans of those operations do: the nodes the plans
// compute as whole numbers (whole_numbers.h) are computed as whole numbers, the others
// as REAL, with the same operations in the same order, stored by the same rule, taking
// the same branches. None of it calls anything or declares anything. Where a whole
// value is not exact, or a REAL operation fails, the code stops before the statement
// that computes it, and the plans run that statement and the rest of the turn as always,
// which compute the value as REAL and report what REAL reports; the turns are not run
// compiled again.
//
// Where the statement budget can run out, the code counts the statements as the plans
// count them, and stops before the one the budget has no room for, which the plans then
// run as always (they end the run there).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/plan/plans.h"

namespace tarnwell {

// A value an instruction takes: a literal, a variable, or the value on top of the stack.
// Whole-number instructions take the integer types and whole literals; REAL ones take
// every kind, an integer variable made a REAL as reading makes it.
struct TurnOperand {
  enum class Kind : std::uint8_t { Stack, Literal, RealLiteral, LongInt, Integer, Word, Byte, Real };
  Kind kind = Kind::Stack;
  std::uint16_t slot = 0;  // a variable: its slot
  std::int64_t value = 0;  // Literal: the number; RealLiteral: the REAL's bits
};

// One instruction of the compiled turns: an operation on one or two values, and what
// becomes of its result.
struct TurnInstruction {
  enum class Op : std::uint8_t {
    Value,          // the left value as it is, as a whole number
    Negate,         // the left value negated
    Add,            // left + right
    Subtract,       // left - right
    Multiply,       // left * right
    Divide,         // left / right
    Remainder,      // left % right
    Compare,        // left `operation` right: 1 or 0
    RealValue,      // the same, as REAL
    RealNegate,
    RealAdd,
    RealSubtract,
    RealMultiply,
    RealDivide,
    RealRemainder,
    RealCompare,
    Count,          // no value: a statement counted (the ELSE or ENDIF behind a branch)
    Jump,           // no value: on at `target`
    End,            // no value: the end of the turn
  };
  enum class Then : std::uint8_t {
    Push,         // the result pushed
    PushReal,     // a whole result pushed as a REAL
    Store,        // a whole result stored into the variable in slot `target`, of `type`
    StoreReal,    // a REAL result stored likewise, by the store rule
    StoreWholeAsReal,  // a whole result stored likewise, as a REAL
    JumpIfFalse,  // on at `target` when the result is 0
    Again,        // the next turn when the result is 1, else the end
  };
  Op op{};
  Then then = Then::Push;
  TokenCode operation{};      // Compare, RealCompare: the comparison
  ValueType type{};           // Store, StoreReal: the variable's type
  std::uint16_t target = 0;   // Store, StoreReal: the slot; JumpIfFalse, Jump: the instruction
  std::uint16_t step = 0;     // the laid-out operation this belongs to, where the plans go on
  bool counts = false;        // a statement is counted when it starts: it begins one
  TurnOperand left;
  TurnOperand right;
};

// How the end word of a FOR loop counts its control variable in whole numbers
// (iterateWhole, loops.cpp): the variable, its type, the step and the last value for
// which the loop goes on.
struct WholeCounting {
  void* control = nullptr;
  ValueType type{};
  std::int32_t step = 0;
  std::int64_t limit = 0;
};

class CompiledTurns {
 public:
  // The compiled turns of `body` (the laid-out steps of a loop) followed by `condition`
  // (the plan of a WHILE's condition, tested behind each turn; null for a FOR or a
  // REPEAT, whose turns end with their body, and for a WHILE whose condition has no plan
  // without calls); null where the operations are not all numeric assignments and
  // comparisons.
  static std::unique_ptr<CompiledTurns> compile(const std::vector<StepOperation>& body, const Plan* condition);

  // The condition it was compiled with.
  const Plan* condition() const { return condition_; }

  // Runs the body, and while the condition holds, again. Gives the index of the laid-out
  // operation at which the plans go on: the size of the body when its last turn has run
  // (the end word is next, whose test of the condition finds it false), or the
  // operation whose value was not exact or failed, or for which the budget has no room,
  // which has not run.
  // `budget` is the statement budget where it can run out, else null; the end word of
  // each turn but the last is counted here, the last one's by the plans. `counting`:
  // a FOR's end word counts on as it says and goes on with the next turn while the
  // control variable is within the limit (a sum beyond LONGINT and the end of the loop
  // are the plans' end word's); null: the turn ends with the body (FOR, REPEAT).
  // `turns` counts the turns begun here.
  std::size_t run(std::uint64_t* budget, std::uint64_t& turns, const WholeCounting* counting = nullptr) const;

 private:
  static constexpr std::size_t maxSlots = 16;  // variables of one body
  static constexpr int maxDepth = 16;          // values on the stack at once

  // run() for code with REAL instructions (`reals`) or of whole numbers alone.
  template <bool reals>
  std::size_t runCode(void* const* slots, std::uint64_t* budget, std::uint64_t& turns,
                      const WholeCounting* counting) const;

  std::vector<TurnInstruction> code_;
  bool hasReals_ = false;  // some instruction computes a REAL
  std::vector<VariableUse> slots_;  // the variables, by slot
  const Plan* condition_ = nullptr;

  friend class TurnCompiler;
};

}  // namespace tarnwell
