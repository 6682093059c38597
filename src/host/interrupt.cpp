#include "host/interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/standard_streams.h"
#include "host/std_console.h"
#include "host/terminal_output.h"
#include "tables/program_exit.h"
#include "values/text_file.h"

namespace tarnwell {

namespace {

HostState* interruptedState = nullptr;
const ProgressMeter* interruptedMeter = nullptr;
std::atomic<int> interruptCount{0};

// The self-pipe of the interrupt: the handler writes one byte into it, and a console
// read polls its other end beside standard input.
int wakeReadEnd = -1;
int wakeWriteEnd = -1;

// The host error of a user abort as a whole line, joined at compile time: the handler
// may not allocate.
constexpr auto userAbortLine = [] {
  std::array<char, hostErrorPrefix.size() + userAbortMessage.size() + 1> line{};
  char* end = std::copy(hostErrorPrefix.begin(), hostErrorPrefix.end(), line.data());
  end = std::copy(userAbortMessage.begin(), userAbortMessage.end(), end);
  *end = '\n';
  return line;
}();

// The signals handled, and how each was handled before.
constexpr std::array<int, 4> handledSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};
std::array<struct sigaction, handledSignals.size()> startingActions{};

// Ends the program as `signal` ends it: the exit code of a user abort after an
// interrupt, otherwise by the signal itself, so that the parent learns what ended it.
[[noreturn]] void endAsSignalDoes(int signal) {
  if (signal != SIGINT) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
  }
  _exit(toInt(ExitCode::UserAbort));
}

// Runs in a signal handler: write(2) and poll(2) alone. The files come first: they
// never wait for a reader.
[[noreturn]] void endAtOnce(int signal) {
  TextFile::writeOutAllAtOnce();
  StdConsole::passOnAtOnce();
  endAsSignalDoes(signal);
}

// Runs in the signal handler: only lock-free atomics, write(2) and poll(2).
void onInterrupt(int signal) {
  const int savedError = errno;
  const int count = interruptCount.fetch_add(1) + 1;
  if (count > 1 || !interruptedState->runActive.load()) endAtOnce(signal);
  if (!interruptedState->stopFlag.exchange(true)) {
    if (interruptedMeter->visible()) writeAll(STDERR_FILENO, "\r\033[K");
    // What the command file wrote before comes first, also when standard output and
    // error are one file.
    StdConsole::passOnAtOnce();
    writeAll(STDERR_FILENO, {userAbortLine.data(), userAbortLine.size()});
    // After the message, so that it comes before what the hook writes once its read ends.
    if (wakeWriteEnd >= 0) writeAll(wakeWriteEnd, "!");
  }
  errno = savedError;
}

void onEndingSignal(int signal) { endAtOnce(signal); }

// Every other signal waits while a handler runs: two handlers must never both write
// out the same buffers.
void handleSignals() {
  for (std::size_t index = 0; index < handledSignals.size(); ++index) {
    sigaction(handledSignals[index], nullptr, &startingActions[index]);
    if (startingActions[index].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = handledSignals[index] == SIGINT ? onInterrupt : onEndingSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(handledSignals[index], &action, nullptr);
  }
}

}  // namespace

InterruptHandler::InterruptHandler(HostState& state, const ProgressMeter& meter) {
  interruptedState = &state;
  interruptedMeter = &meter;
  // Non-blocking, so that the handler never waits on it; closed on exec, so that no
  // program started by EXEC holds it.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeReadEnd = ends[0];
    wakeWriteEnd = ends[1];
  }
  handleSignals();
}

InterruptHandler::~InterruptHandler() {
  for (std::size_t index = 0; index < handledSignals.size(); ++index) {
    sigaction(handledSignals[index], &startingActions[index], nullptr);
  }
  for (int* end : {&wakeReadEnd, &wakeWriteEnd}) {
    if (*end >= 0) ::close(*end);
    *end = -1;
  }
}

int InterruptHandler::wakeDescriptor() const { return wakeReadEnd; }

bool userAborted() { return interruptCount.load() > 0; }

void endOnOutputError(int error) {
  // No signal handler may write the files out a second time.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  TextFile::writeOutAllAtOnce();
  writeAll(STDERR_FILENO, writeErrorLine("tarnwell", error));
  _exit(toInt(ExitCode::HostError));
}

}  // namespace tarnwell
