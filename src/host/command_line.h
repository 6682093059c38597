#pragma once

// The command lines of the tarnwell program and of the desktop program:
//   tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]
//   tarnwell [OPTIONS] -e CODE [ENTRY ...]
//   tarnwell-gui [OPTIONS] [COMMANDFILE [ENTRY ...]]

#include <string>
#include <string_view>
#include <vector>

#include "host/file_list.h"
#include "host/one_liner.h"
#include "host/run.h"

struct option;

namespace tarnwell {

// What the command line asks for.
enum class CommandAction {
  Run,         // run the command file over the entries (the desktop program: open the dialog)
  Help,        // --help
  Version,     // --version
  Gui,         // --gui: hand the rest to the desktop program
  ListWords,   // --list-words: print the words of the command language
  Check,       // --check: report the command file's problems without running it
  LanguageServer,  // --lsp: serve an editor over the Language Server Protocol
  UsageError,  // the command line cannot be understood
};

// Which program reads the command line: the desktop program takes the options of a run
// (-q, --dry-run) and --help and --version; --check, --gui, --list-words and --lsp
// are tarnwell's alone, --screenshot the desktop program's.
enum class ProgramKind { CommandLine, Desktop };

// The command line taken apart.
struct CommandLineOptions {
  CommandAction action = CommandAction::Run;  // what to do
  std::string commandFile = "DIR.TWL";        // the command file, the shipped one by default
  bool commandFileGiven = false;              // COMMANDFILE was named, not taken by default
  std::vector<std::string> entries;           // file-list entries, "/R" joined to its entry
  std::vector<OneLinerCode> oneLiners;        // -e, --begin, --end in the order given: the command file
  std::vector<std::string> fileLists;         // --files-from: lists of entries, "-" for standard input
  ListSeparator listSeparator = ListSeparator::LineFeed;  // -0: the lists' entries end with NUL
  CountReport countReport = CountReport::Written;  // -q leaves the count line out
  DryRun dryRun = DryRun::No;                 // --dry-run: ERASECURRENT and EXEC act on nothing
  bool trace = false;                         // --trace: each statement told on standard error
  std::vector<std::string> guiArguments;      // for --gui: every argument but --gui itself
  std::string screenshotDirectory;            // the desktop program's --screenshot; empty without
  std::string error;                          // for a usage error: what is wrong
};

// The options a program takes, as getopt reads them: the long options, ended by a row of
// zeros, and the letters of the short ones. The completion scripts are made from these.
struct OptionTable {
  const option* longOptions;      // the long options, each with its short letter as its code
  std::string_view shortLetters;  // getopt's string of short options
};
OptionTable optionTable(ProgramKind program);

CommandLineOptions parseCommandLine(int argumentCount, char** arguments,
                                    ProgramKind program = ProgramKind::CommandLine);

// The name the program calls itself by in its messages and its --version.
std::string programName(ProgramKind program);

// The text of --help and of --version.
std::string usageText(ProgramKind program = ProgramKind::CommandLine);
std::string versionText(ProgramKind program = ProgramKind::CommandLine);

// Answers --help, --version and a usage error on standard output or error, without a
// run and without a display; gives the exit code.
int answerWithoutRun(const CommandLineOptions& options, ProgramKind program);

// Runs the command file as the options say, on the console of standard output and
// input; gives the program's exit code: 0, 1 for a host error, 100 for a script error,
// 130 after a user abort, or the code of a run-time error.
int runFromCommandLine(const CommandLineOptions& options);

// Checks the command file as the options name it, without running it: each problem
// on standard error; gives 0 when there is none, 100 when there are, 1 for a host error.
int checkFromCommandLine(const CommandLineOptions& options);

// Replaces the program by the desktop program beside it; gives 1 (after a message on
// standard error) when that cannot be started.
int startDesktopProgram(const CommandLineOptions& options);

}  // namespace tarnwell
