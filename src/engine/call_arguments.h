#pragma once

// The arguments of a call of a command-file routine, read before the callee's frame
// exists, and held until its parameters are bound to them.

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
  explicit PendingArguments(Interpreter& interpreter);
  ~PendingArguments();
  PendingArguments(const PendingArguments&) = delete;
  PendingArguments& operator=(const PendingArguments&) = delete;

  // A new variable for the next argument, of the parameter's type.
  Variable& add(ValueType type);
  // Binds each argument to its parameter at `level`. Of two parameters with one name,
  // the later one is the variable.
  void bind(const std::vector<RoutineParameter>& parameters, std::int16_t level);

 private:
  Interpreter& interpreter_;
  std::vector<Variable*>& stack_;  // the interpreter's arguments being read
  std::size_t start_;              // where this call's arguments begin
};

}  // namespace tarnwell
