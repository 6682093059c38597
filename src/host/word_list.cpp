#include "host/word_list.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/word_catalogue.h"
#include "host/host_run.h"

namespace tarnwell {

namespace {

// The names of the classes, in the order WordClass lists them, which is the order they
// are printed in.
constexpr std::array<std::string_view, 7> classNames{
    "keyword", "type", "operator", "constant", "builtin", "host", "procedure"};

}  // namespace

std::string wordListText() {
  SilentConsole console;
  ProgramState program(console);
  HostState state;
  SilentFrontEnd frontEnd;
  // A run lends its host functions; nothing is collected and no hook runs.
  Run run(program, state, frontEnd);
  std::array<std::string, classNames.size()> lines;
  forEachKnownWord(run, [&lines](WordClass wordClass, std::string_view word) {
    const auto index = static_cast<std::size_t>(wordClass);
    lines[index].append(classNames[index]).append(" ").append(word).append("\n");
  });
  std::string text;
  for (const std::string& classLines : lines) text += classLines;
  return text;
}

}  // namespace tarnwell
