#pragma once

// The arguments of a call of a command-file routine, read before the callee's frame
// exists, and held until its parameters are bound to them.

#include <cstddef>

#include "engine/run/symbols.h"
#include "values/value_type.h"

namespace tarnwell {

// Variables made for one call's arguments, on the symbol table's stack of arguments:
// handed to the callee's frame when it exists (Interpreter::enterRoutine takes them),
// given back if the call fails before that. Parameters are never TEXT, so giving one
// back closes no file.
class PendingArguments {
 public:
  explicit PendingArguments(SymbolTable& symbols) : symbols_(symbols), base_(symbols.argumentDepth()) {}
  ~PendingArguments() {
    if (!handedOver_) symbols_.popArguments(base_);
  }
  PendingArguments(const PendingArguments&) = delete;
  PendingArguments& operator=(const PendingArguments&) = delete;

  // A new variable for the next argument, of the parameter's type.
  Variable& add(ValueType type) { return symbols_.pushArgument(type); }
  // Arguments made (those of calls inside the argument list have come and gone).
  std::size_t count() const { return symbols_.argumentDepth() - base_; }
  // Argument `index`.
  Variable& at(std::size_t index) { return symbols_.argumentAt(base_ + index); }
  // Where the arguments begin on the stack.
  std::size_t base() const { return base_; }
  // The callee's frame has them now: its end gives them back.
  void handOver() { handedOver_ = true; }

 private:
  SymbolTable& symbols_;     // whose stack of arguments holds them
  std::size_t base_;         // the stack's depth before the first of them
  bool handedOver_ = false;  // the callee's frame gives them back
};

}  // namespace tarnwell
