#pragma once

// One input of the fuzzer: the bytes as a command file, checked as tarnwell --check
// checks it, then run through the program's own run (runCommandFile) over a small fixed
// tree, with a console that reads nothing and shows nothing, ERASECURRENT and EXEC
// acting on nothing (a dry run), text files kept inside a scratch directory and a
// budget of statements. Shared by the fuzz target and the replay of the corpus.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/program_state.h"

namespace tarnwell::fuzzing {

// What a run of an input did that anyone could see.
struct InputOutcome {
  std::string output;                        // the console's output, with the host's errors and notes
  int exitCode = 0;                          // the program's exit code
  std::string report;                        // what the front end would show after the run
  std::map<std::string, std::string> files;  // the files left in the current directory, by name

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
