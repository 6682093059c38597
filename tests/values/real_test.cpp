#include "values/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarnwell {
namespace {

// Lowest positive magnitude: anything that still lies below it after rounding becomes zero.
const double smallest = std::ldexp(1.0, -128);
// A one followed by 39 one bits, scaled to the top exponent. Neighbouring REALs here are 2^87
// apart, and the last bit is odd, which decides the tie tested in the range errors.
const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

double twoTo(int exponent) { return std::ldexp(1.0, exponent); }

struct RoundingCase {
  const char* what;
  double input;
  double expected;
};

TEST(RealTest, RoundsToFortySignificantBits) {
  // Near 1 the step between REALs is 2^-39, so 2^-40 is exactly half a step and ties go to the
  // even last bit. 1 + 3 * 2^-40 lies between 1 + 2^-39 (odd) and 1 + 2^-38 (even), hence up.
  // Range is judged after rounding: smallest * (1 - 2^-42) is a quarter step short of smallest and
  // survives, while half of smallest becomes zero.
  const std::vector<RoundingCase> cases = {
      {"39 bits behind the first are kept", 1 + twoTo(-39), 1 + twoTo(-39)},
      {"halfway to an even neighbour goes down", 1 + twoTo(-40), 1.0},
      {"halfway to an odd neighbour goes up", 1 + 3 * twoTo(-40), 1 + twoTo(-38)},
      {"just above halfway goes up", 1 + twoTo(-40) + twoTo(-52), 1 + twoTo(-39)},
      {"a carry moves the exponent", 2 - twoTo(-41), 2.0},
      {"negative values round by magnitude", -(1 + 3 * twoTo(-40)), -(1 + twoTo(-38))},
      {"the smallest REAL stays", smallest, smallest},
      {"rounding up to the smallest REAL", smallest * (1 - twoTo(-42)), smallest},
      {"below the smallest REAL is zero", smallest / 2, 0.0},
      {"negative below the smallest is zero", -smallest * 0.75, 0.0},
      {"the largest REAL stays", largest, largest},
      {"just above the largest rounds back to it", largest + twoTo(85), largest},
  };
  for (const auto& testCase : cases) {
    const Real value = Real::fromDouble(testCase.input);
    EXPECT_EQ(value.toDouble(), testCase.expected) << testCase.what;
    // The equality above cannot see this, because -0.0 == 0.0 is true for doubles.
    EXPECT_FALSE(std::signbit(value.toDouble()) && value.isZero()) << testCase.what << ": negative zero";
  }
  // Ten hex digits hold 40 bits after the point, but only 39 are available, so the last digit must
  // be even: the repeating 9s round up to a.
  EXPECT_EQ(Real::fromDouble(0.1).toDouble(), 0x1.999999999ap-4);
  EXPECT_EQ(Real::fromInteger(2147483647).toDouble(), 2147483647.0);
  EXPECT_EQ(Real::fromInteger(-2147483648LL).toDouble(), -2147483648.0);
}

struct RangeErrorCase {
  const char* what;
  double input;
  const char* message;
};

TEST(RealTest, OutOfRangeAndNaNThrow) {
  // Half a step above largest is 2^86. That tie goes to the even neighbour, 2^127, which has no
  // REAL, so it throws, whereas adding 2^85 rounds back to largest in the rounding test.
  const std::vector<RangeErrorCase> cases = {
      {"2^127", twoTo(127), "Floating point overflow"},
      {"halfway above the largest rounds out of range", largest + twoTo(86), "Floating point overflow"},
      {"negative overflow", -twoTo(130), "Floating point overflow"},
      {"infinity", std::numeric_limits<double>::infinity(), "Floating point overflow"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "Invalid floating point operation"},
  };
  for (const auto& testCase : cases) {
    // Written as try and catch because the message has to be checked as well as the exception
    // type.
    try {
      Real::fromDouble(testCase.input);
      ADD_FAILURE() << testCase.what << ": no RealError";
    } catch (const RealError& error) {
      EXPECT_STREQ(error.what(), testCase.message) << testCase.what;
    }
  }
}

// The two ends of the range behave differently: a result too large throws, a result too small
// quietly becomes zero. The range is also lopsided, so 1 / smallest is 2^128 and overflows.
TEST(RealTest, ArithmeticStaysInRange) {
  const Real big = Real::fromDouble(largest);
  const Real tiny = Real::fromDouble(smallest);
  const Real one = Real::fromInteger(1);
  EXPECT_THROW(big + big, RealError);
  EXPECT_THROW(big * Real::fromInteger(2), RealError);
  EXPECT_THROW(-big - big, RealError);
  EXPECT_THROW(one / tiny, RealError);
  EXPECT_TRUE((tiny * Real::fromDouble(0.5)).isZero());
  EXPECT_TRUE((tiny / Real::fromInteger(4)).isZero());
  try {
    one / Real{};
    ADD_FAILURE() << "division by zero did not throw";
  } catch (const RealError& error) {
    EXPECT_STREQ(error.what(), "Division by zero");
  }
  EXPECT_FALSE(std::signbit((Real::fromDouble(-1.5) + Real::fromDouble(1.5)).toDouble()));
  // Plain double negation of zero would give -0.0, so Real has to clear the sign itself.
  EXPECT_FALSE(std::signbit((-Real{}).toDouble()));
}

struct OperationCase {
  const char* what;
  char operation;
  double left;
  double right;
  double expected;
};

// Results whose double lies exactly halfway between two REALs, though the exact result
// does not: rounding the double alone would pick the wrong neighbour.
TEST(RealTest, ArithmeticRoundsTheExactResult) {
  // In the first row the exact sum is 1 + 2^-40 + 2^-79. A double near 1 has steps of 2^-52 and
  // loses the 2^-79, leaving a perfect tie that would go to the even 1.0. The exact sum is above
  // the tie, so 1 + 2^-39 is right. The product row works the same way with an exact value of 1 +
  // 2^-40 + 2^-59.
  const std::vector<OperationCase> cases = {
      {"sum above a halfway double", '+', 1.0, twoTo(-40) + twoTo(-79), 1 + twoTo(-39)},
      {"difference below a halfway double", '-', 1 + twoTo(-39), twoTo(-40) + twoTo(-79), 1.0},
      {"product above a halfway double", '*', 1 + twoTo(-20), 1 - twoTo(-20) + twoTo(-39), 1 + twoTo(-39)},
      {"quotient on a halfway double", '/', 0x1.2e35a25c8cp+0, 0x1.39197b9a4cp+0, 0x1.ee31229c6ap-1},
      {"another quotient", '/', 0x1.3f89e6fb76p+0, 0x1.04e50210cp+0, 0x1.398b3dedbep+0},
      {"plain sum", '+', 0.5, 0.25, 0.75},
      {"seven halves", '/', 7.0, 2.0, 3.5},
  };
  for (const auto& testCase : cases) {
    const Real left = Real::fromDouble(testCase.left);
    const Real right = Real::fromDouble(testCase.right);
    // Operands must already be exact REALs; if fromDouble rounded one, the row would no longer
    // test the rounding of the operation. A failure here ends the whole test, skipping later rows.
    ASSERT_EQ(left.toDouble(), testCase.left) << testCase.what << ": operand is no REAL";
    ASSERT_EQ(right.toDouble(), testCase.right) << testCase.what << ": operand is no REAL";
    Real result;
    switch (testCase.operation) {
      case '+': result = left + right; break;
      case '-': result = left - right; break;
      case '*': result = left * right; break;
      // Any character other than the three above counts as division.
      default: result = left / right; break;
    }
    EXPECT_EQ(result.toDouble(), testCase.expected) << testCase.what;
  }
}

struct ImageCase {
  double value;
  RealImage image;
};

TEST(RealTest, ImageLayout) {
  // The first byte is the binary exponent plus 129, and the other five hold the fraction, lowest
  // byte first. The leading one bit is not stored; its place, the top bit of the last byte,
  // carries the sign. For example 10 is 1.25 * 2^3, giving 132 and a fraction of .25, which is
  // 0x20.
  const std::vector<ImageCase> cases = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {129, 0, 0, 0, 0, 0}},
      {-1.0, {129, 0, 0, 0, 0, 0x80}},
      {1.5, {129, 0, 0, 0, 0, 0x40}},
      {0.5, {128, 0, 0, 0, 0, 0}},
      {10.0, {132, 0, 0, 0, 0, 0x20}},
      {1 + twoTo(-39), {129, 1, 0, 0, 0, 0}},
      {smallest, {1, 0, 0, 0, 0, 0}},
      {-largest, {255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& testCase : cases) {
    const Real value = Real::fromDouble(testCase.value);
    EXPECT_EQ(value.toImage(), testCase.image) << testCase.value;
    EXPECT_EQ(Real::fromImage(testCase.image).toDouble(), testCase.value) << testCase.value;
  }
  // A zero exponent byte means zero whatever the other bytes hold.
  EXPECT_TRUE(Real::fromImage({0, 0xFF, 0x12, 0, 0, 0x80}).isZero());
  for (const double value : {0.1, -3.14159, 1e-30, 123456789.0, -7e37, largest}) {
    // Values such as 0.1 are rounded on entry, so the round trip is compared with the rounded Real
    // and not with the double.
    const Real real = Real::fromDouble(value);
    EXPECT_EQ(Real::fromImage(real.toImage()), real) << value;
  }
}

struct StandardCase {
  double value;
  const char* text;
};

TEST(RealTest, StandardForm) {
  // Eleven significant digits, with a blank in place of a plus sign. Decimal ties go away from
  // zero, unlike the ties to even used when a Real is formed. The digits come from the stored
  // value: 9.99999999995 is held as about 9.999999999956, which rounds up to 10.
  const std::vector<StandardCase> cases = {
      {0.0, " 0.0000000000E+00"},
      {1.0, " 1.0000000000E+00"},
      {1.5, " 1.5000000000E+00"},
      {-0.25, "-2.5000000000E-01"},
      {0.1, " 1.0000000000E-01"},
      {100.0, " 1.0000000000E+02"},
      {12345678902.5, " 1.2345678903E+10"},   // exactly halfway: away from zero
      {-12345678902.5, "-1.2345678903E+10"},
      {123456789025.0, " 1.2345678903E+11"},
      {123456789024.0, " 1.2345678902E+11"},
      {9.99999999995, " 1.0000000000E+01"},   // the carry reaches the exponent
      {-9.99999999995, "-1.0000000000E+01"},
      {9.99999999994, " 9.9999999999E+00"},
      {largest, " 1.7014118346E+38"},
      {-largest, "-1.7014118346E+38"},
      {smallest, " 2.9387358771E-39"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(formatStandard(Real::fromDouble(testCase.value)), testCase.text) << testCase.value;
  }
  EXPECT_EQ(formatStandard(realPi()), " 3.1415926536E+00");
}

struct FixedCase {
  double value;
  int width;
  const char* text;
};

TEST(RealTest, FixedForm) {
  // Rounds to a whole number with halves away from zero, and a result of zero loses its minus
  // sign. Width is a minimum: short text is padded on the left, longer text is never cut. Large
  // values print every digit of the stored REAL, which is why -1e30 does not show as a one
  // followed by zeros.
  const std::vector<FixedCase> cases = {
      {5.0, 0, "5"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {2.5, 3, "  3"},
      {2.4999, 0, "2"},
      {-0.4, 0, "0"},
      {-0.4, 2, " 0"},
      {-7.0, 4, "  -7"},
      {123456.0, 3, "123456"},
      {10000000000.5, 0, "10000000001"},
      {largest, 0, "170141183460314489226776631181521715200"},
      {-1e30, 0, "-999999999999534741748122124288"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(formatFixed(Real::fromDouble(testCase.value), testCase.width), testCase.text)
        << testCase.value << " : " << testCase.width;
  }
}

struct ConversionCase {
  const char* text;
  // Zero for success, otherwise the 1-based place of the offending character. Text that ends too
  // early, or a value out of range, reports one past the end, so "1e39" gives 5.
  int position;
  double value;
};

TEST(RealTest, ConvertNumber) {
  // Leading blanks are accepted, trailing ones are not, and a digit must come before the point.
  // Too small a value converts to zero without an error, and a zero mantissa stays zero however
  // large the exponent.
  const std::vector<ConversionCase> cases = {
      {"12.5", 0, 12.5},
      {" 7", 0, 7.0},
      {"+3", 0, 3.0},
      {"-1.5e-3", 0, -0x1.89374bc6a8p-10},
      {"2E+4", 0, 20000.0},
      {"1.", 0, 1.0},
      {"1.e2", 0, 100.0},
      {"0.1", 0, 0x1.999999999ap-4},
      {"1e-50", 0, 0.0},
      {"1e-400", 0, 0.0},
      {"0.0e99999999999999999999", 0, 0.0},
      {"1.7014118346e38", 0, 0x1.fffffffffap+126},
      // Texts at or near halfway between two REALs, whose nearest double is that halfway
      // point: the text's own digits decide.
      {"1.0000000000009094947017729282379150390625", 0, 1.0},
      {"1.00000000000090949470177292823791503906250001", 0, 1 + twoTo(-39)},
      {"0.0100000000000090949470177292823791503906250001e2", 0, 1 + twoTo(-39)},
      {"1.00000000000090949470177292823791503906249999", 0, 1.0},
      {"1.0000000000027284841053187847137451171875", 0, 1 + twoTo(-38)},
      {"1.00000000000272848410531878471374511718749999", 0, 1 + twoTo(-39)},
      {"12a", 3, 0.0},
      {"", 1, 0.0},
      {"   ", 4, 0.0},
      {"-", 2, 0.0},
      {".5", 1, 0.0},
      {"7 ", 2, 0.0},
      {"1E", 3, 0.0},
      {"1e+", 4, 0.0},
      {"1e5x", 4, 0.0},
      {"1.5.2", 4, 0.0},
      {"--1", 2, 0.0},
      {"1E5+", 4, 0.0},
      {"1e39", 5, 0.0},
      {"-1e39", 6, 0.0},
      {"1.70141183461e38", 17, 0.0},
      {"1e400", 6, 0.0},
      {"1e99999999999999999999", 23, 0.0},
  };
  for (const auto& testCase : cases) {
    // Starts at a value no row expects, so a conversion that failed without setting the result to
    // zero would be noticed.
    Real result = Real::fromInteger(99);
    EXPECT_EQ(convertNumber(testCase.text, result), testCase.position) << '"' << testCase.text << '"';
    EXPECT_EQ(result.toDouble(), testCase.value) << '"' << testCase.text << '"';
  }
}

TEST(RealTest, TruncateToInt32) {
  // The fraction is dropped toward zero, then only the low 32 bits are kept and read as signed, so
  // 2^32 gives 0 and 2^31 turns negative. For 1e20 the REAL step is 2^27, and the rounded value
  // ends in 0x60000000, which is 1610612736.
  const std::vector<std::pair<double, std::int32_t>> cases = {
      {2.9, 2},
      {-2.9, -2},
      {2147483647.0, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {4294967296.0, 0},
      {4294967297.5, 1},
      {-2147483649.0, 2147483647},
      {-4294967295.0, 1},
      {1e20, 1610612736},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(truncateToInt32(Real::fromDouble(value)), expected) << value;
  }
}

TEST(RealTest, PiIsTheNearestReal) {
  const double pi = realPi().toDouble();
  EXPECT_EQ(pi, Real::fromDouble(3.14159265358979323846).toDouble());
  // REALs near pi are about 3.6e-12 apart, so this tolerance admits one REAL only and would reject
  // either neighbour.
  EXPECT_NEAR(pi, 3.1415926535883, 1e-13);
}

}  // namespace
}  // namespace tarnwell
