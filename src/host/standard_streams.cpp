/*
 * Plugs closed standard descriptors at start-up, and turns the result of writing a short answer
 * into an exit code.
 */
#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/terminal_output.h"
#include "tables/program_exit.h"

namespace tarnwell {

void keepStandardStreamsOpen() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: the one just found closed, as those below it are open.
    const int opened = ::open("/dev/null", O_RDONLY);
    // With only 1 closed, open gives 1 itself; closing it here would leave the gap again.
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

std::string writeErrorLine(std::string_view program, int error) {
  return std::string(program) + ": write error: " + std::strerror(error) + '\n';
}

int writeAnswer(std::string_view program, std::string_view text) {
  if (writeAll(STDOUT_FILENO, text)) return toInt(ExitCode::Success);
  // errno is read while the message is built, before this second write can change it.
  writeAll(STDERR_FILENO, writeErrorLine(program, errno));
  return toInt(ExitCode::HostError);
}

}  // namespace tarnwell
