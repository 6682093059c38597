#pragma once

// Arithmetic of whole numbers as REAL does it. A REAL holds every whole number below
// 2^40 in magnitude exactly, and each of its operations rounds the exact result once, so
// on such operands an operation whose exact result is again such a whole number gives
// that number, bit for bit (a REAL has no negative zero). Plans compute expressions over
// integer variables and whole literals this way, in 64-bit integers, and make a REAL only
// where one is needed (plan_run.h). Each operation here gives notWhole where REAL would
// give anything else (a result beyond that range, a quotient with a fraction) or fail (a
// division by zero, a remainder of operands beyond 32 bits): the REAL way then computes
// the value and reports the failure. Every operand may be notWhole, which passes on.

#include <cstdint>
#include <limits>

#include "values/value_type.h"

namespace tarnwell {

// The mark of a value that is not computed as a whole number.
inline constexpr std::int64_t notWhole = std::numeric_limits<std::int64_t>::min();

// Whether a whole number is one that every REAL operation keeps exact.
constexpr bool isExactWhole(std::int64_t value) {
  constexpr std::int64_t limit = std::int64_t{1} << 40;
  return value > -limit && value < limit;
}

// The value itself, or notWhole beyond the exact range.
constexpr std::int64_t exactOrNot(std::int64_t value) { return isExactWhole(value) ? value : notWhole; }

constexpr std::int64_t wholeNegation(std::int64_t value) { return value == notWhole ? notWhole : -value; }

constexpr std::int64_t wholeSum(std::int64_t left, std::int64_t right) {
  return left == notWhole || right == notWhole ? notWhole : exactOrNot(left + right);
}

constexpr std::int64_t wholeDifference(std::int64_t left, std::int64_t right) {
  return left == notWhole || right == notWhole ? notWhole : exactOrNot(left - right);
}

// Operands below 2^40 may multiply beyond 64 bits: only those whose product stays
// exact are multiplied.
constexpr std::int64_t wholeProduct(std::int64_t left, std::int64_t right) {
  if (left == notWhole || right == notWhole) return notWhole;
  constexpr std::int64_t factorLimit = std::int64_t{1} << 20;
  const bool small = left > -factorLimit && left < factorLimit && right > -factorLimit && right < factorLimit;
  if (small) return left * right;
  std::int64_t product = 0;
  return __builtin_mul_overflow(left, right, &product) ? notWhole : exactOrNot(product);
}

// Only a quotient without a fraction is a whole number.
constexpr std::int64_t wholeQuotient(std::int64_t left, std::int64_t right) {
  if (left == notWhole || right == notWhole || right == 0 || left % right != 0) return notWhole;
  return left / right;
}

// The remainder of x % y: both within 32 bits, the sign x's.
constexpr std::int64_t wholeRemainder(std::int64_t left, std::int64_t right) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  const bool fits = left >= lowest && left <= highest && right >= lowest && right <= highest;
  return !fits || right == 0 ? notWhole : left % right;
}

// An integer variable's value as a whole number.
inline std::int64_t readWhole(ValueType type, const void* storage) {
  switch (type) {
    case ValueType::Integer: return *static_cast<const std::int16_t*>(storage);
    case ValueType::Word: return *static_cast<const std::uint16_t*>(storage);
    case ValueType::Byte: return *static_cast<const std::uint8_t*>(storage);
    default: return *static_cast<const std::int32_t*>(storage);
  }
}

// Stores an exact whole number into an integer type by the store rule: truncation to 32
// bits wraps it modulo 2^32, of which the type keeps its low 16, 16, 8 or 32 bits.
inline void storeWhole(ValueType type, void* storage, std::int64_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  switch (type) {
    case ValueType::Integer: *static_cast<std::int16_t*>(storage) = static_cast<std::int16_t>(bits); break;
    case ValueType::Word: *static_cast<std::uint16_t*>(storage) = static_cast<std::uint16_t>(bits); break;
    case ValueType::Byte: *static_cast<std::uint8_t*>(storage) = static_cast<std::uint8_t>(bits); break;
    default: *static_cast<std::int32_t*>(storage) = static_cast<std::int32_t>(bits); break;
  }
}

}  // namespace tarnwell
