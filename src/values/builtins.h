#pragma once

// The built-in function library: mathematics on REAL values, conversions between
// numbers, characters and strings, string editing, the pseudo-random generator and raw
// heap blocks, entered into every interpreter as native functions.

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "values/native_call.h"

namespace tarnwell {

// A block of heap memory that getmem gave a command file.
struct HeapBlock {
  std::unique_ptr<unsigned char[]> bytes;  // the block itself
  std::uint32_t size = 0;                  // its size in bytes, as getmem was asked
};

// What the built-in functions keep for the whole program.
struct BuiltinState {
  // Seed of `random`: 0 at program start, never reseeded.
  std::uint32_t randomSeed = 0;
  // The blocks getmem has given and freemem has not yet released, by address.
  std::map<std::uint64_t, HeapBlock> heapBlocks;
};

// The 29 built-in functions with their parameters, in the order the system registers
// them.
std::span<const NativeFunction<BuiltinState>> builtinFunctions();

}  // namespace tarnwell
