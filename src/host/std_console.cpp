#include "host/std_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal_output.h"

namespace tarnwell {

namespace {

constexpr std::size_t outputLimit = 64 * 1024;

}  // namespace

StdConsole::StdConsole(ProgressMeter* meter)
    : meter_(meter), lineBuffered_(isatty(STDOUT_FILENO) == 1) {}

StdConsole::~StdConsole() { flush(); }

void StdConsole::write(std::string_view text) {
  if (text.empty()) return;
  output_.append(text);
  atLineStart_ = text.back() == '\n';
  const bool lineDone = lineBuffered_ && text.find('\n') != std::string_view::npos;
  if (lineDone || output_.size() >= outputLimit) flush();
}

// The meter goes also when nothing is waiting: what comes next (a started program's
// output, a message on standard error) must not land on the meter's line.
void StdConsole::flush() {
  if (meter_ != nullptr) meter_->hide();
  if (output_.empty()) return;
  writeAll(STDOUT_FILENO, output_);
  output_.clear();
}

// Waits until standard input can be read; false once the run is stopped. The flag is
// asked again after waking, so that a line typed after "User Abort" is never taken for
// an answer, whichever of the two woke the wait.
bool StdConsole::awaitInput() {
  if (stopFlag_ == nullptr) return true;
  pollfd waiting[] = {{STDIN_FILENO, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}};
  while (!stopFlag_->load()) {
    if (::poll(waiting, 2, -1) >= 0 || errno != EINTR) return !stopFlag_->load();
  }
  return false;
}

// Reads the next block of standard input; false at its end (or on an error).
bool StdConsole::fillInput() {
  if (inputEnded_) return false;
  flush();
  if (!awaitInput()) {
    inputEnded_ = true;
    return false;
  }
  ssize_t count = 0;
  do {
    count = ::read(STDIN_FILENO, input_.data(), input_.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    inputEnded_ = true;
    return false;
  }
  inputStart_ = 0;
  inputEnd_ = static_cast<std::size_t>(count);
  return true;
}

int StdConsole::peekCharacter() {
  flush();
  if (inputStart_ == inputEnd_ && !fillInput()) return endOfInput;
  return input_[inputStart_];
}

int StdConsole::readCharacter() {
  const int character = peekCharacter();
  if (inputStart_ < inputEnd_) ++inputStart_;
  return character;
}

}  // namespace tarnwell
