#pragma once

// The command line of the tarnwell program:
//   tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]

#include <string>
#include <vector>

#include "host/run.h"

namespace tarnwell {

// What the command line asks for.
enum class CommandAction {
  Run,         // run the command file over the entries
  Help,        // --help
  Version,     // --version
  Gui,         // --gui: hand the rest to the desktop program
  ListWords,   // --list-words: print the words of the command language
  UsageError,  // the command line cannot be understood
};

// The command line taken apart.
struct CommandLineOptions {
  CommandAction action = CommandAction::Run;  // what to do
  std::string commandFile = "DIR.TWL";        // the command file, the shipped one by default
  std::vector<std::string> entries;           // file-list entries, "/R" joined to its entry
  DryRun dryRun = DryRun::No;                 // --dry-run: ERASECURRENT and EXEC act on nothing
  std::vector<std::string> guiArguments;      // for --gui: the arguments after the options
  std::string error;                          // for a usage error: what is wrong
};

CommandLineOptions parseCommandLine(int argumentCount, char** arguments);

// The text of --help and of --version.
std::string usageText();
std::string versionText();

// Runs the command file as the options say, on the console of standard output and
// input; gives the program's exit code: 0, 1 for a host error, 100 for a script error,
// 130 after a user abort, or the code of a run-time error.
int runFromCommandLine(const CommandLineOptions& options);

// Replaces the program by the desktop program beside it; gives 1 (after a message on
// standard error) when that cannot be started.
int startDesktopProgram(const CommandLineOptions& options);

}  // namespace tarnwell
