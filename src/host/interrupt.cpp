#include "host/interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "host/terminal_output.h"
#include "tables/program_exit.h"

namespace tarnwell {

namespace {

HostState* interruptedState = nullptr;
const ProgressMeter* interruptedMeter = nullptr;
std::atomic<int> interruptCount{0};
std::atomic<ImmediateExitAction> immediateExitAction{nullptr};
static_assert(std::atomic<ImmediateExitAction>::is_always_lock_free);

// The self-pipe of the interrupt: the handler writes one byte into it, and a console
// read polls its other end beside standard input.
int wakeReadEnd = -1;
int wakeWriteEnd = -1;

// Built before any signal comes: the handler may not allocate.
constexpr std::string_view userAbortLine = "Tarnwell Error: User Abort\n";
static_assert(userAbortLine.starts_with(hostErrorPrefix));

[[noreturn]] void endAtOnce() {
  if (const ImmediateExitAction action = immediateExitAction.load()) action();
  _exit(toInt(ExitCode::UserAbort));
}

// Runs in the signal handler: only lock-free atomics and write(2).
void onInterrupt(int) {
  const int count = interruptCount.fetch_add(1) + 1;
  if (count > 1 || !interruptedState->runActive.load()) endAtOnce();
  if (interruptedState->stopFlag.exchange(true)) return;
  if (interruptedMeter->visible()) writeAll(STDERR_FILENO, "\r\033[K");
  writeAll(STDERR_FILENO, userAbortLine);
  // After the message, so that it comes before what the hook writes once its read ends.
  if (wakeWriteEnd >= 0) writeAll(wakeWriteEnd, "!");
}

void setInterruptAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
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
  setInterruptAction(onInterrupt);
}

InterruptHandler::~InterruptHandler() {
  setInterruptAction(SIG_DFL);
  for (int* end : {&wakeReadEnd, &wakeWriteEnd}) {
    if (*end >= 0) ::close(*end);
    *end = -1;
  }
}

int InterruptHandler::wakeDescriptor() const { return wakeReadEnd; }

bool userAborted() { return interruptCount.load() > 0; }

void setImmediateExitAction(ImmediateExitAction action) { immediateExitAction.store(action); }

}  // namespace tarnwell
