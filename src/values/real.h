#pragma once

// The REAL type: every number of the command language is a value of the 6-byte real
// format (40 significant bits, exponent biased by 129, magnitudes from about 2.9e-39 to
// 1.7e38). Values are held in a double that always carries exactly such a value: every
// result is rounded to 40 significant bits, results below the smallest magnitude become
// zero, and results beyond the largest raise RealError.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tables/real_image.h"

namespace tarnwell {


// Arithmetic that leaves the range of REAL, or a division by zero. The interpreter
// reports its message as a script error.
class RealError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit RealError(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// The texts of the arithmetic errors of REAL, which the engine reports as script errors.
inline constexpr std::string_view realInvalidOperation = "Invalid floating point operation";
inline constexpr std::string_view realOverflow = "Floating point overflow";
inline constexpr std::string_view realDivisionByZero = "Division by zero";

class Real {
 public:
  constexpr Real() = default;
  // Rounds to the nearest REAL; throws RealError beyond the range (or for NaN).
  static Real fromDouble(double value);
  // Exact for every integer of up to 40 bits (every 32-bit integer among them).
  static Real fromInteger(std::int64_t value) {
    constexpr std::int64_t exactLimit = std::int64_t{1} << 40;
    if (value > -exactLimit && value < exactLimit) return exactly(static_cast<double>(value));
    return fromDouble(static_cast<double>(value));
  }
  static Real fromImage(const RealImage& image);

  double toDouble() const { return value_; }
  RealImage toImage() const;
  bool isZero() const { return value_ == 0.0; }

  // Each operation rounds its exact result once. Most results are rounded here, at once;
  // those that lie exactly halfway between two REALs (where the exact error decides),
  // near the ends of the range, or beyond it, take the full way (real.cpp).
  friend Real operator+(Real a, Real b) {
    Real result;
    return result.roundedQuickly(a.value_ + b.value_) ? result : sumOf(a, b);
  }
  friend Real operator-(Real a, Real b) { return a + (-b); }
  friend Real operator*(Real a, Real b) {
    Real result;
    return result.roundedQuickly(a.value_ * b.value_) ? result : productOf(a, b);
  }
  friend Real operator/(Real a, Real b);  // throws RealError(realDivisionByZero) for b == 0
  friend Real operator-(Real a) { Real r; r.value_ = -a.value_ + 0.0; return r; }
  friend bool operator==(Real a, Real b) { return a.value_ == b.value_; }
  friend auto operator<=>(Real a, Real b) { return a.value_ <=> b.value_; }

 private:
  static Real exactly(double value) {
    Real result;
    result.value_ = value;
    return result;
  }
  // Rounds `value` to 40 significant bits into this REAL, when that needs nothing but its
  // own bits: not halfway, and within the range of normal REALs. False otherwise.
  bool roundedQuickly(double value) {
    constexpr int droppedBits = 52 - 39;
    constexpr std::uint64_t droppedMask = (std::uint64_t{1} << droppedBits) - 1;
    constexpr std::uint64_t half = std::uint64_t{1} << (droppedBits - 1);
    auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t dropped = bits & droppedMask;
    if (dropped == half) return false;
    bits = (bits & ~droppedMask) + (dropped > half ? droppedMask + 1 : 0);
    const double rounded = std::bit_cast<double>(bits);
    const double magnitude = std::fabs(rounded);
    // Also false for infinity and NaN, whose comparisons fail, and for zero.
    if (!(magnitude >= 0x1p-128 && magnitude <= 0x1.fffffffffep+126)) return false;
    value_ = rounded;
    return true;
  }
  static Real sumOf(Real a, Real b);
  static Real productOf(Real a, Real b);

  double value_ = 0.0;
};

// The REAL nearest to pi: 3.1415926535883.
Real realPi();

// The standard 17-character form: sign blank or "-", one digit, ".", ten digits, "E",
// exponent sign and two digits, rounded half away from zero: " 1.0000000000E+00".
struct StandardForm {
  std::array<char, 17> characters;
  std::string_view view() const { return {characters.data(), characters.size()}; }
};
StandardForm standardForm(Real value);
inline std::string formatStandard(Real value) { return std::string(standardForm(value).view()); }

// The fixed form: the value rounded half away from zero to a whole number, right-aligned
// in `width` characters; a longer number is written whole.
std::string formatFixed(Real value, int width);

// The number conversion of `val` and of number literals: optional blanks, sign, digits,
// fraction, exponent. Returns 0 and sets `result` when the whole text converts to a value
// within the range of REAL; otherwise returns the 1-based position of the first character
// that does not fit (1 for an empty text) and sets `result` to zero.
int convertNumber(std::string_view text, Real& result);

// Truncation toward zero to a signed 32-bit integer, wrapped two's complement modulo 2^32
// when the value lies outside that range (used when storing into integer types).
std::int32_t truncateLargeToInt32(Real value);
inline std::int32_t truncateToInt32(Real value) {
  const double whole = value.toDouble();
  if (whole > -2147483649.0 && whole < 2147483648.0) return static_cast<std::int32_t>(whole);
  return truncateLargeToInt32(value);
}

}  // namespace tarnwell
