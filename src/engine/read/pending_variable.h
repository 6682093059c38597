#pragma once

// A variable a declaration has made and whose initial value is being read: released
// unless it is bound, so that a value that fails leaves nothing behind.

#include <utility>

#include "engine/run/interpreter.h"

namespace tarnwell {

class PendingVariable {
 public:
  PendingVariable(Interpreter& interpreter, ValueType type)
      : interpreter_(interpreter), variable_(&interpreter.symbols().newVariable(type)) {}
  ~PendingVariable() {
    if (variable_ != nullptr) interpreter_.releaseVariable(*variable_);
  }
  PendingVariable(const PendingVariable&) = delete;
  PendingVariable& operator=(const PendingVariable&) = delete;
  Variable& variable() { return *variable_; }
  void bind(Symbol& symbol, std::int16_t level) {
    interpreter_.bindVariable(*std::exchange(variable_, nullptr), symbol, level);
  }

 private:
  Interpreter& interpreter_;
  Variable* variable_;  // the variable, until it is bound
};

}  // namespace tarnwell
