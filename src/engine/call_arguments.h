#pragma once

// The arguments of a call of a command-file routine, read before the callee's frame
// exists, and held until its parameters are bound to them.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/symbols.h"
#include "values/value_type.h"

namespace tarnwell {

// Variables made for one call's arguments: bound to the callee's parameters when its
// frame exists (Interpreter::enterRoutine takes them), released if the call fails
// before that. Parameters are never TEXT, so releasing one closes no file.
class PendingArguments {
 public:
  explicit PendingArguments(SymbolTable& symbols) : symbols_(symbols) {}
  ~PendingArguments() {
    for (std::size_t index = 0; index < count_; ++index) {
      if (Variable* argument = slot(index); argument != nullptr) symbols_.releaseVariable(*argument);
    }
  }
  PendingArguments(const PendingArguments&) = delete;
  PendingArguments& operator=(const PendingArguments&) = delete;

  // A new variable for the next argument, of the parameter's type.
  Variable& add(ValueType type) {
    Variable& variable = symbols_.newVariable(type);
    if (count_ >= inlineCount) more_.push_back(nullptr);
    slot(count_++) = &variable;
    return variable;
  }
  std::size_t count() const { return count_; }
  // Argument `index`, taken: from now on its binding owns it.
  Variable& take(std::size_t index) { return *std::exchange(slot(index), nullptr); }

 private:
  static constexpr std::size_t inlineCount = 6;

  Variable*& slot(std::size_t index) { return index < inlineCount ? inline_[index] : more_[index - inlineCount]; }

  SymbolTable& symbols_;                        // whose variables they are
  std::array<Variable*, inlineCount> inline_{};  // the first arguments; null once bound
  std::vector<Variable*> more_;                 // any further ones
  std::size_t count_ = 0;                       // arguments made
};

}  // namespace tarnwell
