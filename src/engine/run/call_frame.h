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

struct PlanNode;

// A reading position with its current token: a record of the position stack, or where
// the caller of an activation reads on.
struct SavedPosition {
  TokenCursor cursor;           // where reading goes on, with the token current there
  std::int16_t scopeLevel = 0;  // the scope level at that position
};

// One activation of a routine of the command file. The fields every call writes and
// reads come first, on the same cache lines; the result, which only a FUNCTION that
// assigns its result uses, comes last.
struct CallFrame {
  Variable* locals = nullptr;          // the variables this activation created, newest first
  Symbol* routine = nullptr;           // the routine's name, as PRC keeps it
  std::size_t argumentBase = 0;        // the stack of arguments below this activation's own
  CallFrame* caller = nullptr;         // the caller's frame; null for the outermost activation
  SavedPosition resume;                // where the caller reads on when it returns (its cursor
                                       // unless `resumeCall` says it)
  const PlanNode* resumeCall = nullptr;  // a plan's call: the caller reads on where the node says
  ValueType resultType{};              // result type of the routine; NoValue for none
  bool resultAssigned = false;         // whether the FUNCTION has assigned its result
  std::int16_t loopCounterAtCall = 0;  // loops active when the call began
  ResultSlots result;                  // a FUNCTION's own result, safe from the calls it makes
};

}  // namespace tarnwell
