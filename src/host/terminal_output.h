#pragma once

#include <string_view>

namespace tarnwell {

// Writes all of `text` to `descriptor`, retrying after interrupts; gives up when the
// descriptor cannot take it (a closed pipe, a full disk): false, with errno telling why.
// Async-signal-safe.
bool writeAll(int descriptor, std::string_view text);

}  // namespace tarnwell
