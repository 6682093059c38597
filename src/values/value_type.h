#pragma once

#include <cstdint>

namespace tarnwell {

// The type code of a value, stored with every variable, parameter and routine result.
enum class ValueType : std::int16_t {
  NoValue = 0,   // the result type of a procedure
  Pointer = 1,   // an address, or NIL
  String = 2,    // a short string of up to 255 characters
  PChar = 3,     // a string of any length that the variable owns, or none
  Real = 5,      // a number in the 6-byte real format
  Integer = 8,   // signed 16-bit
  Word = 9,      // unsigned 16-bit
  Byte = 10,     // unsigned 8-bit
  LongInt = 11,  // signed 32-bit
  Char = 12,     // one character
  Boolean = 13,  // 0 false, 1 true
  Text = 14,     // a text-file variable
};

// REAL, INTEGER, WORD, BYTE and LONGINT.
constexpr bool isNumericType(ValueType type) {
  return type >= ValueType::Real && type <= ValueType::LongInt;
}

// STRING, PCHAR and CHAR (the code range 2 to 4, and 12).
constexpr bool isStringType(ValueType type) {
  return (type >= ValueType::String && static_cast<int>(type) <= 4) || type == ValueType::Char;
}

constexpr ValueType toValueType(std::int16_t code) { return static_cast<ValueType>(code); }
constexpr std::int16_t toCode(ValueType type) { return static_cast<std::int16_t>(type); }

}  // namespace tarnwell
