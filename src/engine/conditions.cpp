// Conditions, always in parentheses:
//   condition   = ( disjunction [(=|<>) disjunction] )
//   disjunction = exclusion { OR exclusion }
//   exclusion   = conjunction { XOR conjunction }
//   conjunction = negation { AND negation }
//   negation    = [NOT] primary
//   primary     = ( condition ) | comparison | TRUE | FALSE | variable | function

#include <string>

#include "engine/interpreter.h"

namespace tarnwell {

namespace {

// Reads a parenthesised condition and works out its value in the same pass. Control descends from
// readCondition through one method per precedence level, OR binding loosest, then XOR, AND and
// NOT, down to readPrimary, which recurses into readCondition or reads a comparison or boolean
// value. Each level peeks and consumes a token only when it is its own operator, leaving the rest
// to its caller. Operands are evaluated as they are read, with no short circuit.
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

// The operator must have been checked beforehand, since any code not listed falls to the default
// and compares as <=.
template <class Value>
bool compare(const Value& left, TokenCode operation, const Value& right) {
  switch (operation) {
    case TokenCode::Equal: return left == right;
    case TokenCode::Greater: return left > right;
    case TokenCode::Less: return left < right;
    case TokenCode::NotEqual: return left != right;
    case TokenCode::GreaterEqual: return left >= right;
    default: return left <= right;
  }
}

}  // namespace

bool Interpreter::readCondition() {
  expectToken(TokenCode::LeftParen, "(");
  bool value = readDisjunction();
  const TokenCode next = peekToken();
  // An = between numbers, strings or pointers was already consumed by readComparison, so one met
  // here compares truth values: in (1 = 1 = FALSE) the left side is true and the result false.
  // Only one is taken; a second meets the expected parenthesis.
  if (next == TokenCode::Equal || next == TokenCode::NotEqual) {
    nextToken();
    const bool right = readDisjunction();
    value = next == TokenCode::Equal ? value == right : value != right;
  }
  expectToken(TokenCode::RightParen, ")");
  return value;
}

bool Interpreter::readDisjunction() {
  bool value = readExclusion();
  while (peekToken() == TokenCode::Or) {
    nextToken();
    // The call stands left of || so that it runs even when value is already true; the other way
    // round, the operand's tokens would stay unread.
    value = readExclusion() || value;
  }
  return value;
}

bool Interpreter::readExclusion() {
  bool value = readConjunction();
  while (peekToken() == TokenCode::Xor) {
    nextToken();
    // Chains from the left: TRUE XOR TRUE XOR TRUE gives false, then true.
    value = readConjunction() != value;
  }
  return value;
}

bool Interpreter::readConjunction() {
  bool value = readNegation();
  while (peekToken() == TokenCode::And) {
    nextToken();
    // Reading comes first here too: after FALSE the right operand is still consumed, and a routine
    // called in it still runs.
    value = readNegation() && value;
  }
  return value;
}

bool Interpreter::readNegation() {
  // NOT covers a whole comparison, so NOT 1 = 2 is true.
  if (peekToken() != TokenCode::Not) return readPrimary();
  nextToken();
  return !readPrimary();
}

bool Interpreter::readPrimary() {
  // An opening parenthesis here starts a nested condition, not a number, so a comparison can have
  // a parenthesised expression only on its right.
  if (peekToken() != TokenCode::LeftParen) return readComparison();
  checkStack();
  nextToken();
  const bool value = readCondition();
  expectToken(TokenCode::RightParen, ")");
  return value;
}

// numbers, strings or pointers compared, else a boolean value.
bool Interpreter::readComparison() {
  if (startsNumeric()) {
    const Real left = evalNumeric();
    const TokenCode operation = nextToken();
    if (!isComparison(operation)) reportError("Operator Expected");
    return compare(left, operation, evalNumeric());
  }
  if (startsString()) {
    const std::string left = evalString();
    const TokenCode operation = nextToken();
    if (!isComparison(operation)) reportError("Operator Expected");
    return compare(left, operation, evalString());
  }
  if (startsPointer()) {
    const std::uint64_t left = evalPointer();
    const TokenCode operation = nextToken();
    if (operation != TokenCode::Equal && operation != TokenCode::NotEqual) reportError("Operator expected");
    return compare(left, operation, evalPointer());
  }
  return readBooleanValue();
}

// TRUE | FALSE | BOOLEAN variable | BOOLEAN function
bool Interpreter::readBooleanValue() {
  switch (nextToken()) {
    case TokenCode::True: return true;
    case TokenCode::False: return false;
    // For a boolean routine the three type tests in readComparison have each called
    // prepareRoutineResult already, so that call has to bear repetition before invokeRoutine.
    case TokenCode::RoutineName:
      if (prepareRoutineResult() != ValueType::Boolean) reportError("Function Type Mismatch");
      invokeRoutine();
      return callArea().results.boolean != 0;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      const VariableRecord& variable = variables_->current();
      if (toValueType(variable.valueType) != ValueType::Boolean) reportError("Varaible Type Mismatch");
      return *static_cast<const std::uint8_t*>(variable.storage) != 0;
    }
    default: reportError("Expecting a boolean expression");
  }
}

bool Interpreter::startsNumeric() {
  // Only peeks, so evalNumeric still finds the operand's first token unread.
  switch (peekToken()) {
    case TokenCode::RealLiteral:
    case TokenCode::IntegerLiteral:
    case TokenCode::LeftParen:
    case TokenCode::Plus:
    case TokenCode::Minus: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return isNumericType(toValueType(variables_->current().valueType));
    case TokenCode::RoutineName: return isNumericType(prepareRoutineResult());
    default: return false;
  }
}

bool Interpreter::startsString() {
  switch (peekToken()) {
    case TokenCode::StringLiteral: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return isStringType(toValueType(variables_->current().valueType));
    case TokenCode::RoutineName: return isStringType(prepareRoutineResult());
    default: return false;
  }
}

bool Interpreter::startsPointer() {
  switch (peekToken()) {
    case TokenCode::Nil: return true;
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return toValueType(variables_->current().valueType) == ValueType::Pointer;
    case TokenCode::RoutineName: return prepareRoutineResult() == ValueType::Pointer;
    default: return false;
  }
}

}  // namespace tarnwell
