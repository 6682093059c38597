#pragma once

// The signals of the command-line program: Ctrl-C is Cancel during a run; a second
// Ctrl-C, SIGTERM, SIGHUP and a reader of standard output that went away end it at once.

#include "host/progress_meter.h"
#include "host/run.h"

namespace tarnwell {

// While it lives, the first interrupt (SIGINT) during a run is the host error
// "User Abort": it is shown at once, after the console's output so far, unless the stop
// flag is already set; the stop flag is set so that the collection or the pass ends
// after the running hook, and the wake descriptor becomes readable so that a console
// read that waits ends. `meter`'s line is erased before the message.
//
// An interrupt outside a run, or a second one, ends the program at once with exit code
// 130; SIGTERM, SIGHUP and SIGPIPE end it at once as the signal ends a program (exit
// status 143, 129 and 141). Either way the text files that the command file keeps open
// are written out first, then the console's output. A signal that the program was
// started ignoring (nohup, a background job) stays ignored.
class InterruptHandler {
 public:
  InterruptHandler(HostState& state, const ProgressMeter& meter);
  // The signals are handled again as the program was started with.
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

// Ends the program at once because standard output refused the console's output with
// `error` (a full disk, a closed descriptor, a broken pipe while SIGPIPE is ignored):
// the text files that the command file keeps open are written out, then
// "tarnwell: write error: REASON" goes to standard error, and the exit code is 1.
[[noreturn]] void endOnOutputError(int error);

}  // namespace tarnwell
