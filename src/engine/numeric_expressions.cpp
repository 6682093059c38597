// Numeric expressions, computed in REAL while they are read, one function per level:
//   sum    = term { (+|-) term }
//   term   = power { (*|/|%) power }
//   power  = signed [POWER signed]
//   signed = [+|-] factor
//   factor = ( sum ) | operand

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/interpreter.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// x % y on the operands truncated to signed 32-bit integers; the sign is x's.
Real remainderOf(Real left, Real right) {
  const double x = std::trunc(left.toDouble());
  const double y = std::trunc(right.toDouble());
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (x < lowest || x > highest || y < lowest || y > highest) throw RealError("Integer overflow");
  if (y == 0) throw RealError("Division by zero");
  const auto a = static_cast<std::int64_t>(x);
  const auto b = static_cast<std::int64_t>(y);
  return Real::fromInteger(a % b);
}

// x POWER y: 1 or 0 for a zero x, otherwise exp(y * ln |x|) with x's sign.
Real powerOf(Real base, Real exponent) {
  if (base.isZero()) return Real::fromInteger(exponent.isZero() ? 1 : 0);
  const double x = base.toDouble();
  const double magnitude = std::exp(exponent.toDouble() * std::log(std::fabs(x)));
  return Real::fromDouble(x < 0 ? -magnitude : magnitude);
}

}  // namespace

Real Interpreter::evalNumeric() {
  try {
    return readSum();
  } catch (const RealError& error) {
    reportError(error.what());
  }
}

// sum = term { (+|-) term }
Real Interpreter::readSum() {
  Real value = readTerm();
  for (;;) {
    const TokenCode next = peekToken();
    if (next != TokenCode::Plus && next != TokenCode::Minus) return value;
    nextToken();
    const Real right = readTerm();
    value = next == TokenCode::Plus ? value + right : value - right;
  }
}

// term = power { (*|/|%) power }
Real Interpreter::readTerm() {
  Real value = readPower();
  for (;;) {
    const TokenCode next = peekToken();
    if (next != TokenCode::Star && next != TokenCode::Slash && next != TokenCode::Percent) return value;
    nextToken();
    const Real right = readPower();
    if (next == TokenCode::Star) {
      value = value * right;
    } else if (next == TokenCode::Slash) {
      value = value / right;
    } else {
      value = remainderOf(value, right);
    }
  }
}

// power = signed [POWER signed]
Real Interpreter::readPower() {
  const Real value = readSignedFactor();
  if (peekToken() != TokenCode::Power) return value;
  nextToken();
  return powerOf(value, readSignedFactor());
}

// signed = [+|-] factor
Real Interpreter::readSignedFactor() {
  const TokenCode next = peekToken();
  if (next != TokenCode::Plus && next != TokenCode::Minus) return readFactor();
  nextToken();
  const Real value = readFactor();
  return next == TokenCode::Minus ? -value : value;
}

// factor = ( sum ) | operand
Real Interpreter::readFactor() {
  if (peekToken() != TokenCode::LeftParen) return readOperand();
  checkStack();
  nextToken();
  const Real value = readSum();
  if (nextToken() != TokenCode::RightParen) reportError("Expecting \")\" character");
  return value;
}

// operand = number | variable | function [( arguments )]
Real Interpreter::readOperand() {
  switch (nextToken()) {
    case TokenCode::RealLiteral:
    case TokenCode::IntegerLiteral: {
      Real value;
      if (convertNumber(tokenText_, value) != 0) reportError("Type Mismatch, expecting numeric value");
      return value;
    }
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      const VariableRecord& variable = variables_->current();
      if (!isNumericType(toValueType(variable.valueType))) reportError("Variable Type Mismatch");
      return readNumber(toValueType(variable.valueType), variable.storage);
    }
    case TokenCode::RoutineName: return readFunctionNumber();
    default: reportError("Type Mismatch - " + std::string(tokenText_));
  }
}

// A call of a function with a numeric result, its value taken from the result slot.
Real Interpreter::readFunctionNumber() {
  const ValueType resultType = prepareRoutineResult();
  if (!isNumericType(resultType)) reportError("Function Type Mismatch");
  invokeRoutine();
  const ResultSlots& slots = callArea().results;
  switch (resultType) {
    case ValueType::Real: return slots.real;
    case ValueType::Integer: return Real::fromInteger(slots.integer);
    case ValueType::Word: return Real::fromInteger(slots.word);
    case ValueType::Byte: return Real::fromInteger(slots.byte);
    default: return Real::fromInteger(slots.longint);
  }
}

}  // namespace tarnwell
