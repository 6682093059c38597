/*
 * Makes and frees the heap object behind a value whose type is known only at run time. Both
 * switches must pair a type code with the same C++ type, because the untyped pointer keeps no
 * record of what was allocated and deleting it as another type is undefined behaviour.
 */
#include "values/storage.h"

#include <cmath>
#include <cstring>

#include "values/text_file.h"

namespace tarnwell {

namespace {

template <class Number>
void* newNumber() {
  // The braces set the number to zero; a plain `new Number` would leave it indeterminate.
  return new Number{};
}

}  // namespace

void* createStorage(ValueType type) {
  switch (type) {
    case ValueType::Pointer: return newNumber<std::uint64_t>();
    case ValueType::String: return new StringValue{};
    case ValueType::PChar: return new std::string;
    case ValueType::Real: return new Real{};
    case ValueType::Integer: return newNumber<std::int16_t>();
    case ValueType::Word: return newNumber<std::uint16_t>();
    case ValueType::Byte:
    case ValueType::Char:
    case ValueType::Boolean: return newNumber<std::uint8_t>();
    case ValueType::LongInt: return newNumber<std::int32_t>();
    case ValueType::Text: return new TextFile{};
    case ValueType::NoValue: break;
  }
  return nullptr;
}

void releaseStorage(ValueType type, void* storage) {
  // createStorage gives null for NoValue, so its result can be passed here unchecked.
  if (storage == nullptr) return;
  switch (type) {
    case ValueType::Pointer: delete static_cast<std::uint64_t*>(storage); break;
    case ValueType::String: delete static_cast<StringValue*>(storage); break;
    case ValueType::PChar: delete static_cast<std::string*>(storage); break;
    case ValueType::Real: delete static_cast<Real*>(storage); break;
    case ValueType::Integer: delete static_cast<std::int16_t*>(storage); break;
    case ValueType::Word: delete static_cast<std::uint16_t*>(storage); break;
    case ValueType::Byte:
    case ValueType::Char:
    case ValueType::Boolean: delete static_cast<std::uint8_t*>(storage); break;
    case ValueType::LongInt: delete static_cast<std::int32_t*>(storage); break;
    // The destructor drops the code of its last write-out; a caller that must see a 101 calls
    // close() first.
    case ValueType::Text: delete static_cast<TextFile*>(storage); break;
    case ValueType::NoValue: break;
  }
}

}  // namespace tarnwell
