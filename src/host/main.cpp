// The command-line program: the host without a window.

#include <unistd.h>

#include "host/command_line.h"
#include "host/terminal_output.h"
#include "host/word_list.h"
#include "tables/program_exit.h"

// The value returned from each case becomes the exit code of the process.
int main(int argumentCount, char** arguments) {
  using namespace tarnwell;
  const CommandLineOptions options = parseCommandLine(argumentCount, arguments);
  switch (options.action) {
    case CommandAction::Run:
      return runFromCommandLine(options);
    case CommandAction::Check:
      return checkFromCommandLine(options);
    case CommandAction::Gui:
      return startDesktopProgram(options);
    case CommandAction::ListWords:
      writeAll(STDOUT_FILENO, wordListText());
      return toInt(ExitCode::Success);
    // Actions without a case of their own end here, so the compiler's usual switch warning stays
    // silent when a new CommandAction is added: it is answered without a run.
    default:
      return answerWithoutRun(options, ProgramKind::CommandLine);
  }
}
