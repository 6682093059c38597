// Conditions, always in parentheses:
//   condition   = ( disjunction [(=|<>) disjunction] )
//   disjunction = exclusion { OR exclusion }
//   exclusion   = conjunction { XOR conjunction }
//   conjunction = negation { AND negation }
//   negation    = [NOT] primary
//   primary     = ( condition ) | comparison | TRUE | FALSE | variable | function

#include <string>

#include "engine/read/expression_values.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

namespace {

bool readDisjunction(Interpreter& interpreter);

// TRUE | FALSE | BOOLEAN variable | BOOLEAN function
bool readBooleanValue(Interpreter& interpreter) {
  switch (interpreter.nextToken()) {
    case TokenCode::True: return true;
    case TokenCode::False: return false;
    case TokenCode::RoutineName:
      if (interpreter.prepareRoutineResult() != ValueType::Boolean) {
        interpreter.reportError(message::functionTypeMismatch);
      }
      interpreter.invokeRoutine();
      return interpreter.callArea().results.boolean != 0;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      const Variable& variable = interpreter.currentVariable();
      if (variable.type != ValueType::Boolean) interpreter.reportError(message::varaibleTypeMismatch);
      return *static_cast<const std::uint8_t*>(variable.storage) != 0;
    }
    default: interpreter.reportError(message::expectingBooleanExpression);
  }
}

// Reads a comparison operator; `message` unless it is one of `allowed`.
TokenCode readComparisonOperator(Interpreter& interpreter, bool (*allowed)(TokenCode), std::string_view message) {
  const TokenCode operation = interpreter.nextToken();
  if (!allowed(operation)) interpreter.reportError(message);
  return operation;
}

bool isPointerComparison(TokenCode token) { return token == TokenCode::Equal || token == TokenCode::NotEqual; }

// numbers, strings or pointers compared, else a boolean value.
bool readComparison(Interpreter& interpreter) {
  if (interpreter.startsNumeric()) {
    const Real left = interpreter.evalNumeric();
    const TokenCode operation = readComparisonOperator(interpreter, isComparison, message::operatorExpected);
    return compareValues(left, operation, interpreter.evalNumeric());
  }
  if (interpreter.startsString()) {
    const std::string left = interpreter.evalString();
    const TokenCode operation = readComparisonOperator(interpreter, isComparison, message::operatorExpected);
    return compareValues(left, operation, interpreter.evalString());
  }
  if (interpreter.startsPointer()) {
    const std::uint64_t left = interpreter.evalPointer();
    const TokenCode operation =
        readComparisonOperator(interpreter, isPointerComparison, message::pointerOperatorExpected);
    return compareValues(left, operation, interpreter.evalPointer());
  }
  return readBooleanValue(interpreter);
}

// primary = ( condition ) | comparison | boolean value
bool readPrimary(Interpreter& interpreter) {
  if (interpreter.peekToken() != TokenCode::LeftParen) return readComparison(interpreter);
  interpreter.checkStack();
  interpreter.nextToken();
  const bool value = interpreter.readCondition();
  interpreter.expectToken(TokenCode::RightParen, ")");
  return value;
}

// negation = [NOT] primary
bool readNegation(Interpreter& interpreter) {
  if (interpreter.peekToken() != TokenCode::Not) return readPrimary(interpreter);
  interpreter.nextToken();
  return !readPrimary(interpreter);
}

// conjunction = negation { AND negation }
bool readConjunction(Interpreter& interpreter) {
  bool value = readNegation(interpreter);
  while (interpreter.peekToken() == TokenCode::And) {
    interpreter.nextToken();
    value = readNegation(interpreter) && value;
  }
  return value;
}

// exclusion = conjunction { XOR conjunction }
bool readExclusion(Interpreter& interpreter) {
  bool value = readConjunction(interpreter);
  while (interpreter.peekToken() == TokenCode::Xor) {
    interpreter.nextToken();
    value = readConjunction(interpreter) != value;
  }
  return value;
}

// disjunction = exclusion { OR exclusion }
bool readDisjunction(Interpreter& interpreter) {
  bool value = readExclusion(interpreter);
  while (interpreter.peekToken() == TokenCode::Or) {
    interpreter.nextToken();
    value = readExclusion(interpreter) || value;
  }
  return value;
}

}  // namespace

bool Interpreter::readCondition() {
  if (Plan* plan = plans_.find(*this, PlanKind::Condition)) return PlanBook::runCondition(*this, *plan);
  expectToken(TokenCode::LeftParen, "(");
  bool value = readDisjunction(*this);
  const TokenCode next = peekToken();
  if (next == TokenCode::Equal || next == TokenCode::NotEqual) {
    nextToken();
    const bool right = readDisjunction(*this);
    value = next == TokenCode::Equal ? value == right : value != right;
  }
  expectToken(TokenCode::RightParen, ")");
  return value;
}

bool Interpreter::startsNumeric() {
  switch (peekToken()) {
    case TokenCode::RealLiteral:
    case TokenCode::IntegerLiteral:
    case TokenCode::LeftParen:
    case TokenCode::Plus:
    case TokenCode::Minus: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return isNumericType(currentVariable().type);
    case TokenCode::RoutineName: return isNumericType(prepareRoutineResult());
    default: return false;
  }
}

bool Interpreter::startsString() {
  switch (peekToken()) {
    case TokenCode::StringLiteral: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return isStringType(currentVariable().type);
    case TokenCode::RoutineName: return isStringType(prepareRoutineResult());
    default: return false;
  }
}

bool Interpreter::startsPointer() {
  switch (peekToken()) {
    case TokenCode::Nil: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return currentVariable().type == ValueType::Pointer;
    case TokenCode::RoutineName: return prepareRoutineResult() == ValueType::Pointer;
    default: return false;
  }
}

}  // namespace tarnwell
