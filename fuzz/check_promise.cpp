#include "check_promise.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text/command_file_lines.h"
#include "engine/text/reserved_words.h"
#include "engine/messages.h"
#include "engine/text/words.h"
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

bool isNamePart(char character) { return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_'; }

// The words on both sides of `column` of `line` (the one read last and the one looked at
// next, behind blanks and line ends), in capitals.
std::vector<std::string> wordsAround(std::string_view text, std::int32_t line, std::uint16_t column) {
  std::size_t offset = 0;
  std::int32_t number = 0;
  std::string_view taken;
  std::string before;
  while (takeLine(text, offset, taken)) {
    if (++number < line) continue;
    std::size_t place = 0;
    if (number == line) {
      place = std::min<std::size_t>(taken.size(), column - 1u);
      std::size_t start = place;
      while (start > 0 && isNamePart(taken[start - 1])) --start;
      before = upperCase(taken.substr(start, place - start));
    }
    const std::size_t next = taken.find_first_not_of(" \t", place);
    if (next == std::string_view::npos) continue;
    std::size_t end = next;
    while (end < taken.size() && isNamePart(taken[end])) ++end;
    return {before, upperCase(taken.substr(next, end - next))};
  }
  return {before};
}

// Whether `word` (in capitals) stands in `text` as a block would declare it: "word : type"
// behind a GLOBAL, LOCAL or VAR, a ";" or the type of the name before it. This finds
// the blocks that a reading which begins inside a remark spanning lines meets, which
// the check's declarations (as the file read from its first line holds them) leave out.
bool standsInBlock(const std::string& text, const std::string& word) {
  const auto wordBefore = [&](std::size_t end) {
    std::size_t start = end;
    while (start > 0 && isNamePart(text[start - 1])) --start;
    return text.substr(start, end - start);
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    if ((at > 0 && isNamePart(text[at - 1])) || (at + word.size() < text.size() && isNamePart(text[at + word.size()]))) {
      continue;
    }
    const std::size_t colon = text.find_first_not_of(" \t", at + word.size());
    if (colon == std::string::npos || text[colon] != ':' || text.compare(colon, 2, ":=") == 0) continue;
    const std::size_t type = text.find_first_not_of(" \t", colon + 1);
    if (type == std::string::npos || std::isalpha(static_cast<unsigned char>(text[type])) == 0) continue;
    const std::size_t before = text.find_last_not_of(" \t\r\n", at == 0 ? 0 : at - 1);
    if (at == 0 || before == std::string::npos) continue;
    if (text[before] == ';') return true;
    const std::string previous = wordBefore(before + 1);
    if (previous == "GLOBAL" || previous == "LOCAL" || previous == "VAR" ||
        typeOfWord(reservedWordCode(previous)) != ValueType::NoValue) {
      return true;
    }
  }
  return false;
}

// Whether the run tells it knows no such variable at a word that a declaration block or
// routine header of the file names: the declaration has not run yet (it stands further
// on, or in a routine that has not run), where the check takes the word for the
// variable it declares. That is the order of declarations, which the check leaves to
// the run.
bool dependsOnDeclarationOrder(const CheckedRun& run, const ScriptDiagnostic& error) {
  // "Type Mismatch - X" names the token as it was read; other messages name none.
  const std::string_view named = error.message;
  const bool namesToken = named.starts_with(message::typeMismatchBeforeToken);
  const std::string_view noVariable[] = {message::variableExpected, message::varaibleExpected,
                                         message::fileVariableExpected, message::fileVaraibleExpected};
  if (!namesToken && std::find(std::begin(noVariable), std::end(noVariable), named) == std::end(noVariable)) return false;
  const std::vector<std::string> words = namesToken
                                             ? std::vector{upperCase(named.substr(message::typeMismatchBeforeToken.size()))}
                                             : wordsAround(run.text, error.line, error.column);
  const std::string text = upperCase(run.text);
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    return !word.empty() && (standsInBlock(text, word) ||
                             std::any_of(run.check.declarations.begin(), run.check.declarations.end(),
                                         [&](const DeclarationPlace& place) { return upperCase(place.name) == word; }));
  });
}

// Faults of the check listed in findings/README.md and not mended, each told by what the
// run and the file show of it. A check that stopped at its budget may have reported a
// place from a way that goes on behind an earlier problem, and not yet reached the way
// that runs there (check-crash-1aa1e4dd...).
bool isKnownFault(const CheckedRun& run, const ScriptDiagnostic&) { return !run.check.complete; }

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
    } else if (there != nullptr && !same && !isLeftToTheRun(error.message) && !dependsOnDeclarationOrder(run, error)) {
      broken += "the run ends in " + shown(error) + " where the check reports " + shown(*there) + "\n";
      known = isKnownFault(run, error);
    }
  }
  if (broken.empty()) return {};
  return {broken + checkFound(check), known};
}

}  // namespace tarnwell::fuzzing
