#include "host/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cstring>

#include "host/engine_thread.h"
#include "host/host_run.h"
#include "host/interrupt.h"
#include "host/paths.h"
#include "host/std_console.h"
#include "host/terminal_front_end.h"
#include "host/terminal_output.h"
#include "tables/program_exit.h"

namespace tarnwell {

namespace {

enum OptionCode {
  helpOption = 'h',
  versionOption = 'V',
  guiOption = 'g',
  listWordsOption = 0x100,
  dryRunOption = 0x101,
};

constexpr option longOptions[] = {
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {"gui", no_argument, nullptr, guiOption},
    {"list-words", no_argument, nullptr, listWordsOption},
    {"dry-run", no_argument, nullptr, dryRunOption},
    {nullptr, 0, nullptr, 0},
};

// Stack the engine leaves unused below its limit: room for the deepest single step.
constexpr std::size_t stackMargin = 4u << 20;
// The command file and the entries after the options; "/R" alone joins its entry.
void takeOperands(int argumentCount, char** arguments, int first, CommandLineOptions& options) {
  if (first < argumentCount) options.commandFile = arguments[first++];
  for (int index = first; index < argumentCount; ++index) {
    if (!isRecursionWord(arguments[index])) {
      options.entries.emplace_back(arguments[index]);
    } else if (options.entries.empty()) {
      options.action = CommandAction::UsageError;
      options.error = std::string(arguments[index]) + " must follow the entry it makes recursive";
      return;
    } else {
      options.entries.back() += std::string(" ") + arguments[index];
    }
  }
}

void writeError(std::string_view text) { writeAll(STDERR_FILENO, std::string(text) + '\n'); }

}  // namespace

CommandLineOptions parseCommandLine(int argumentCount, char** arguments) {
  CommandLineOptions options;
  opterr = 0;
  optind = 1;
  int code = 0;
  while ((code = getopt_long(argumentCount, arguments, "+hV", longOptions, nullptr)) != -1) {
    if (code == helpOption) {
      options.action = CommandAction::Help;
    } else if (code == versionOption) {
      options.action = CommandAction::Version;
    } else if (code == guiOption) {
      options.action = CommandAction::Gui;
    } else if (code == listWordsOption) {
      options.action = CommandAction::ListWords;
    } else if (code == dryRunOption) {
      options.dryRun = DryRun::Yes;
    } else {
      options.action = CommandAction::UsageError;
      options.error = std::string("unknown option ") + arguments[optind - 1];
      return options;
    }
  }
  if (options.action == CommandAction::Gui) {
    options.guiArguments.assign(arguments + optind, arguments + argumentCount);
    return options;
  }
  takeOperands(argumentCount, arguments, optind, options);
  return options;
}

std::string usageText() {
  return "Usage: tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]\n"
         "Runs the command file COMMANDFILE (default DIR.TWL; \".twl\" is added to a name\n"
         "without extension) over the files that the entries name. An ENTRY is a mask\n"
         "(such as *.txt), a directory or a file, optionally followed by /R to search\n"
         "its subdirectories too. Without entries the mask *.* is used.\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "      --gui      start the desktop program with the remaining arguments\n"
         "      --dry-run  run as usual, but ERASECURRENT and EXEC act on nothing: each\n"
         "                 writes on standard error what it would do\n"
         "      --list-words  print the command language's words with their classes\n"
         "\n"
         "Exit status: 0 done, 1 host error, 2 usage error, 100 script error,\n"
         "130 interrupted.\n";
}

std::string versionText() { return std::string("tarnwell ") + TARNWELL_VERSION + "\n"; }

int runFromCommandLine(const CommandLineOptions& options) {
  ProgressMeter meter(STDERR_FILENO);
  StdConsole console(&meter);
  ProgramState program(console);
  HostState state;
  state.dryRun = options.dryRun;
  TerminalFrontEnd frontEnd(console, meter);
  const InterruptHandler interrupts(state, meter);
  const int exitCode = runOnLargeStack([&](std::size_t stackSize) {
    if (stackSize > stackMargin) program.stackBudget = stackSize - stackMargin;
    const RunOutcome outcome = runCommandFile(program, state, frontEnd, options.commandFile, options.entries);
    if (!outcome.report.empty()) writeError(outcome.report);
    return toInt(outcome.exitCode);
  });
  console.flush();
  meter.hide();
  if (userAborted() && exitCode == toInt(ExitCode::Success)) return toInt(ExitCode::UserAbort);
  return exitCode;
}

int startDesktopProgram(const CommandLineOptions& options) {
  const std::string program = programDirectory() + "tarnwell-gui";
  std::vector<char*> arguments{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.guiArguments) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  execv(program.c_str(), arguments.data());
  writeError(std::string(hostErrorPrefix) + "cannot start " + program + ": " + std::strerror(errno));
  return toInt(ExitCode::HostError);
}

}  // namespace tarnwell
