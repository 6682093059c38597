#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/text/script_text.h"
#include "engine/run/symbols.h"
#include "engine/text/token_code.h"
#include "values/native_call.h"
#include "values/value_type.h"

namespace tarnwell {

// A reading position with its current token: a record of the position stack, or where
// the caller of an activation reads on.
struct SavedPosition {
  TokenCursor cursor;           // where reading goes on, with the token current there
  std::int16_t scopeLevel = 0;  // the scope level at that position
};

// One activation of a routine of the command file.
struct CallFrame {
  Variable* locals = nullptr;          // the variables this activation created, newest first
  ValueType resultType{};              // result type of the routine; NoValue for none
  Symbol* routine = nullptr;           // the routine's name, as PRC keeps it
  std::int16_t loopCounterAtCall = 0;  // loops active when the call began
  std::size_t argumentBase = 0;        // the stack of arguments below this activation's own
  ResultSlots result;                  // a FUNCTION's own result, safe from the calls it makes
  bool resultAssigned = false;         // whether the FUNCTION has assigned its result
  SavedPosition resume;                // where the caller reads on when it returns
  CallFrame* caller = nullptr;         // the caller's frame; null for the outermost activation
};

}  // namespace tarnwell
