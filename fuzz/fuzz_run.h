#pragma once

// One input of the fuzzer: the bytes as a command file, checked as tarnwell --check
// checks it (with a smaller budget of tokens), then run through the program's own run (runCommandFile) over a small fixed
// tree, with a console that reads nothing and shows nothing, ERASECURRENT and EXEC
// acting on nothing (a dry run), text files kept inside a scratch directory and a
// budget of statements. Shared by the fuzz target and the replay of the corpus.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/run/program_state.h"

namespace tarnwell::fuzzing {

// A text that may be very long (an input may write a field of a thousand million
// blanks), kept as its first characters, its length and a hash of all of it.
struct TextDigest {
  static constexpr std::size_t keptLength = 4096;  // characters kept as they are
  std::string head;                                // the first of them
  std::uint64_t length = 0;                        // how many there are
  std::uint64_t hash = 14695981039346656037u;      // FNV-1a over all of them

  void add(std::string_view text) {
    if (head.size() < keptLength) head += text.substr(0, keptLength - head.size());
    length += text.size();
    for (const char character : text) hash = (hash ^ static_cast<unsigned char>(character)) * 1099511628211u;
  }
  bool operator==(const TextDigest&) const = default;
};

// What a run of an input did that anyone could see.
struct InputOutcome {
  TextDigest output;                        // the console's output, with the host's errors and notes
  int exitCode = 0;                         // the program's exit code
  std::string report;                       // what the front end would show after the run
  std::map<std::string, TextDigest> files;  // the files left in the current directory, by name

  bool operator==(const InputOutcome&) const = default;
};

// Runs the input; never throws. The scratch directory is made at the first call, becomes
// the current directory (so paths of inputs must be absolute from then on) and is
// removed when the process ends.
void runInput(const std::uint8_t* data, std::size_t size);
// Runs the input as runInput does (without the check), with the engine in `mode` and on a
// large stack as the command line runs, and gives what it did.
InputOutcome runInputIn(EngineMode mode, const std::uint8_t* data, std::size_t size);

}  // namespace tarnwell::fuzzing
