// The libFuzzer target that holds --check to what README.md promises of it: every input
// is checked, then run, and a run that breaks the promise (check_promise.h) ends the
// process with what the check found and what the run met. Faults of the check already
// known (findings/README.md) are passed over.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check_promise.h"
#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarnwell::fuzzing::BrokenPromise broken = tarnwell::fuzzing::brokenCheckPromise(tarnwell::fuzzing::checkAndRun(data, size));
  if (!broken.what.empty() && !broken.known) {
    std::fputs("the run breaks what the check promises:\n", stderr);
    std::fwrite(broken.what.data(), 1, broken.what.size(), stderr);
    std::abort();
  }
  return 0;
}
