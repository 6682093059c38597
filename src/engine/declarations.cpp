// Declaration blocks:
//   GLOBAL|LOCAL|VAR { name : type [= value] [;] } ENDVAR

#include <string>

#include "engine/interpreter.h"
#include "engine/pending_variable.h"
#include "values/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// name : type [= value]
void declareOneVariable(Interpreter& interpreter, std::int16_t level) {
  const TokenCode token = interpreter.nextToken();
  if (token != TokenCode::LocalVariable && token != TokenCode::GlobalVariable &&
      token != TokenCode::UnknownIdentifier) {
    interpreter.reportError("EndVar Expected");
  }
  Symbol& name = *interpreter.lastToken().symbol;
  if (token != TokenCode::UnknownIdentifier && SymbolTable::findVariable(name, level) != nullptr) {
    interpreter.reportError(std::string(interpreter.tokenText()) + " Already defined");
  }
  interpreter.expectToken(TokenCode::Colon, ":");
  // ARRAY declares nothing; the word itself is then met as a name and refused.
  if (interpreter.peekToken() == TokenCode::ArrayType) return;
  const ValueType type = typeOfWord(interpreter.nextToken());
  if (type == ValueType::NoValue) interpreter.reportError("Unknown Type");
  PendingVariable pending(interpreter, type);
  if (interpreter.peekToken() == TokenCode::Equal) {
    interpreter.nextToken();
    // A reader that finds no value of its kind reports "Error in Value" ("Error in
    // pointer value" for POINTER); a TEXT variable is bound to the name it is given.
    void* storage = pending.variable().storage;
    if (type == ValueType::Text) {
      static_cast<TextFile*>(storage)->assign(interpreter.evalString("Error in Value"));
    } else {
      interpreter.readAndStore(type, storage, {"Character value expected", "Error in Value", "Error in pointer value"});
    }
  }
  pending.bind(name, level);
}

}  // namespace

ValueType typeOfWord(TokenCode word) {
  switch (word) {
    case TokenCode::PointerType: return ValueType::Pointer;
    case TokenCode::StringType: return ValueType::String;
    case TokenCode::PCharType: return ValueType::PChar;
    case TokenCode::RealType: return ValueType::Real;
    case TokenCode::IntegerType: return ValueType::Integer;
    case TokenCode::WordType: return ValueType::Word;
    case TokenCode::ByteType: return ValueType::Byte;
    case TokenCode::LongIntType: return ValueType::LongInt;
    case TokenCode::CharType: return ValueType::Char;
    case TokenCode::BooleanType: return ValueType::Boolean;
    case TokenCode::TextType: return ValueType::Text;
    default: return ValueType::NoValue;
  }
}

void Interpreter::declareVariables(std::int16_t level) {
  while (peekToken() != TokenCode::EndVar) {
    declareOneVariable(*this, level);
    if (peekToken() == TokenCode::Semicolon) nextToken();
  }
  nextToken();
}

}  // namespace tarnwell
