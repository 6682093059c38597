#include "values/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <algorithm>
#include <utility>

#include "values/file_system.h"

namespace tarnwell {

namespace {

// The files open for writing, for writeOutAllAtOnce.
TextFile* openFiles = nullptr;

// Holds back every signal while it lives: a signal handler that writes out the open
// files then never sees the list half changed, nor a buffer that is being written out
// (which it would write a second time).
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Writes all of `size` bytes, with write(2) alone (safe in a signal handler); false
// when the file takes no more.
bool writeBytes(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::atomic<TextFileNames> allowedNames{TextFileNames::Any};

// Whether a name may be opened under the names allowed now.
bool allowedName(const std::string& name) {
  if (allowedNames.load(std::memory_order_relaxed) == TextFileNames::Any) return true;
  return !name.starts_with('/') && name.find("..") == std::string::npos;
}

}  // namespace

void allowTextFileNames(TextFileNames names) { allowedNames.store(names, std::memory_order_relaxed); }

TextFile::~TextFile() { closeDescriptor(); }

std::uint16_t TextFile::assign(std::string_view name) {
  const std::uint16_t closeFault = closeDescriptor();
  name_.assign(name);
  state_ = State::Closed;
  return closeFault;
}

std::uint16_t TextFile::reset() { return open(O_RDONLY, State::Reading); }

std::uint16_t TextFile::rewrite() { return open(O_WRONLY | O_CREAT | O_TRUNC, State::Writing); }

// Opened to append, so that each write lands at the end the file has then: text that
// another writer (another run, a shell's >>) appends meanwhile is never overwritten.
std::uint16_t TextFile::append() {
  const std::uint16_t code = open(O_RDWR | O_APPEND, State::Writing);
  // Opened, even after a fault of the file closed before: writing starts at the end.
  if (descriptor_ < 0) return code;
  const std::uint16_t dropFault = dropFinalCtrlZ();
  return dropFault != 0 ? dropFault : code;
}

std::uint16_t TextFile::close() {
  if (descriptor_ < 0) return ioNotOpen;
  return closeDescriptor();
}

std::uint16_t TextFile::takeReadError() {
  return std::exchange(readFault_, false) ? ioReadFault : 0;
}

void TextFile::readLineText(std::string& text, std::size_t longest) {
  while (text.size() < longest) {
    if (next_ == end_ && !fill()) return;
    const char* const start = buffer_.get() + next_;
    const std::size_t available = std::min(end_ - next_, longest - text.size());
    // The line ends at the first line feed, carriage return or Ctrl-Z: each is looked
    // for by memchr, each search no further than the one before found.
    std::size_t length = available;
    for (const char end : {'\n', '\r', static_cast<char>(endOfInput)}) {
      if (const void* found = std::memchr(start, end, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
      }
    }
    text.append(start, length);
    next_ += length;
    if (length < available) return;
  }
}

void TextFile::writeOutAllAtOnce() {
  for (const TextFile* file = openFiles; file != nullptr; file = file->nextOpen_) {
    writeBytes(file->descriptor_, file->buffer_.get(), file->held_.load(std::memory_order_acquire));
  }
}

std::uint16_t TextFile::open(int flags, State state) {
  const std::uint16_t closeFault = closeDescriptor();
  if (state_ == State::NotBound) return ioNotAssigned;
  // A name holding a character 0 would reach the file system cut short, naming
  // another file; no file has such a name.
  if (name_.find('\0') != std::string::npos) return dosErrorCode(ENOENT, {});
  if (!allowedName(name_)) return dosErrorCode(EACCES, {});
  const int descriptor = ::open(name_.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) return dosErrorCode(errno, name_);
  // Opening a directory for reading succeeds on this platform, but it holds no text.
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return dosErrorCode(EISDIR, {});
  }
  // Nothing is read from the buffer before it was filled, so it is not cleared: a file
  // variable of a routine gets a new buffer at each call.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
  descriptor_ = descriptor;
  state_ = state;
  next_ = end_ = 0;
  held_.store(0);
  if (state == State::Writing) joinOpenFiles();
  return closeFault;
}

std::uint16_t TextFile::closeDescriptor() {
  if (descriptor_ < 0) return 0;
  const bool wasWriting = state_ == State::Writing;
  bool written = true;
  if (wasWriting) {
    written = writeOut(WrittenOut::All);
    leaveOpenFiles();
  }
  // A file system may report a failed write only when the file is closed.
  if (::close(descriptor_) != 0) written = false;
  descriptor_ = -1;
  state_ = State::Closed;
  return wasWriting && !written ? ioWriteFault : 0;
}

// Files written on the old platform may end with a Ctrl-Z; text appended after it would
// be hidden behind that end mark from every reader.
std::uint16_t TextFile::dropFinalCtrlZ() {
  struct stat status {};
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  char last = 0;
  if (::pread(descriptor_, &last, 1, status.st_size - 1) == 1 && last == endOfInput) {
    if (ftruncate(descriptor_, status.st_size - 1) != 0) return ioWriteFault;
  }
  return 0;
}

std::uint16_t TextFile::writeThrough(std::string_view text) {
  while (!text.empty()) {
    const std::size_t held = held_.load(std::memory_order_relaxed);
    const std::size_t piece = std::min(text.size(), bufferSize - held);
    std::memcpy(buffer_.get() + held, text.data(), piece);
    held_.store(held + piece, std::memory_order_release);
    text.remove_prefix(piece);
    if (held + piece == bufferSize && !writeOut(WrittenOut::WholeLines)) return ioWriteFault;
  }
  return 0;
}

bool TextFile::writeOut(WrittenOut part) {
  const SignalsHeld held;
  const std::size_t size = held_.load(std::memory_order_relaxed);
  std::size_t whole = size;
  if (part == WrittenOut::WholeLines) {
    const std::size_t lastEnd = std::string_view(buffer_.get(), size).rfind('\n');
    if (lastEnd != std::string_view::npos) whole = lastEnd + 1;
  }
  // What the file did not take is dropped, as a full disk drops it: the fault is kept.
  // Otherwise the start of a line waits in the buffer for the rest of it.
  const bool written = writeBytes(descriptor_, buffer_.get(), whole);
  const std::size_t kept = written ? size - whole : 0;
  std::memmove(buffer_.get(), buffer_.get() + whole, kept);
  held_.store(kept, std::memory_order_release);
  return written;
}

bool TextFile::fill() {
  if (state_ != State::Reading) return false;
  ssize_t count = 0;
  do {
    count = ::read(descriptor_, buffer_.get(), bufferSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) readFault_ = true;
  next_ = 0;
  end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return end_ > 0;
}

void TextFile::joinOpenFiles() {
  const SignalsHeld held;
  previousOpen_ = nullptr;
  nextOpen_ = openFiles;
  if (openFiles != nullptr) openFiles->previousOpen_ = this;
  openFiles = this;
}

void TextFile::leaveOpenFiles() {
  const SignalsHeld held;
  (previousOpen_ != nullptr ? previousOpen_->nextOpen_ : openFiles) = nextOpen_;
  if (nextOpen_ != nullptr) nextOpen_->previousOpen_ = previousOpen_;
  previousOpen_ = nextOpen_ = nullptr;
}

}  // namespace tarnwell
