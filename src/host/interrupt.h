#pragma once

// Ctrl-C of the command-line program: Cancel during a run.

#include "host/progress_meter.h"
#include "host/run.h"

namespace tarnwell {

// While it lives, the first interrupt (SIGINT) during a run is the host error
// "User Abort": it is shown at once unless the stop flag is already set, and the stop
// flag is set so that the pass ends. An interrupt outside a run, or a second one, ends
// the program at once with exit code 130. `meter`'s line is erased before the message.
class InterruptHandler {
 public:
  InterruptHandler(HostState& state, const ProgressMeter& meter);
  // Interrupts end the program again, as they do by default.
  ~InterruptHandler();
  InterruptHandler(const InterruptHandler&) = delete;
  InterruptHandler& operator=(const InterruptHandler&) = delete;
};

// Whether an interrupt has stopped a run.
bool userAborted();

}  // namespace tarnwell
