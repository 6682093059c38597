#pragma once

// The operations of expressions on their values, shared by the readers that compute an
// expression while they read it and by compiled expressions (plans.h), so that both
// compute exactly the same.

#include <cstdint>
#include <string>

#include "engine/text/token_code.h"
#include "values/native_call.h"
#include "values/real.h"

namespace tarnwell {

// x % y on the operands truncated to signed 32-bit integers; the sign is x's. Throws
// RealError for a zero divisor or operands beyond 32 bits.
Real remainderOf(Real left, Real right);

// x POWER y: 1 or 0 for a zero x, otherwise exp(y * ln |x|) with x's sign.
Real powerOf(Real base, Real exponent);

// left + - * / % right, by the operator's token.
inline Real applyOperator(TokenCode operation, Real left, Real right) {
  switch (operation) {
    case TokenCode::Plus: return left + right;
    case TokenCode::Minus: return left - right;
    case TokenCode::Star: return left * right;
    case TokenCode::Slash: return left / right;
    default: return remainderOf(left, right);
  }
}

// The numeric result slot of `type` as a REAL: INTEGER and LONGINT signed, WORD and BYTE
// unsigned, all exact.
inline Real numberInSlot(const ResultSlots& slots, ValueType type) {
  switch (type) {
    case ValueType::Real: return slots.real;
    case ValueType::Integer: return Real::fromInteger(slots.integer);
    case ValueType::Word: return Real::fromInteger(slots.word);
    case ValueType::Byte: return Real::fromInteger(slots.byte);
    default: return Real::fromInteger(slots.longint);
  }
}

// Whether a comparison operator's token is one: = > < <> >= <=.
bool isComparison(TokenCode token);

// left op right for one of the six comparison operators.
template <class Value>
bool compareValues(const Value& left, TokenCode operation, const Value& right) {
  switch (operation) {
    case TokenCode::Equal: return left == right;
    case TokenCode::Greater: return left > right;
    case TokenCode::Less: return left < right;
    case TokenCode::NotEqual: return left != right;
    case TokenCode::GreaterEqual: return left >= right;
    default: return left <= right;
  }
}

}  // namespace tarnwell
