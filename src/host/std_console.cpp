#include "host/std_console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "host/interrupt.h"

namespace tarnwell {

namespace {

// The console whose output a second Ctrl-C writes out.
std::atomic<StdConsole*> programConsole{nullptr};
static_assert(std::atomic<StdConsole*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free);

// After a write to standard output that took nothing: returns to try again after an
// interrupt, or once an output that would block can take more; a standard output that
// refused the bytes (a full disk, a closed descriptor) ends the program.
void awaitOutputOrEnd(int error) {
  if (error == EINTR) return;
  if (error == EAGAIN || error == EWOULDBLOCK) {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    ::poll(&output, 1, -1);
    return;
  }
  endOnOutputError(error);
}

}  // namespace

StdConsole::StdConsole(ProgressMeter* meter) : meter_(meter), lineBuffered_(isatty(STDOUT_FILENO) == 1) {
  programConsole.store(this);
}

StdConsole::~StdConsole() {
  flush();
  StdConsole* self = this;
  programConsole.compare_exchange_strong(self, nullptr);
}

void StdConsole::write(std::string_view text) {
  if (text.empty()) return;
  atLineStart_ = text.back() == '\n';
  if (outputLength_.load(std::memory_order_acquire) + text.size() > outputLimit) flush();
  if (text.size() >= outputLimit) {
    passOnUnbuffered(text);
    return;
  }
  keep(text);
  const bool lineDone = lineBuffered_ && text.find('\n') != std::string_view::npos;
  if (lineDone || outputLength_.load(std::memory_order_acquire) == outputLimit) flush();
}

void StdConsole::keep(std::string_view text) {
  const std::size_t length = outputLength_.load(std::memory_order_acquire);
  std::copy(text.begin(), text.end(), output_.begin() + static_cast<std::ptrdiff_t>(length));
  outputLength_.store(length + text.size(), std::memory_order_release);
}

// The meter goes also when nothing is waiting: what comes next (a started program's
// output, a message on standard error) must not land on the meter's line.
void StdConsole::flush() {
  if (meter_ != nullptr) meter_->hide();
  const std::size_t length = outputLength_.load(std::memory_order_acquire);
  std::size_t done = outputDone_.load(std::memory_order_acquire);
  while (done < length) {
    // The bytes being written count as passed on before the write: a signal handler
    // that comes while it runs, or as it returns, must not write them again. When a
    // handler has passed some on first, `done` is moved past them instead.
    if (!outputDone_.compare_exchange_strong(done, length, std::memory_order_acq_rel)) continue;
    const ssize_t written = ::write(STDOUT_FILENO, output_.data() + done, length - done);
    const int error = written > 0 ? 0 : errno;
    if (written > 0) done += static_cast<std::size_t>(written);
    outputDone_.store(done, std::memory_order_release);
    if (written <= 0) awaitOutputOrEnd(written == 0 ? EIO : error);
  }
  // The length first: in between, a signal handler finds nothing to write.
  outputLength_.store(0, std::memory_order_release);
  outputDone_.store(0, std::memory_order_release);
}

void StdConsole::passOnUnbuffered(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else {
      awaitOutputOrEnd(written == 0 ? EIO : errno);
    }
  }
}

void StdConsole::passOnAtOnce() {
  StdConsole* console = programConsole.load();
  if (console == nullptr) return;
  const std::size_t length = console->outputLength_.load(std::memory_order_acquire);
  std::size_t done = console->outputDone_.load(std::memory_order_acquire);
  // A pipe takes at least PIPE_BUF bytes without blocking once poll says it can be written.
  constexpr std::size_t piece = PIPE_BUF;
  while (done < length) {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&output, 1, 200) <= 0 || (output.revents & POLLOUT) == 0) return;
    const ssize_t written = ::write(STDOUT_FILENO, console->output_.data() + done, std::min(piece, length - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
    console->outputDone_.store(done, std::memory_order_release);
  }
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
