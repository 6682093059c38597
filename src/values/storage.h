#pragma once

// How a value of each ValueType is held in memory, for variables, result slots and
// by-value arguments:
//   POINTER std::uint64_t, STRING ShortString<255>, PCHAR std::string (owned; a PCHAR
//   that refers to no string holds the empty one, which reads the same),
//   REAL Real, INTEGER std::int16_t, WORD std::uint16_t, BYTE std::uint8_t,
//   LONGINT std::int32_t, CHAR std::uint8_t, BOOLEAN std::uint8_t, TEXT TextFile.

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/short_string.h"
#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

using StringValue = ShortString<255>;

// New, cleared storage for a variable of `type` (zero, empty, false, NIL; a TEXT
// variable not bound).
void* createStorage(ValueType type);
// Releases storage made by createStorage (for PCHAR: the owned string, if any). A TEXT
// variable's open file is written out and closed first.
void releaseStorage(ValueType type, void* storage);

// A numeric variable's value as a REAL: INTEGER and LONGINT signed, WORD and BYTE
// unsigned, all exact.
inline Real readNumber(ValueType type, const void* storage) {
  switch (type) {
    case ValueType::Real: return *static_cast<const Real*>(storage);
    case ValueType::Integer: return Real::fromInteger(*static_cast<const std::int16_t*>(storage));
    case ValueType::Word: return Real::fromInteger(*static_cast<const std::uint16_t*>(storage));
    case ValueType::Byte: return Real::fromInteger(*static_cast<const std::uint8_t*>(storage));
    case ValueType::LongInt: return Real::fromInteger(*static_cast<const std::int32_t*>(storage));
    default: return Real{};
  }
}

// Stores a number: REAL as it is; integer types take the value truncated toward zero
// to 32 bits, of which they keep their low 16, 16, 8 or 32 bits (two's complement wrap).
inline void storeNumber(ValueType type, void* storage, Real value) {
  if (type == ValueType::Real) {
    *static_cast<Real*>(storage) = value;
    return;
  }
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
