#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "values/native_call.h"

namespace tarnwell {

// A block of heap memory that getmem gave a command file.
struct HeapBlock {
  std::unique_ptr<unsigned char[]> bytes;  // the block itself
  std::uint32_t size = 0;                  // its size in bytes, as getmem was asked
};

// What exists once for the whole program and outlives every run and interpreter.
struct ProgramState {
  explicit ProgramState(Console& programConsole) : console(programConsole) {}

  // The console window of the program.
  Console& console;
  // Results, the current argument block and the success flag of native calls.
  NativeCallArea callArea;
  // Seed of `random`: 0 at program start, never reseeded.
  std::uint32_t randomSeed = 0;
  // The pending I/O error code; 0 when nothing is pending.
  std::uint16_t pendingIoError = 0;
  // The blocks getmem has given and freemem has not yet released, by address.
  std::map<std::uint64_t, HeapBlock> heapBlocks;
  // Bytes of machine stack that nested routine calls and expressions may use before
  // the engine reports "Call stack overflow".
  std::size_t stackBudget = 6u << 20;
  // Names of text files still open for writing when their variable ended, whose
  // buffered text could not be written out; the host reports them when the run ends.
  std::vector<std::string> unwrittenFiles;
};

}  // namespace tarnwell
