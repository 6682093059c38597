// Replays inputs of the fuzzer without libFuzzer: each file named, and each file of
// each directory named (in the order of their names), run as the fuzz target runs it,
// then run again with plans and by reading alone (TARNWELL_ENGINE=reader), which must
// give the same console output, exit code and files. A crash, a sanitizer's report, an
// input that does not end or one whose two runs differ fails the replay. With --check
// first, each input is checked and run as the fuzz target tarnwell_fuzz_check does, and
// a run that breaks what the check promises (check_promise.h) fails the replay.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "check_promise.h"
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

// Runs an input as the fuzz target does, then with plans and by reading alone; false when
// those two differ, which is reported. An input may write what the machine tells it (the
// time of day), which can change between two runs: a difference counts only when a
// second pair of runs repeats both outcomes, and an input whose runs do not repeat
// themselves is told of and passed over.
bool replay(const std::filesystem::path& input, const std::vector<char>& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  tarnwell::fuzzing::runInput(data, bytes.size());
  const tarnwell::fuzzing::WaysCompared compared = tarnwell::fuzzing::compareWays(data, bytes.size());
  switch (compared.verdict) {
    case tarnwell::fuzzing::WaysCompared::Verdict::Same:
      return true;
    case tarnwell::fuzzing::WaysCompared::Verdict::Unsteady:
      std::fprintf(stderr, "%s gives another outcome at each run: not compared\n", input.c_str());
      return true;
    case tarnwell::fuzzing::WaysCompared::Verdict::Different:
      break;
  }
  std::fprintf(stderr, "%s runs otherwise with plans than by reading:\n", input.c_str());
  std::fwrite(compared.differences.data(), 1, compared.differences.size(), stderr);
  return false;
}

// Checks and runs an input; false when the run breaks what the check promises, which is
// reported.
bool replayCheck(const std::filesystem::path& input, const std::vector<char>& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const tarnwell::fuzzing::BrokenPromise broken = tarnwell::fuzzing::brokenCheckPromise(tarnwell::fuzzing::checkAndRun(data, bytes.size()));
  if (broken.what.empty()) return true;
  std::fprintf(stderr, "%s breaks what the check promises%s:\n", input.c_str(), broken.known ? " (a known fault)" : "");
  std::fwrite(broken.what.data(), 1, broken.what.size(), stderr);
  return false;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  // Every input is found before the first runs: a run works in a scratch directory of
  // its own, which becomes the current directory.
  std::vector<std::filesystem::path> inputs;
  const bool checkPromise = argumentCount > 1 && std::string_view(arguments[1]) == "--check";
  for (int index = checkPromise ? 2 : 1; index < argumentCount; ++index) {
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
    if (!(checkPromise ? replayCheck(input, bytes) : replay(input, bytes))) ++differing;
  }
  std::printf(checkPromise ? "replayed %zu inputs, %d of them breaking what the check promises\n"
                           : "replayed %zu inputs, %d of them differing between plans and reading\n",
              inputs.size(), differing);
  return inputs.empty() || differing > 0 ? 1 : 0;
}
