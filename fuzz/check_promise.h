#pragma once

// What README.md promises of --check, held against a run of the same input. It says:
// "It finds what every run that reaches a place would meet there: the loader's errors,
// headers that cannot be read, [...] a missing processFile. What depends on values [...],
// on the order in which declarations run, or on files and input, is left to the run."
// Held as:
// - a loader's error the run meets, the check reports at the same place;
// - a run that misses processFile was checked and told so;
// - where the run ends in a script error at a place the check reported a problem at, the
//   check's message is the run's, unless the run's error is one of those left to the run
//   (values, the order of declarations, the nesting of calls).
// Faults of the check that findings/README.md lists are told as known, so that the fuzz
// target can pass over them and look for others.

#include <string>

#include "fuzz_run.h"

namespace tarnwell::fuzzing {

// How a run broke the promise.
struct BrokenPromise {
  std::string what;    // how, with what the check found; empty when the promise was kept
  bool known = false;  // a fault of the check already in findings/README.md
};
BrokenPromise brokenCheckPromise(const CheckedRun& run);

}  // namespace tarnwell::fuzzing
