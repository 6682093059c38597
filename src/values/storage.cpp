#include "values/storage.h"

#include <cmath>
#include <cstring>

#include "values/text_file.h"

namespace tarnwell {

namespace {

template <class Number>
void* newNumber() {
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
    case ValueType::Text: delete static_cast<TextFile*>(storage); break;
    case ValueType::NoValue: break;
  }
}

Real readNumber(ValueType type, const void* storage) {
  switch (type) {
    case ValueType::Real: return *static_cast<const Real*>(storage);
    case ValueType::Integer: return Real::fromInteger(*static_cast<const std::int16_t*>(storage));
    case ValueType::Word: return Real::fromInteger(*static_cast<const std::uint16_t*>(storage));
    case ValueType::Byte: return Real::fromInteger(*static_cast<const std::uint8_t*>(storage));
    case ValueType::LongInt: return Real::fromInteger(*static_cast<const std::int32_t*>(storage));
    default: return Real{};
  }
}

void storeNumber(ValueType type, void* storage, Real value) {
  if (type == ValueType::Real) {
    *static_cast<Real*>(storage) = value;
    return;
  }
  // Integer types keep the low bits of the 32-bit truncation (two's complement wrap).
  const auto bits = static_cast<std::uint32_t>(truncateToInt32(value));
  switch (type) {
    case ValueType::Integer: *static_cast<std::int16_t*>(storage) = static_cast<std::int16_t>(bits); break;
    case ValueType::Word: *static_cast<std::uint16_t*>(storage) = static_cast<std::uint16_t>(bits); break;
    case ValueType::Byte: *static_cast<std::uint8_t*>(storage) = static_cast<std::uint8_t>(bits); break;
    case ValueType::LongInt: *static_cast<std::int32_t*>(storage) = static_cast<std::int32_t>(bits); break;
    default: break;
  }
}

}  // namespace tarnwell
