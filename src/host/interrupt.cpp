#include "host/interrupt.h"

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

// Built before any signal comes: the handler may not allocate.
constexpr std::string_view userAbortLine = "Tarnwell Error: User Abort\n";
static_assert(userAbortLine.starts_with(hostErrorPrefix));

// Runs in the signal handler: only lock-free atomics and write(2).
void onInterrupt(int) {
  const int count = interruptCount.fetch_add(1) + 1;
  if (count > 1 || !interruptedState->runActive.load()) _exit(toInt(ExitCode::UserAbort));
  if (interruptedState->stopFlag.exchange(true)) return;
  if (interruptedMeter->visible()) writeAll(STDERR_FILENO, "\r\033[K");
  writeAll(STDERR_FILENO, userAbortLine);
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
  setInterruptAction(onInterrupt);
}

InterruptHandler::~InterruptHandler() { setInterruptAction(SIG_DFL); }

bool userAborted() { return interruptCount.load() > 0; }

}  // namespace tarnwell
