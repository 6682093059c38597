#pragma once

// The active loops of the interpreter: one entry per WHILE, FOR or REPEAT loop that has
// begun and not yet ended, keyed by its nesting number (the loop counter when it began),
// the innermost with the highest key. Entries are held by key in one array: finding
// the loop of an end word is an index.

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/text/script_text.h"
#include "engine/text/token_code.h"
#include "values/real.h"

namespace tarnwell {

// The most loops that may be active at once: as many as the 16-bit loop counter
// counts. A loop begun beyond them is reported as message::loopStackOverflow.
inline constexpr std::int16_t deepestLoopNesting = std::numeric_limits<std::int16_t>::max();

struct Symbol;
struct Variable;

// One active loop.
struct ActiveLoop {
  TokenCode kind{};              // the head word: WHILE, FOR or REPEAT
  Position start;                // where each iteration starts
  Position exit;                 // just behind the loop's end word; line 0 until learned
  Real limit;                    // FOR: the limit
  Real step;                     // FOR: the step
  // FOR: the step as a whole number, when it is one of the range of LONGINT (else 0):
  // a LONGINT control variable then counts on in whole numbers.
  std::int32_t wholeStep = 0;
  // FOR with a whole step: the last whole value for which the loop goes on (the limit
  // rounded toward the start, held within just beyond the range of LONGINT).
  std::int64_t wholeLimit = 0;
  Symbol* control = nullptr;     // FOR: the control variable's name
  std::int16_t controlLevel = 0; // FOR: the control variable's level (-1 for a global)
  // FOR: the variable of that name and level, found when the loop began. A declaration
  // can neither remove nor retype it while the loop is active.
  Variable* controlVariable = nullptr;
  std::int32_t listDepth = 0;    // the statement list the head ran in (for CONTINUE)
};

class LoopStack {
 public:
  // The loop of `key`, or null when none is active under it.
  ActiveLoop* find(std::int16_t key) {
    const auto index = static_cast<std::size_t>(key);
    return key >= 0 && index < present_.size() && present_[index] ? &loops_[index] : nullptr;
  }
  // Stores `loop` under `key`, replacing the loop held there.
  ActiveLoop& insert(std::int16_t key, const ActiveLoop& loop) {
    const auto index = static_cast<std::size_t>(key);
    if (index >= loops_.size()) {
      loops_.resize(index + 1);
      present_.resize(index + 1, 0);
    }
    present_[index] = 1;
    return loops_[index] = loop;
  }
  void remove(std::int16_t key) {
    const auto index = static_cast<std::size_t>(key);
    if (key >= 0 && index < present_.size()) present_[index] = 0;
  }
  void clear() { present_.assign(present_.size(), 0); }
  // The statement list noted for the loop of `key` when it began; it is kept after the
  // loop has ended, for the CONTINUE that ended it. -1 when none was noted.
  std::int32_t listDepthOf(std::int16_t key) const {
    const auto index = static_cast<std::size_t>(key);
    return key >= 0 && index < loops_.size() ? loops_[index].listDepth : -1;
  }

 private:
  std::vector<ActiveLoop> loops_;  // by key; entries not present are kept for their list depth
  std::vector<std::uint8_t> present_;  // by key: 1 while a loop is active under it (bytes, read at every end word)
};

}  // namespace tarnwell
