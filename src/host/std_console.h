#pragma once

// The console of the command-line program: standard output and standard input.

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/console.h"
#include "host/progress_meter.h"

namespace tarnwell {

class StdConsole : public Console {
 public:
  // A console on standard output and input; `meter` (may be null) is erased before
  // output reaches the terminal.
  explicit StdConsole(ProgressMeter* meter = nullptr);
  ~StdConsole() override;
  StdConsole(const StdConsole&) = delete;
  StdConsole& operator=(const StdConsole&) = delete;

  // Output collects in a buffer; on a terminal each completed line is passed on. A
  // standard output that refuses it ends the program (endOnOutputError).
  void write(std::string_view text) override;
  void flush() override;
  // Input bytes as they come; 26 at the end of input. Output is flushed first.
  int peekCharacter() override;
  int readCharacter() override;

  // Input ends for good, as at the end of standard input, once `stopFlag` is set (Ctrl-C
  // has stopped the run): a read that waits returns at once, woken by `wakeDescriptor`
  // becoming readable, and every later read that would wait gives the end of input too.
  // Bytes already read are still taken.
  void endInputOnStop(const std::atomic<bool>& stopFlag, int wakeDescriptor) {
    stopFlag_ = &stopFlag;
    wakeDescriptor_ = wakeDescriptor;
  }

  // True when standard output is a terminal whose last line written is not ended: a line
  // drawn on that terminal now would wipe it.
  bool midLine() const { return lineBuffered_ && !atLineStart_; }

  // Passes on what the console of the program holds, from inside a signal handler: before
  // the handler's own message, and as the program ends at once. write(2) and poll(2)
  // alone, waiting at most a moment for a reader of standard output that does not read;
  // what it passes on counts as passed on, so that the console never writes it again.
  static void passOnAtOnce();

  static constexpr std::size_t outputLimit = 64 * 1024;  // output held before it is passed on

 private:
  // Writes text too long for the buffer straight to standard output.
  void passOnUnbuffered(std::string_view text);
  bool fillInput();
  bool awaitInput();
  void keep(std::string_view text);

  ProgressMeter* meter_;        // the progress line to erase before output, or null
  bool lineBuffered_;           // standard output is a terminal
  bool atLineStart_ = true;     // the last character written ended a line
  // Written, not yet passed on: the first outputLength_ bytes, of which the first
  // outputDone_ are passed on already. A fixed array, so that a signal handler can read it
  // at any moment: the bytes come first, then the length that covers them. Not zeroed, nor
  // is input_: only bytes that the lengths cover are read, and zeroing them would touch
  // each of their pages at start-up.
  std::array<char, outputLimit> output_;
  std::atomic<std::size_t> outputLength_{0};
  std::atomic<std::size_t> outputDone_{0};
  std::array<unsigned char, 4096> input_;  // bytes read, not yet taken
  std::size_t inputStart_ = 0;  // next byte to take
  std::size_t inputEnd_ = 0;    // end of the bytes read
  bool inputEnded_ = false;     // standard input has reached its end, or the run was stopped
  const std::atomic<bool>* stopFlag_ = nullptr;  // set when input is to end; null for never
  int wakeDescriptor_ = -1;     // readable once the stop flag is set; -1 for none
};

}  // namespace tarnwell
