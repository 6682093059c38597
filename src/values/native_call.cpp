/*
 * Picks a result slot's address from a type known only at run time.
 */
#include "values/native_call.h"

namespace tarnwell {

// The address points into this object and carries no type: cast it to the slot's own storage,
// std::uint8_t for Boolean.
void* ResultSlots::slotOf(ValueType type) {
  switch (type) {
    case ValueType::Pointer: return &pointer;
    case ValueType::String: return &string;
    case ValueType::PChar: return &pchar;
    case ValueType::Real: return &real;
    case ValueType::Integer: return &integer;
    case ValueType::Word: return &word;
    case ValueType::Byte: return &byte;
    case ValueType::LongInt: return &longint;
    case ValueType::Char: return &character;
    case ValueType::Boolean: return &boolean;
    // Neither has a slot, so both leave the switch for the null below.
    case ValueType::NoValue:
    case ValueType::Text: break;
  }
  return nullptr;
}

}  // namespace tarnwell
