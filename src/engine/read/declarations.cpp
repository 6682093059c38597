// Declaration blocks:
//   GLOBAL|LOCAL|VAR { name : type [= value] [;] } ENDVAR

#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/read/pending_variable.h"
#include "values/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// name : type [= value]
void declareOneVariable(Interpreter& interpreter, std::int16_t level) {
  const TokenCode token = interpreter.nextToken();
  if (token != TokenCode::LocalVariable && token != TokenCode::GlobalVariable &&
      token != TokenCode::UnknownIdentifier) {
    interpreter.reportError(message::endVarExpected);
  }
  Symbol& name = *interpreter.lastToken().symbol;
  if (token != TokenCode::UnknownIdentifier && SymbolTable::findVariable(name, level) != nullptr) {
    interpreter.reportError(std::string(interpreter.tokenText()).append(message::alreadyDefined));
  }
  interpreter.expectToken(TokenCode::Colon, ":");
  // ARRAY declares nothing; the word itself is then met as a name and refused.
  if (interpreter.peekToken() == TokenCode::ArrayType) return;
  const ValueType type = typeOfWord(interpreter.nextToken());
  if (type == ValueType::NoValue) interpreter.reportError(message::unknownType);
  PendingVariable pending(interpreter, type);
  if (interpreter.peekToken() == TokenCode::Equal) {
    interpreter.nextToken();
    // A reader that finds no value of its kind reports message::errorInValue
    // (errorInPointerValue for POINTER); a TEXT variable is bound to the name it is given.
    void* storage = pending.variable().storage;
    if (type == ValueType::Text) {
      static_cast<TextFile*>(storage)->assign(interpreter.evalString(message::errorInValue));
    } else {
      interpreter.readAndStore(type, storage,
                               {message::initialCharExpected, message::errorInValue, message::errorInPointerValue});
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
