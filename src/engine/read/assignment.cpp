// Assignment, and the store rule it shares with declarations, arguments and results:
//   variable := value

#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "values/storage.h"

namespace tarnwell {

void Interpreter::readAndStore(ValueType type, void* storage, const StoreMessages& messages) {
  switch (type) {
    case ValueType::NoValue:
    case ValueType::Text: return;
    case ValueType::Pointer: *static_cast<std::uint64_t*>(storage) = evalPointer(messages.noPointer); return;
    case ValueType::String: static_cast<StringValue*>(storage)->assign(evalString(messages.noString)); return;
    case ValueType::PChar: *static_cast<std::string*>(storage) = evalString(messages.noString); return;
    case ValueType::Char: {
      const std::string text = evalString(messages.noString);
      if (text.size() != 1) reportError(messages.wrongCharLength);
      *static_cast<std::uint8_t*>(storage) = static_cast<std::uint8_t>(text[0]);
      return;
    }
    case ValueType::Boolean: *static_cast<std::uint8_t*>(storage) = readCondition() ? 1 : 0; return;
    default: storeNumber(type, storage, evalNumeric()); return;
  }
}

void Interpreter::assignVariable() {
  Variable& variable = currentVariable();
  expectToken(TokenCode::Assign, ":=");
  // The value is complete before it is stored, so i := i + 1 works; the variable's
  // storage stays where it is while the value is read.
  readAndStore(variable.type, variable.storage, {message::assignedCharExpected});
  if (peekToken() == TokenCode::Semicolon) nextToken();
}

}  // namespace tarnwell
