#pragma once

// Starting other programs for EXEC: directly, without a shell, and without waiting.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// The words of a parameter text: split at blanks, double quotes group words (and are
// dropped); an empty pair of quotes gives an empty word.
std::vector<std::string> splitParameters(std::string_view parameters);

// Starts `program` (looked up in PATH when it holds no "/") with the words of
// `parameters`, and returns at once. The result is 32 or more when it started, else
// 2 not found, 3 path not found, 5 access denied, 8 out of memory or 11 bad format.
// A started program is reaped when it ends, so none is left behind as a zombie.
std::uint8_t startProgram(std::string_view program, std::string_view parameters);

}  // namespace tarnwell
