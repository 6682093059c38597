#pragma once

// One input of the fuzzer: the bytes as a command file, checked as tarnwell --check
// checks it (with a smaller budget of tokens), then run through the program's own run (runCommandFile) over a small fixed
// tree, with a console that reads nothing and shows nothing, ERASECURRENT and EXEC
// acting on nothing (a dry run), text files kept inside a scratch directory and a
// budget of statements. Shared by the fuzz target and the replay of the corpus.

#include <cstddef>
#include <cstdint>

namespace tarnwell::fuzzing {

// Runs the input; never throws. The scratch directory is made at the first call, becomes
// the current directory (so paths of inputs must be absolute from then on) and is
// removed when the process ends.
void runInput(const std::uint8_t* data, std::size_t size);

}  // namespace tarnwell::fuzzing
