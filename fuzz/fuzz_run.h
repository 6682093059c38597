#pragma once

// One input of the fuzzer: the bytes as a command file, checked as tarnwell --check
// checks it (with a smaller budget of tokens), then run through the program's own run (runCommandFile) over a small fixed
// tree, with a console that reads nothing and shows nothing, ERASECURRENT and EXEC
// acting on nothing (a dry run), text files kept inside a scratch directory and a
// budget of statements. Shared by the fuzz target and the replay of the corpus.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/checker.h"
#include "engine/diagnostic.h"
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

// How the runs of an input with plans and by reading alone compare.
struct WaysCompared {
  enum class Verdict {
    Same,       // the same output, exit code, report and files
    Unsteady,   // they differed, and so did two runs of one way: the input writes what changes
    Different,  // they differed, and a second pair of runs differed the same way
  };
  Verdict verdict = Verdict::Same;
  std::string differences;  // Different: what differs, with both outcomes
};

// What the check of an input found and how its run ended.
struct CheckedRun {
  CommandFileCheck check;                     // with the fuzzer's budget of tokens
  std::optional<ScriptDiagnostic> runError;  // the script error that ended the run
  std::vector<std::string> hostErrors;        // the host's errors the run showed
  std::string commandFile;                    // the path they name the input by
  std::string text;                           // the input
};

// Runs the input; never throws. The scratch directory is made at the first call, becomes
// the current directory (so paths of inputs must be absolute from then on) and is
// removed when the process ends.
void runInput(const std::uint8_t* data, std::size_t size);
// Runs the input as runInput does (without the check), with the engine in `mode` and on a
// large stack as the command line runs, and gives what it did.
InputOutcome runInputIn(EngineMode mode, const std::uint8_t* data, std::size_t size);
// Runs the input as runInputIn does, with plans and by reading alone, and compares the
// two. An input may write what the machine tells it (the time of day), which can
// change between two runs: a difference counts only when a second pair of runs repeats
// both outcomes.
WaysCompared compareWays(const std::uint8_t* data, std::size_t size);
// Checks the input as runInput does, then runs it with plans, and tells both.
CheckedRun checkAndRun(const std::uint8_t* data, std::size_t size);

}  // namespace tarnwell::fuzzing
