#pragma once

#include <string_view>

namespace tarnwell {

// Writes all of `text` to `descriptor`, retrying after interrupts; gives up quietly
// when the descriptor cannot take it (a closed pipe, a full disk). Async-signal-safe.
void writeAll(int descriptor, std::string_view text);

}  // namespace tarnwell
