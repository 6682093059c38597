#include "check_promise.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/messages.h"
#include "host/host_run.h"
#include "host/run.h"

namespace tarnwell::fuzzing {

namespace {

// The errors of the loader, which reads the whole file before anything runs.
bool isLoaderError(std::string_view message) {
  return message == message::routineEndWithoutRoutine || message == message::nestedRoutine;
}

// The errors that depend on what the check leaves to the run: the values variables hold
// (arithmetic, natives failing for their arguments), the order in which declarations run
// and how deep calls and loops nest.
bool isLeftToTheRun(std::string_view message) {
  constexpr std::array<std::string_view, 7> valueErrors = {
      realInvalidOperation,       realOverflow,          realDivisionByZero,         message::integerOverflow,
      message::functionExecutionFailed, message::callStackOverflow, message::loopStackOverflow};
  if (std::find(valueErrors.begin(), valueErrors.end(), message) != valueErrors.end()) return true;
  return message.ends_with(message::alreadyDefined);
}

// Whether `line` and `column` stand where a run that reads on past the last token stops:
// behind them the file holds only blanks and line ends.
bool isEndOfFile(std::string_view text, std::int32_t line, std::uint16_t column) {
  std::size_t start = 0;
  for (std::int32_t at = 1; at < line; ++at) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return false;
    ++start;
  }
  const std::size_t place = std::min(text.size(), start + column - 1);
  return text.find_first_not_of(" \t\r\n", place) == std::string_view::npos;
}

// Faults of the check listed in findings/README.md: "x := a : STRING" makes the check take
// `a` for a STRING variable, where the run finds no such name
// (check-declaration-in-expression.twl); at the end of the file, which the ways through a
// routine that run off it reach with different blocks open, the check tells one of their
// errors where the values choose the way of another (check-end-of-file-error.twl).
bool isKnownFault(const CheckedRun& run, const ScriptDiagnostic& error, std::string_view checkMessage) {
  if (error.message.starts_with(message::typeMismatchBeforeToken) && checkMessage == message::variableTypeMismatch) {
    return true;
  }
  return isEndOfFile(run.text, error.line, error.column);
}

std::string shown(const ScriptDiagnostic& diagnostic) {
  return std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) + ": " + diagnostic.message;
}

std::string checkFound(const CommandFileCheck& check) {
  std::string found = "the check found (" + std::string(check.complete ? "complete" : "stopped at its budget") +
                      (check.tooDeep ? ", too deep" : "") + "):\n";
  for (const ScriptDiagnostic& problem : check.problems) found += "  " + shown(problem) + "\n";
  return found;
}

}  // namespace

BrokenPromise brokenCheckPromise(const CheckedRun& run) {
  const CommandFileCheck& check = run.check;
  if (!check.readable) return {};
  std::string broken;
  bool known = false;
  const bool hasProcessFile = check.hasRoutine(hookName(Hook::ProcessFile));
  const std::string missing = missingProcessFileMessage(run.commandFile);
  if (hasProcessFile && std::find(run.hostErrors.begin(), run.hostErrors.end(), missing) != run.hostErrors.end()) {
    broken += "the run misses processFile, which the check found\n";
  }
  if (run.runError) {
    const ScriptDiagnostic& error = *run.runError;
    const ScriptDiagnostic* there = nullptr;  // a problem the check reports where the run's error is
    bool same = false;                        // one of them with the run's message
    for (const ScriptDiagnostic& problem : check.problems) {
      if (problem.line != error.line || problem.column != error.column) continue;
      if (there == nullptr) there = &problem;
      same = same || problem.message == error.message;
    }
    if (isLoaderError(error.message) && !same) {
      broken += "the run meets the loader's error " + shown(error) + ", which the check does not report there\n";
    } else if (there != nullptr && !same && !isLeftToTheRun(error.message)) {
      broken += "the run ends in " + shown(error) + " where the check reports " + shown(*there) + "\n";
      known = isKnownFault(run, error, there->message);
    }
  }
  if (broken.empty()) return {};
  return {broken + checkFound(check), known};
}

}  // namespace tarnwell::fuzzing
