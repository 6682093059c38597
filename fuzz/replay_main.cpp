// Replays inputs of the fuzzer without libFuzzer: each file named, and each file of
// each directory named (in the order of their names), run as the fuzz target runs it.
// A crash, a sanitizer's report or an input that does not end fails the replay.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_run.h"

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& named) {
  if (!std::filesystem::is_directory(named)) return {named};
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(named)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  // Every input is found before the first runs: a run works in a scratch directory of
  // its own, which becomes the current directory.
  std::vector<std::filesystem::path> inputs;
  for (int index = 1; index < argumentCount; ++index) {
    for (const std::filesystem::path& input : inputsOf(std::filesystem::absolute(arguments[index]))) {
      inputs.push_back(input);
    }
  }
  for (const std::filesystem::path& input : inputs) {
    std::ifstream file(input, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    tarnwell::fuzzing::runInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
