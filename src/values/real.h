#pragma once

// The REAL type: every number of the command language is a value of the 6-byte real
// format (40 significant bits, exponent biased by 129, magnitudes from about 2.9e-39 to
// 1.7e38). Values are held in a double that always carries exactly such a value: every
// result is rounded to 40 significant bits, results below the smallest magnitude become
// zero, and results beyond the largest raise RealError.

#include <array>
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
};

class Real {
 public:
  constexpr Real() = default;
  // Rounds to the nearest REAL; throws RealError beyond the range (or for NaN).
  static Real fromDouble(double value);
  // Exact: every 32-bit integer is a REAL.
  static Real fromInteger(std::int64_t value);
  static Real fromImage(const RealImage& image);

  double toDouble() const { return value_; }
  RealImage toImage() const;
  bool isZero() const { return value_ == 0.0; }

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);  // throws RealError("Division by zero") for b == 0
  friend Real operator-(Real a) { Real r; r.value_ = -a.value_ + 0.0; return r; }
  friend bool operator==(Real a, Real b) { return a.value_ == b.value_; }
  friend auto operator<=>(Real a, Real b) { return a.value_ <=> b.value_; }

 private:
  double value_ = 0.0;
};

// The REAL nearest to pi: 3.1415926535883.
Real realPi();

// The standard 17-character form: sign blank or "-", one digit, ".", ten digits, "E",
// exponent sign and two digits, rounded half away from zero: " 1.0000000000E+00".
std::string formatStandard(Real value);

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
std::int32_t truncateToInt32(Real value);

}  // namespace tarnwell
