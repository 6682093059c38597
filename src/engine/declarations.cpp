// Declaration blocks:
//   GLOBAL|LOCAL|VAR { name : type [= value] [;] } ENDVAR

#include <string>

#include "engine/interpreter.h"
#include "values/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// Storage made for a declaration, released unless the variable takes it over.
class PendingStorage {
 public:
  PendingStorage(ValueType type) : type_(type), storage_(createStorage(type)) {}
  ~PendingStorage() { releaseStorage(type_, storage_); }
  PendingStorage(const PendingStorage&) = delete;
  PendingStorage& operator=(const PendingStorage&) = delete;
  void*& slot() { return storage_; }
  void* release() { return std::exchange(storage_, nullptr); }

 private:
  ValueType type_;
  void* storage_;
};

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
    declareOneVariable(level);
    if (peekToken() == TokenCode::Semicolon) nextToken();
  }
  nextToken();
}

// name : type [= value]
void Interpreter::declareOneVariable(std::int16_t level) {
  const TokenCode token = nextToken();
  if (token == TokenCode::LocalVariable || token == TokenCode::GlobalVariable) {
    const std::string name(tokenText_);
    if (variables_->findVariable(level, name)) reportError(name + " Already defined");
  } else if (token != TokenCode::UnknownIdentifier) {
    reportError("EndVar Expected");
  }
  const Name name(tokenText_);
  expectToken(TokenCode::Colon, ":");
  // ARRAY declares nothing; the word itself is then met as a name and refused.
  if (peekToken() == TokenCode::ArrayType) return;
  const ValueType type = typeOfWord(nextToken());
  if (type == ValueType::NoValue) reportError("Unknown Type");
  PendingStorage storage(type);
  if (peekToken() == TokenCode::Equal) {
    nextToken();
    // A reader that finds no value of its kind reports "Error in Value" ("Error in
    // pointer value" for POINTER); a TEXT variable is bound to the name it is given.
    if (type == ValueType::Text) {
      static_cast<TextFile*>(storage.slot())->assign(evalString("Error in Value"));
    } else {
      readAndStore(type, storage.slot(), {"Character value expected", "Error in Value", "Error in pointer value"});
    }
  }
  VariableRecord& variable = variables_->current();
  variable = VariableRecord{};
  variable.level = level;
  variable.name = name;
  variable.valueType = toCode(type);
  variable.storage = storage.release();
  variables_->insertRecord();
  if (level != -1 && currentFrame_ != nullptr) currentFrame_->locals.insertWithName(name.view());
}

}  // namespace tarnwell
