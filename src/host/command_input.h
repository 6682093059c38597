#pragma once

// What the command line gives a run besides its options: the command file, by name or
// given whole (read from standard input, or made of the code of -e, --begin and --end),
// and the entries, those of the command line and those of the lists of --files-from.

#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace tarnwell {

// The command file that the options give whole; none when they name one to look up.
// Reading "-" uses up standard input.
std::optional<CommandText> givenCommandText(const CommandLineOptions& options);

// The entries of the command line, then those of each list, in order; none when a list
// cannot be read, with the host error in `error`. Reading "-" uses up standard input.
std::optional<std::vector<std::string>> gatherEntries(const CommandLineOptions& options, std::string& error);

}  // namespace tarnwell
