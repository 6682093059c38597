#include "host/command_input.h"

#include <utility>

#include "host/file_list.h"
#include "host/one_liner.h"
#include "values/quoted_name.h"

namespace tarnwell {

namespace {

// How reports name a command file read from standard input, as compilers name it.
constexpr std::string_view standardInputFileName = "<stdin>";

// A command file read from standard input: "-", or a path such as /dev/stdin that
// names the file standard input reads, which keeps its name.
CommandText readCommandFromInput(const std::string& name) {
  std::string error;
  CommandText text{name == standardInputName ? std::string(standardInputFileName) : name,
                   readWholeInput(std::string(standardInputName), error), {}};
  endStandardInput();
  return text;
}

}  // namespace

std::optional<CommandText> givenCommandText(const CommandLineOptions& options) {
  if (!options.oneLiners.empty()) return oneLinerCommandText(options.oneLiners);
  if (options.commandFile == standardInputName || namesStandardInput(options.commandFile)) {
    return readCommandFromInput(options.commandFile);
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> gatherEntries(const CommandLineOptions& options, std::string& error) {
  std::vector<std::string> entries = options.entries;
  for (const std::string& list : options.fileLists) {
    std::string reason;
    const std::optional<std::string> text = readWholeInput(list, reason);
    if (list == standardInputName) endStandardInput();
    if (!text) {
      error = "cannot read the file list " + quotedName(list) + ": " + reason;
      return std::nullopt;
    }
    for (std::string& entry : splitFileList(*text, options.listSeparator)) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tarnwell
