#pragma once

// Ctrl-C of the command-line program: Cancel during a run.

#include "host/progress_meter.h"
#include "host/run.h"

namespace tarnwell {

// While it lives, the first interrupt (SIGINT) during a run is the host error
// "User Abort": it is shown at once unless the stop flag is already set, the stop flag
// is set so that the collection or the pass ends after the running hook, and the wake
// descriptor becomes readable so that a console read that waits ends. An
// interrupt outside a run, or a second one, ends the program at once with exit code
// 130. `meter`'s line is erased before the message.
class InterruptHandler {
 public:
  InterruptHandler(HostState& state, const ProgressMeter& meter);
  // Interrupts end the program again, as they do by default.
  ~InterruptHandler();
  InterruptHandler(const InterruptHandler&) = delete;
  InterruptHandler& operator=(const InterruptHandler&) = delete;

  // Readable from the first interrupt of a run on (it is never read, so it stays
  // readable), after the stop flag is set; -1 when it could not be made. Programs
  // started by EXEC do not inherit it.
  int wakeDescriptor() const;
};

// Whether an interrupt has stopped a run.
bool userAborted();

// What the signal handler calls just before an interrupt ends the program at once with
// _exit, which skips every destructor: the one place where the buffers of text files
// that the command file left open can still be written out. It runs inside the signal
// handler, so it may only make async-signal-safe calls (write(2); no stdio, no heap, no
// locks). Null writes out nothing; the console's unwritten output is lost either way.
using ImmediateExitAction = void (*)();
void setImmediateExitAction(ImmediateExitAction action);

}  // namespace tarnwell
