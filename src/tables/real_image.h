#pragma once

#include <array>
#include <cstdint>

namespace tarnwell {

// The 6-byte image of a REAL: exponent byte, five mantissa bytes, sign in the top bit.
// LOOP records keep a FOR loop's limit and step in this form.
using RealImage = std::array<std::uint8_t, 6>;

}  // namespace tarnwell
