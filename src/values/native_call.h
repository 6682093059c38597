#pragma once

// The native call area: how native functions receive their arguments and hand back
// their results, shared by the engine and every handler.

#include <array>
#include <cstdint>
#include <string>

#include "tables/native_handler.h"
#include "values/storage.h"

namespace tarnwell {

// One result slot per result type. A slot keeps its value until it is written again.
struct ResultSlots {
  Real real;                // REAL results
  std::uint16_t word = 0;   // WORD results
  std::uint8_t byte = 0;    // BYTE results
  std::int32_t longint = 0; // LONGINT results
  std::string pchar;        // PCHAR results, handed over (moved) to whoever reads the slot
  StringValue string;       // STRING results
  std::int16_t integer = 0; // INTEGER results
  std::uint8_t boolean = 0; // BOOLEAN results, 0 or 1
  std::uint8_t character = 0;  // CHAR results
  std::uint64_t pointer = 0;   // POINTER results
};

// Inline room for one by-value argument of any type.
union ArgumentValue {
  ArgumentValue() : pointer(0) {}
  ~ArgumentValue() {}
  std::uint64_t pointer;    // POINTER
  StringValue string;       // STRING
  std::string pchar;        // PCHAR (constructed only while a PCHAR argument lives)
  Real real;                // REAL
  std::int16_t integer;     // INTEGER
  std::uint16_t word;       // WORD
  std::uint8_t byte;        // BYTE, CHAR and BOOLEAN
  std::int32_t longint;     // LONGINT
};

// The arguments of one native call: entry i - 1 refers to the storage of argument i,
// either a by-value temporary in `values` or a by-reference variable's own storage.
struct ArgumentBlock {
  static constexpr int capacity = 10;
  std::array<void*, capacity> entries{};   // storage of each argument
  std::array<ArgumentValue, capacity> values;  // room for by-value temporaries

  template <class Storage>
  Storage& argument(int index) const { return *static_cast<Storage*>(entries[index]); }
};

// One for the whole program.
struct NativeCallArea {
  ResultSlots results;                  // results of native and command-file functions
  ArgumentBlock* currentBlock = nullptr;  // block of the innermost call in progress
  bool callSucceeded = false;           // set by every handler
};

// Whether a by-reference parameter insists on a variable (native functions only).
enum class ByReference : std::uint8_t { No = 0, Yes = 1 };

}  // namespace tarnwell
