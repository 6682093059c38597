// String and pointer expressions:
//   string  = term { + term }
//   term    = 'literal' | variable [ [ index ] ] | function [( arguments )]
//   pointer = variable | NIL | function [( arguments )]

#include <string>

#include "engine/interpreter.h"
#include "values/storage.h"

namespace tarnwell {

std::string Interpreter::evalString() { return evalString("String Expression Expected"); }

std::string Interpreter::evalString(std::string_view whenNoString) {
  std::string value = readStringTerm(whenNoString);
  while (peekToken() == TokenCode::Plus) {
    nextToken();
    value += readStringTerm(whenNoString);
  }
  return value;
}

std::string Interpreter::readStringTerm(std::string_view whenNoString) {
  switch (peekToken()) {
    case TokenCode::StringLiteral:
      nextToken();
      return std::string(tokenText_);
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable:
      nextToken();
      return readStringVariable();
    case TokenCode::RoutineName:
      nextToken();
      return readFunctionString();
    default: reportError(whenNoString);
  }
}

// variable [ [ index ] ]: a copy of a STRING (or one character of it), a PCHAR's string,
// or a CHAR as a one-character string.
std::string Interpreter::readStringVariable() {
  const VariableRecord variable = variables_->current();
  switch (toValueType(variable.valueType)) {
    case ValueType::String: {
      const auto& text = *static_cast<const StringValue*>(variable.storage);
      if (peekToken() != TokenCode::LeftBracket) return std::string(text.view());
      nextToken();
      const Real index = evalNumeric();
      expectToken(TokenCode::RightBracket, "]");
      // Byte 0 is the length; nothing outside the characters held is ever read.
      const auto position = static_cast<std::uint16_t>(truncateToInt32(index));
      if (position == 0) return std::string(1, static_cast<char>(text.length));
      return std::string(1, position <= text.length ? text.text[position - 1] : '\0');
    }
    case ValueType::PChar:
      return variable.storage == nullptr ? std::string() : *static_cast<const std::string*>(variable.storage);
    case ValueType::Char: return std::string(1, static_cast<char>(*static_cast<const std::uint8_t*>(variable.storage)));
    default: reportError("Variable Type Mismatch");
  }
}

// A call of a function with a string result: a copy of the STRING slot, the PCHAR
// slot's string itself, or the CHAR slot as a one-character string.
std::string Interpreter::readFunctionString() {
  const ValueType resultType = prepareRoutineResult();
  if (!isStringType(resultType)) reportError("Function Type Mismatch");
  invokeRoutine();
  ResultSlots& slots = callArea().results;
  switch (resultType) {
    case ValueType::String: return std::string(slots.string.view());
    case ValueType::PChar: return std::move(slots.pchar);
    default: return std::string(1, static_cast<char>(slots.character));
  }
}

std::uint64_t Interpreter::evalPointer() { return evalPointer("Pointer Expression Expected"); }

std::uint64_t Interpreter::evalPointer(std::string_view whenNoPointer) {
  switch (peekToken()) {
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: {
      nextToken();
      const VariableRecord& variable = variables_->current();
      if (toValueType(variable.valueType) != ValueType::Pointer) reportError("Variable Type Mismatch");
      return *static_cast<const std::uint64_t*>(variable.storage);
    }
    case TokenCode::Nil:
      nextToken();
      return 0;
    case TokenCode::RoutineName: {
      nextToken();
      if (prepareRoutineResult() != ValueType::Pointer) reportError("Function Type Mismatch");
      invokeRoutine();
      return callArea().results.pointer;
    }
    default: reportError(whenNoPointer);
  }
}

}  // namespace tarnwell
