#include "engine/read/expression_values.h"

#include <cmath>
#include <limits>

#include "engine/messages.h"

namespace tarnwell {

Real remainderOf(Real left, Real right) {
  const double x = std::trunc(left.toDouble());
  const double y = std::trunc(right.toDouble());
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (x < lowest || x > highest || y < lowest || y > highest) throw RealError(message::integerOverflow);
  if (y == 0) throw RealError(message::divisionByZero);
  const auto a = static_cast<std::int64_t>(x);
  const auto b = static_cast<std::int64_t>(y);
  return Real::fromInteger(a % b);
}

Real powerOf(Real base, Real exponent) {
  if (base.isZero()) return Real::fromInteger(exponent.isZero() ? 1 : 0);
  const double x = base.toDouble();
  const double magnitude = std::exp(exponent.toDouble() * std::log(std::fabs(x)));
  return Real::fromDouble(x < 0 ? -magnitude : magnitude);
}

bool isComparison(TokenCode token) {
  switch (token) {
    case TokenCode::Equal:
    case TokenCode::Greater:
    case TokenCode::Less:
    case TokenCode::NotEqual:
    case TokenCode::GreaterEqual:
    case TokenCode::LessEqual: return true;
    default: return false;
  }
}

}  // namespace tarnwell
