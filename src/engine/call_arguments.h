#pragma once

// The arguments of a call of a command-file routine, read before the callee's frame
// exists, and held until its parameters are bound to them.

#include <array>
#include <cstddef>
#include <vector>

#include "engine/symbols.h"
#include "values/value_type.h"

namespace tarnwell {

class Interpreter;

// Variables made for one call's arguments: bound to the callee's parameters when its
// frame exists, released if the call fails before that.
class PendingArguments {
 public:
  explicit PendingArguments(Interpreter& interpreter) : interpreter_(interpreter) {}
  ~PendingArguments();
  PendingArguments(const PendingArguments&) = delete;
  PendingArguments& operator=(const PendingArguments&) = delete;

  // A new variable for the next argument, of the parameter's type.
  Variable& add(ValueType type);
  // Binds each argument to its parameter at `level`. Of two parameters with one name,
  // the later one is the variable; `distinct` says there are no such two.
  void bind(const std::vector<RoutineParameter>& parameters, bool distinct, std::int16_t level);

 private:
  static constexpr std::size_t inlineCount = 6;

  Variable*& slot(std::size_t index) { return index < inlineCount ? inline_[index] : more_[index - inlineCount]; }

  Interpreter& interpreter_;                    // whose variables they are
  std::array<Variable*, inlineCount> inline_{};  // the first arguments; null once bound
  std::vector<Variable*> more_;                 // any further ones
  std::size_t count_ = 0;                       // arguments made
};

}  // namespace tarnwell
