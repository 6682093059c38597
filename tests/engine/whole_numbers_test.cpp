// Whole numbers as plans compute them, held against REAL: a whole result must be the
// REAL result bit for bit, and a result REAL gives exactly must not be refused.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "engine/read/expression_values.h"
#include "engine/plan/whole_numbers.h"
#include "values/storage.h"

namespace tarnwell {
namespace {

constexpr std::int64_t exactLimit = std::int64_t{1} << 40;
constexpr std::int64_t int32Low = -2147483648LL;
constexpr std::int64_t int32High = 2147483647LL;

struct Operands {
  std::int64_t left;
  std::int64_t right;
};

// Signs and zero, quotients with and without a fraction, the limits of 32 bits (where %
// ends) and of the exact range (where + - * leave it), factors around 2^20.
constexpr Operands operandCases[] = {
    {0, 0}, {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {6, 3}, {-6, 3}, {0, -5}, {5, 0}, {1, 3},
    {int32High, int32High}, {int32Low, -1}, {int32Low, int32High}, {int32High + 1, 3}, {3, int32High + 1},
    {int32Low - 1, 2}, {int32High * 2 + 2, 2}, {exactLimit - 1, 1}, {exactLimit - 1, -1}, {-(exactLimit - 1), -1},
    {exactLimit / 2, 2}, {-exactLimit / 2, 2}, {exactLimit / 2, -2}, {(1 << 20) - 1, (1 << 20) + 1},
    {1 << 20, 1 << 20}, {-(1 << 20), 1 << 20}, {exactLimit - 1, exactLimit - 1}, {exactLimit - 1, 3},
    {123456789, 1000}, {-123456789, 1000}, {exactLimit - 2, 2},
};

struct Operation {
  const char* name;
  std::int64_t (*whole)(std::int64_t, std::int64_t);
  Real (*real)(Real, Real);
  // The exact result when it is a whole number REAL keeps, else nothing.
  std::optional<std::int64_t> (*exact)(std::int64_t, std::int64_t);
};

std::optional<std::int64_t> inRange(std::int64_t value) {
  if (value <= -exactLimit || value >= exactLimit) return std::nullopt;
  return value;
}

// The operands are below 2^41, so only their product may leave 64 bits.
std::optional<std::int64_t> exactProduct(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return inRange(product);
}

const Operation operations[] = {
    {"+", wholeSum, [](Real a, Real b) { return a + b; },
     [](std::int64_t a, std::int64_t b) { return inRange(a + b); }},
    {"-", wholeDifference, [](Real a, Real b) { return a - b; },
     [](std::int64_t a, std::int64_t b) { return inRange(a - b); }},
    {"*", wholeProduct, [](Real a, Real b) { return a * b; },
     exactProduct},
    {"/", wholeQuotient, [](Real a, Real b) { return a / b; },
     [](std::int64_t a, std::int64_t b) -> std::optional<std::int64_t> {
       if (b == 0 || a % b != 0) return std::nullopt;
       return a / b;
     }},
    {"%", wholeRemainder, remainderOf,
     [](std::int64_t a, std::int64_t b) -> std::optional<std::int64_t> {
       if (a < int32Low || a > int32High || b < int32Low || b > int32High || b == 0) return std::nullopt;
       return a % b;
     }},
};

std::uint64_t bitsOf(Real value) { return std::bit_cast<std::uint64_t>(value.toDouble()); }

TEST(WholeNumbers, OperationsGiveWhatRealGivesOrRefuse) {
  for (const Operation& operation : operations) {
    for (const Operands& operands : operandCases) {
      SCOPED_TRACE(::testing::Message() << operands.left << ' ' << operation.name << ' ' << operands.right);
      const std::int64_t whole = operation.whole(operands.left, operands.right);
      const std::optional<std::int64_t> exact = operation.exact(operands.left, operands.right);
      if (!exact) {
        EXPECT_EQ(whole, notWhole);
        continue;
      }
      ASSERT_EQ(whole, *exact);
      const Real real = operation.real(Real::fromInteger(operands.left), Real::fromInteger(operands.right));
      EXPECT_EQ(bitsOf(Real::fromInteger(whole)), bitsOf(real));
    }
  }
}

TEST(WholeNumbers, NotWholePassesOn) {
  for (const Operation& operation : operations) {
    EXPECT_EQ(operation.whole(notWhole, 1), notWhole) << operation.name;
    EXPECT_EQ(operation.whole(1, notWhole), notWhole) << operation.name;
  }
  EXPECT_EQ(wholeNegation(notWhole), notWhole);
  EXPECT_EQ(wholeNegation(-5), 5);
}

// The store rule on a whole number is that of its REAL: truncation to 32 bits wraps, and
// each type keeps its low bits.
TEST(WholeNumbers, StoreWrapsAsRealDoes) {
  constexpr std::int64_t values[] = {0,      1,          -1,         255,        256,         -129,
                                     32767,  32768,      -32769,     65535,      65536,       int32High,
                                     int32Low, int32High + 1, int32Low - 1, exactLimit - 1, -(exactLimit - 1)};
  constexpr ValueType types[] = {ValueType::Integer, ValueType::Word, ValueType::Byte, ValueType::LongInt};
  for (const ValueType type : types) {
    for (const std::int64_t value : values) {
      SCOPED_TRACE(::testing::Message() << value << " into type " << static_cast<int>(type));
      std::array<std::uint8_t, 8> byWhole{};
      std::array<std::uint8_t, 8> byReal{};
      storeWhole(type, byWhole.data(), value);
      storeNumber(type, byReal.data(), Real::fromInteger(value));
      EXPECT_EQ(byWhole, byReal);
      EXPECT_EQ(bitsOf(Real::fromInteger(readWhole(type, byWhole.data()))), bitsOf(readNumber(type, byReal.data())));
    }
  }
}

}  // namespace
}  // namespace tarnwell
