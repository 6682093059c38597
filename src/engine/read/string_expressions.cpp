// String and pointer expressions:
//   string  = term { + term }
//   term    = 'literal' | variable [ [ index ] ] | function [( arguments )]
//   pointer = variable | NIL | function [( arguments )]

#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// The character of a STRING at a 1-based index: byte 0 is the length, and nothing
// outside the characters held is ever read.
char characterAt(const StringValue& text, Real index) {
  const auto position = static_cast<std::uint16_t>(truncateToInt32(index));
  if (position == 0) return static_cast<char>(text.length);
  return position <= text.length ? text.text[position - 1] : '\0';
}

// variable [ [ index ] ]: a copy of a STRING (or one character of it), a PCHAR's string,
// or a CHAR as a one-character string.
std::string readStringVariable(Interpreter& interpreter) {
  const Variable& variable = interpreter.currentVariable();
  switch (variable.type) {
    case ValueType::String: {
      const auto& text = *static_cast<const StringValue*>(variable.storage);
      if (interpreter.peekToken() != TokenCode::LeftBracket) return std::string(text.view());
      interpreter.nextToken();
      const Real index = interpreter.evalNumeric();
      interpreter.expectToken(TokenCode::RightBracket, "]");
      return std::string(1, characterAt(text, index));
    }
    case ValueType::PChar: return *static_cast<const std::string*>(variable.storage);
    case ValueType::Char: return std::string(1, static_cast<char>(*static_cast<const std::uint8_t*>(variable.storage)));
    default: interpreter.reportError(message::variableTypeMismatch);
  }
}

// A call of a function with a string result: a copy of the STRING slot, the PCHAR
// slot's string itself, or the CHAR slot as a one-character string.
std::string readFunctionString(Interpreter& interpreter) {
  const ValueType resultType = interpreter.prepareRoutineResult();
  if (!isStringType(resultType)) interpreter.reportError(message::functionTypeMismatch);
  interpreter.invokeRoutine();
  ResultSlots& slots = interpreter.callArea().results;
  switch (resultType) {
    case ValueType::String: return std::string(slots.string.view());
    case ValueType::PChar: return std::move(slots.pchar);
    default: return std::string(1, static_cast<char>(slots.character));
  }
}

std::string readStringTerm(Interpreter& interpreter, std::string_view whenNoString) {
  switch (interpreter.peekToken()) {
    case TokenCode::StringLiteral:
      interpreter.nextToken();
      return std::string(interpreter.tokenText());
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable:
      interpreter.nextToken();
      return readStringVariable(interpreter);
    case TokenCode::RoutineName:
      interpreter.nextToken();
      return readFunctionString(interpreter);
    default: interpreter.reportError(whenNoString);
  }
}

}  // namespace

std::string Interpreter::evalString() { return evalString(message::stringExpressionExpected); }

std::string Interpreter::evalString(std::string_view whenNoString) {
  if (Plan* plan = plans_.find(*this, PlanKind::Text)) return std::string(PlanBook::runText(*this, *plan));
  std::string value = readStringTerm(*this, whenNoString);
  while (peekToken() == TokenCode::Plus) {
    nextToken();
    value += readStringTerm(*this, whenNoString);
  }
  return value;
}

std::string_view Interpreter::evalStringView(std::string& room, std::string_view whenNoString) {
  if (Plan* plan = plans_.find(*this, PlanKind::Text)) return PlanBook::runText(*this, *plan);
  room = evalString(whenNoString);
  return room;
}

std::uint64_t Interpreter::evalPointer() { return evalPointer(message::pointerExpressionExpected); }

std::uint64_t Interpreter::evalPointer(std::string_view whenNoPointer) {
  if (Plan* plan = plans_.find(*this, PlanKind::Pointer)) return PlanBook::runPointer(*this, *plan);
  switch (peekToken()) {
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      nextToken();
      const Variable& variable = currentVariable();
      if (variable.type != ValueType::Pointer) reportError(message::variableTypeMismatch);
      return *static_cast<const std::uint64_t*>(variable.storage);
    }
    case TokenCode::Nil:
      nextToken();
      return 0;
    case TokenCode::RoutineName: {
      nextToken();
      if (prepareRoutineResult() != ValueType::Pointer) reportError(message::functionTypeMismatch);
      invokeRoutine();
      return callArea().results.pointer;
    }
    default: reportError(whenNoPointer);
  }
}

}  // namespace tarnwell
