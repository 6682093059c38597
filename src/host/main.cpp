// The command-line program: the host without a window.

#include <iostream>

#include "host/command_line.h"
#include "host/language_server.h"
#include "host/standard_streams.h"
#include "host/word_list.h"

int main(int argumentCount, char** arguments) {
  using namespace tarnwell;
  keepStandardStreamsOpen();
  const CommandLineOptions options = parseCommandLine(argumentCount, arguments);
  switch (options.action) {
    case CommandAction::Run:
      return runFromCommandLine(options);
    case CommandAction::Check:
      return checkFromCommandLine(options);
    case CommandAction::Gui:
      return startDesktopProgram(options);
    case CommandAction::LanguageServer:
      // Has to come before the first read or write on the standard streams. Afterwards std::cout
      // and C's stdout are buffered apart, so output through printf could land in the middle of a
      // message.
      std::ios::sync_with_stdio(false);
      return serveLanguage(std::cin, std::cout);
    case CommandAction::ListWords:
      return writeAnswer(programName(ProgramKind::CommandLine), wordListText());
    default:
      // Takes the actions that have no case above; each branch's return value is the program's
      // exit code.
      return answerWithoutRun(options, ProgramKind::CommandLine);
  }
}
