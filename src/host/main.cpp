// The command-line program: the host without a window.

#include <unistd.h>

#include "host/command_line.h"
#include "host/terminal_output.h"
#include "host/word_list.h"
#include "tables/program_exit.h"

int main(int argumentCount, char** arguments) {
  using namespace tarnwell;
  const CommandLineOptions options = parseCommandLine(argumentCount, arguments);
  switch (options.action) {
    case CommandAction::Help:
      writeAll(STDOUT_FILENO, usageText());
      return toInt(ExitCode::Success);
    case CommandAction::Version:
      writeAll(STDOUT_FILENO, versionText());
      return toInt(ExitCode::Success);
    case CommandAction::UsageError:
      writeAll(STDERR_FILENO, "tarnwell: " + options.error + "\nTry 'tarnwell --help' for more information.\n");
      return toInt(ExitCode::UsageError);
    case CommandAction::Gui:
      return startDesktopProgram(options);
    case CommandAction::ListWords:
      writeAll(STDOUT_FILENO, wordListText());
      return toInt(ExitCode::Success);
    case CommandAction::Run:
      break;
  }
  return runFromCommandLine(options);
}
