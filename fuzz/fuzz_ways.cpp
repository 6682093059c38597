// The libFuzzer target that holds the plans to reading: every input is run with plans and
// by reading alone, and a difference that repeats itself ends the process with both
// outcomes shown.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarnwell::fuzzing::WaysCompared compared = tarnwell::fuzzing::compareWays(data, size);
  if (compared.verdict == tarnwell::fuzzing::WaysCompared::Verdict::Different) {
    std::fputs("the input runs otherwise with plans than by reading:\n", stderr);
    std::fwrite(compared.differences.data(), 1, compared.differences.size(), stderr);
    std::abort();
  }
  return 0;
}
