// Assignment:  variable := value

#include <string>

#include "engine/interpreter.h"
#include "values/storage.h"

namespace tarnwell {

void Interpreter::assignVariable() {
  const VariableRecord variable = variables_->current();
  const ValueType type = toValueType(variable.valueType);
  expectToken(TokenCode::Assign, ":=");
  // The value is complete before it is stored, so i := i + 1 works. The storage of a
  // variable stays where it is while the value is read; only a PCHAR's string is
  // replaced.
  switch (type) {
    case ValueType::String:
      static_cast<StringValue*>(variable.storage)->assign(evalString());
      break;
    case ValueType::Char: {
      const std::string text = evalString();
      if (text.size() != 1) reportError("Char Value Expected");
      *static_cast<std::uint8_t*>(variable.storage) = static_cast<std::uint8_t>(text[0]);
      break;
    }
    case ValueType::PChar: storePChar(variable, evalString()); break;
    case ValueType::Pointer: *static_cast<std::uint64_t*>(variable.storage) = evalPointer(); break;
    case ValueType::Boolean: *static_cast<std::uint8_t*>(variable.storage) = readCondition() ? 1 : 0; break;
    case ValueType::Text: break;
    default: storeNumber(type, variable.storage, evalNumeric()); break;
  }
  if (peekToken() == TokenCode::Semicolon) nextToken();
}

// A PCHAR variable keeps the new string; one that referred to nothing gets its string
// now, and its record is written back to VAR.
void Interpreter::storePChar(const VariableRecord& variable, std::string value) {
  if (variable.storage != nullptr) {
    *static_cast<std::string*>(variable.storage) = std::move(value);
    return;
  }
  if (!variables_->findVariable(variable.level, variable.name.view())) return;
  // A function called while the value was read may have given the variable a string.
  if (variables_->current().storage != nullptr) {
    *static_cast<std::string*>(variables_->current().storage) = std::move(value);
    return;
  }
  variables_->current().storage = new std::string(std::move(value));
  variables_->insertRecord();
}

}  // namespace tarnwell
