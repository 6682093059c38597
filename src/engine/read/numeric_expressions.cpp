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

#include "engine/read/expression_values.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

Real readSum(Interpreter& interpreter);

// A call of a function with a numeric result, its value taken from the result slot.
Real readFunctionNumber(Interpreter& interpreter) {
  const ValueType resultType = interpreter.prepareRoutineResult();
  if (!isNumericType(resultType)) interpreter.reportError(message::functionTypeMismatch);
  interpreter.invokeRoutine();
  return numberInSlot(interpreter.callArea().results, resultType);
}

// Whether a token after an operand continues a numeric expression: an operator of a
// sum, a term or a power.
bool continuesNumber(TokenCode code) {
  return code == TokenCode::Plus || code == TokenCode::Minus || code == TokenCode::Star || code == TokenCode::Slash ||
         code == TokenCode::Percent || code == TokenCode::Power;
}

// operand = number | variable | function [( arguments )]
Real readOperand(Interpreter& interpreter) {
  switch (interpreter.nextToken()) {
    case TokenCode::RealLiteral:
    case TokenCode::IntegerLiteral: {
      const Token& literal = interpreter.lastToken();
      if (!literal.numberConverts) interpreter.reportError(message::typeMismatchExpectingNumeric);
      return literal.number;
    }
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      const Variable& variable = interpreter.currentVariable();
      if (!isNumericType(variable.type)) interpreter.reportError(message::variableTypeMismatch);
      return readNumber(variable.type, variable.storage);
    }
    case TokenCode::RoutineName: return readFunctionNumber(interpreter);
    default: interpreter.reportError(std::string(message::typeMismatchBeforeToken).append(interpreter.tokenText()));
  }
}

// factor = ( sum ) | operand
Real readFactor(Interpreter& interpreter) {
  if (interpreter.peekToken() != TokenCode::LeftParen) return readOperand(interpreter);
  interpreter.checkStack();
  interpreter.nextToken();
  const Real value = readSum(interpreter);
  if (interpreter.nextToken() != TokenCode::RightParen) interpreter.reportError(message::expectingClosingParenthesis);
  return value;
}

// signed = [+|-] factor
Real readSignedFactor(Interpreter& interpreter) {
  const TokenCode next = interpreter.peekToken();
  if (next != TokenCode::Plus && next != TokenCode::Minus) return readFactor(interpreter);
  interpreter.nextToken();
  const Real value = readFactor(interpreter);
  return next == TokenCode::Minus ? -value : value;
}

// power = signed [POWER signed]
Real readPower(Interpreter& interpreter) {
  const Real value = readSignedFactor(interpreter);
  if (interpreter.peekToken() != TokenCode::Power) return value;
  interpreter.nextToken();
  return powerOf(value, readSignedFactor(interpreter));
}

// term = power { (*|/|%) power }
Real readTerm(Interpreter& interpreter) {
  Real value = readPower(interpreter);
  for (;;) {
    const TokenCode next = interpreter.peekToken();
    if (next != TokenCode::Star && next != TokenCode::Slash && next != TokenCode::Percent) return value;
    interpreter.nextToken();
    value = applyOperator(next, value, readPower(interpreter));
  }
}

// sum = term { (+|-) term }
Real readSum(Interpreter& interpreter) {
  Real value = readTerm(interpreter);
  for (;;) {
    const TokenCode next = interpreter.peekToken();
    if (next != TokenCode::Plus && next != TokenCode::Minus) return value;
    interpreter.nextToken();
    value = applyOperator(next, value, readTerm(interpreter));
  }
}

}  // namespace

Real Interpreter::evalNumeric() {
  // A number literal that the next token on its line does not continue is its own value,
  // read as the reader reads it: the common label of a CASE, limit of a FOR, argument.
  if (const Position& at = cursor_.position; at.index + 1 < at.run->count) {
    const Token& literal = at.run->tokens[at.index];
    const Token& after = at.run->tokens[at.index + 1];
    if (literal.kind == TokenKind::Fixed && literal.numberConverts && after.kind == TokenKind::Fixed &&
        !continuesNumber(after.code)) {
      nextToken();
      return literal.number;
    }
  }
  if (Plan* plan = plans_.find(*this, PlanKind::Number)) return PlanBook::runNumber(*this, *plan);
  try {
    return readSum(*this);
  } catch (const RealError& error) {
    reportError(error.what());
  }
}

}  // namespace tarnwell
