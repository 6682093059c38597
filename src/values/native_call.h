#pragma once

// The native calling convention: how native functions (the built-in library, the host's
// functions and the system procedures) are described, registered, handed their
// arguments and how they give back their results.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tables/native_entry.h"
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

  // The slot of `type`, as storage of that type (null for none and TEXT).
  void* slotOf(ValueType type) {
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
      case ValueType::NoValue:
      case ValueType::Text: break;
    }
    return nullptr;
  }
  // Copies the slot of `type` alone from `from`: the other slots hold results of other
  // calls.
  void copySlot(ValueType type, const ResultSlots& from) {
    switch (type) {
      case ValueType::Pointer: pointer = from.pointer; break;
      case ValueType::String: string.assign(from.string.view()); break;  // the characters held
      case ValueType::PChar: pchar = from.pchar; break;
      case ValueType::Char: character = from.character; break;
      case ValueType::Boolean: boolean = from.boolean; break;
      case ValueType::Real: real = from.real; break;
      case ValueType::Integer: integer = from.integer; break;
      case ValueType::Word: word = from.word; break;
      case ValueType::Byte: byte = from.byte; break;
      case ValueType::LongInt: longint = from.longint; break;
      case ValueType::NoValue:
      case ValueType::Text: break;
    }
  }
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

  // The room that holds an argument of any type: every member begins at the union's own
  // address, so the room is found without looking at the type (a PCHAR's string is
  // constructed there by its caller).
  void* room() { return this; }
};

// Where the arguments of one native call are: entry i - 1 refers to the storage of
// argument i, a by-value temporary or a by-reference variable's own storage.
using ArgumentEntries = std::array<void*, 10>;

// The arguments of one native call with room for their by-value temporaries.
struct ArgumentBlock {
  static constexpr int capacity = 10;
  ArgumentEntries entries{};                   // storage of each argument
  std::array<ArgumentValue, capacity> values;  // room for by-value temporaries
};

// One for the whole program: where every function, native or of the command file,
// leaves its result.
struct NativeCallArea {
  ResultSlots results;  // results of native and command-file functions
};

// What a native function is handed for one call: its arguments and the result slots.
// A handler sets its result slot and says whether it succeeded; a function that fails
// leaves its slot as it was, and the engine reports that the function failed.
class NativeCall {
 public:
  NativeCall(const ArgumentEntries& arguments, ResultSlots& results) : arguments_(arguments), results_(results) {}

  // Argument `index` (0-based), as the storage of its parameter's type.
  template <class Storage>
  Storage& argument(int index) const {
    return *static_cast<Storage*>(arguments_[static_cast<std::size_t>(index)]);
  }
  ResultSlots& results() { return results_; }

  void succeed() { succeeded_ = true; }
  // The arguments lie outside the function's domain.
  void fail() { succeeded_ = false; }
  bool succeeded() const { return succeeded_; }

  // Results of the common types, each with success.
  void giveString(std::string_view text) { results_.string.assign(text); succeed(); }
  void giveWord(std::uint16_t value) { results_.word = value; succeed(); }
  void giveByte(std::uint8_t value) { results_.byte = value; succeed(); }
  void giveLongInt(std::int32_t value) { results_.longint = value; succeed(); }
  void giveBoolean(bool value) { results_.boolean = value ? 1 : 0; succeed(); }
  // A REAL result, rounded to the REAL format; beyond its range RealError reaches the
  // engine, which reports it.
  void giveReal(Real value) { results_.real = value; succeed(); }
  void giveReal(double value) { giveReal(Real::fromDouble(value)); }

 private:
  const ArgumentEntries& arguments_;  // the call's arguments
  ResultSlots& results_;            // the program's result slots
  bool succeeded_ = false;          // set by the handler
};

// Whether a by-reference parameter insists on a variable (native functions only).
enum class ByReference : std::uint8_t { No = 0, Yes = 1 };

// A parameter of a native function; the default, NoValue, ends a parameter list.
struct NativeParameter {
  ValueType type = ValueType::NoValue;        // the parameter's type
  ByReference byReference = ByReference::No;  // whether the argument must be a variable
};

// The body of a native function, working on the context it was registered with: the
// program's built-in state, the host's run, or the interpreter (for the system
// procedures, which read their own arguments).
template <class Context>
using NativeHandler = void (*)(Context& context, NativeCall& call);

// One native function as it is registered: built-in functions, host functions and system
// procedures are all described so, each family in one table.
template <class Context>
struct NativeFunction {
  std::string_view name;                      // the name; the registry turns it into capitals
  ValueType resultType;                       // NoValue for a procedure
  NativeHandler<Context> handler;             // the body
  std::array<NativeParameter, 3> parameters;  // in order, up to the first NoValue
};

// A registered native function bound to its context, for the PRC record to refer to.
struct NativeEntry {
  // Binds `handler` to `context`; the entry must not outlive the context.
  template <class Context>
  static NativeEntry bind(NativeHandler<Context> handler, Context& context) {
    return {&invokeWith<Context>, reinterpret_cast<void (*)()>(handler), &context};
  }
  void call(NativeCall& nativeCall) const { invoke(*this, nativeCall); }

  void (*invoke)(const NativeEntry& entry, NativeCall& nativeCall);  // calls `handler` on `context`
  void (*handler)();  // the handler, its type known to `invoke`
  void* context;      // what the handler works on, of the type known to `invoke`

 private:
  template <class Context>
  static void invokeWith(const NativeEntry& entry, NativeCall& nativeCall) {
    reinterpret_cast<NativeHandler<Context>>(entry.handler)(*static_cast<Context*>(entry.context), nativeCall);
  }
};

}  // namespace tarnwell
