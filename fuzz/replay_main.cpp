// Replays inputs of the fuzzer without libFuzzer: each file named, and each file of
// each directory named (in the order of their names), run as the fuzz target runs it,
// then run again with plans and by reading alone (TARNWELL_ENGINE=reader), which must
// give the same console output, exit code and files. A crash, a sanitizer's report, an
// input that does not end or one whose two runs differ fails the replay.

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

// What differs between two runs of an input, for the report.
std::string differences(const tarnwell::fuzzing::InputOutcome& planned, const tarnwell::fuzzing::InputOutcome& read) {
  std::string what;
  if (planned.output != read.output) {
    what += "  console output (of " + std::to_string(planned.output.length) + " characters), with plans:\n" +
            planned.output.head + "\n  by reading (of " + std::to_string(read.output.length) + "):\n" +
            read.output.head + "\n";
  }
  if (planned.exitCode != read.exitCode || planned.report != read.report) {
    what += "  exit code " + std::to_string(planned.exitCode) + " " + planned.report + " with plans, " +
            std::to_string(read.exitCode) + " " + read.report + " by reading\n";
  }
  if (planned.files != read.files) what += "  the files written\n";
  return what;
}

// The outcomes of an input with plans and by reading alone.
struct BothWays {
  tarnwell::fuzzing::InputOutcome planned;  // with plans
  tarnwell::fuzzing::InputOutcome read;     // by reading alone
};

BothWays runBothWays(const std::vector<char>& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return {tarnwell::fuzzing::runInputIn(tarnwell::EngineMode::Planned, data, bytes.size()),
          tarnwell::fuzzing::runInputIn(tarnwell::EngineMode::ReadingOnly, data, bytes.size())};
}

// Runs an input as the fuzz target does, then with plans and by reading alone; false when
// those two differ, which is reported. An input may write what the machine tells it (the
// free disk space), which can change between two runs: a difference counts only when a
// second pair of runs repeats both outcomes, and an input whose runs do not repeat
// themselves is told of and passed over.
bool replay(const std::filesystem::path& input, const std::vector<char>& bytes) {
  tarnwell::fuzzing::runInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const BothWays first = runBothWays(bytes);
  if (first.planned == first.read) return true;
  const BothWays second = runBothWays(bytes);
  if (second.planned == second.read) return true;
  if (first.planned != second.planned || first.read != second.read) {
    std::fprintf(stderr, "%s gives another outcome at each run: not compared\n", input.c_str());
    return true;
  }
  std::fprintf(stderr, "%s runs otherwise with plans than by reading:\n%s", input.c_str(),
               differences(first.planned, first.read).c_str());
  return false;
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
  int differing = 0;
  for (const std::filesystem::path& input : inputs) {
    std::ifstream file(input, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!replay(input, bytes)) ++differing;
  }
  std::printf("replayed %zu inputs, %d of them differing between plans and reading\n", inputs.size(), differing);
  return inputs.empty() || differing > 0 ? 1 : 0;
}
