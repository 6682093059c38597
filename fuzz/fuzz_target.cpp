// The libFuzzer target: every input is run as a command file.

#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwell::fuzzing::runInput(data, size);
  return 0;
}
