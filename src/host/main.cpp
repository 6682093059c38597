// The command-line program: the host without a window.

#include "host/command_line.h"

int main(int argumentCount, char** arguments) {
  using namespace tarnwell;
  const CommandLineOptions options = parseCommandLine(argumentCount, arguments);
  switch (options.action) {
    case CommandAction::Run:
      return runFromCommandLine(options);
    case CommandAction::Gui:
      return startDesktopProgram(options);
    default:
      return answerWithoutRun(options, ProgramKind::CommandLine);
  }
}
