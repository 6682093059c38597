#include "host/word_list.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "host/host_run.h"
#include "host/word_summaries.h"

namespace tarnwell {

namespace {

// The names of the classes, in the order WordClass lists them, which is the order they
// are printed in.
constexpr std::array<std::string_view, 7> classNames{
    "keyword", "type", "operator", "constant", "builtin", "host", "procedure"};

}  // namespace

std::string_view wordClassName(WordClass wordClass) { return classNames[static_cast<std::size_t>(wordClass)]; }

std::vector<LanguageWord> languageWords() {
  SilentConsole console;
  ProgramState program(console);
  HostState state;
  SilentFrontEnd frontEnd;
  // A run lends its host functions; nothing is collected and no hook runs.
  Run run(program, state, frontEnd);
  std::vector<LanguageWord> words;
  forEachKnownWord(run, [&words](WordClass wordClass, std::string_view word, const std::string& signature) {
    words.push_back({wordClass, std::string(word), signature, wordSummary(word)});
  });
  std::stable_sort(words.begin(), words.end(),
                   [](const LanguageWord& a, const LanguageWord& b) { return a.wordClass < b.wordClass; });
  return words;
}

std::string wordListText() {
  std::string text;
  for (const LanguageWord& word : languageWords()) {
    text.append(wordClassName(word.wordClass)).append(" ").append(word.word).append("\n");
  }
  return text;
}

}  // namespace tarnwell
