#include "values/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "values/file_system.h"

namespace tarnwell {

namespace {

// Whether an open stream is a directory, which opens on this platform but cannot be read.
bool isDirectory(std::FILE* stream) {
  struct stat status {};
  return fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode);
}

std::atomic<TextFileNames> allowedNames{TextFileNames::Any};

// Whether a name may be opened under the names allowed now.
bool allowedName(const std::string& name) {
  if (allowedNames.load(std::memory_order_relaxed) == TextFileNames::Any) return true;
  return !name.starts_with('/') && name.find("..") == std::string::npos;
}

}  // namespace

void allowTextFileNames(TextFileNames names) { allowedNames.store(names, std::memory_order_relaxed); }

TextFile::~TextFile() { closeStream(); }

std::uint16_t TextFile::assign(std::string_view name) {
  const std::uint16_t closeFault = closeStream();
  name_.assign(name);
  state_ = State::Closed;
  return closeFault;
}

std::uint16_t TextFile::reset() { return open("re", State::Reading); }

std::uint16_t TextFile::rewrite() { return open("we", State::Writing); }

std::uint16_t TextFile::append() {
  const std::uint16_t code = open("r+e", State::Writing);
  // Opened, even after a fault of the file closed before: writing starts at the end.
  if (stream_ == nullptr) return code;
  const std::uint16_t dropFault = dropFinalCtrlZ();
  return dropFault != 0 ? dropFault : code;
}

std::uint16_t TextFile::close() {
  if (stream_ == nullptr) return ioNotOpen;
  return closeStream();
}

std::uint16_t TextFile::write(std::string_view text) {
  if (state_ != State::Writing) return ioNotOpenOutput;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) return ioWriteFault;
  return 0;
}

bool TextFile::atEnd() { return peekCharacter() == endOfInput; }

std::uint16_t TextFile::takeReadError() {
  return std::exchange(readFault_, false) ? ioReadFault : 0;
}

int TextFile::peekCharacter() {
  const int character = readCharacter();
  if (character != endOfInput) std::ungetc(character, stream_);
  return character;
}

int TextFile::readCharacter() {
  if (state_ != State::Reading) return endOfInput;
  const int character = std::getc(stream_);
  if (character == EOF) {
    if (std::ferror(stream_) != 0) readFault_ = true;
    std::clearerr(stream_);
    return endOfInput;
  }
  // A Ctrl-Z marks the end of a text file: it is left in place, so reading stays there.
  if (character == endOfInput) std::ungetc(character, stream_);
  return character;
}

std::uint16_t TextFile::open(const char* mode, State state) {
  const std::uint16_t closeFault = closeStream();
  if (state_ == State::NotBound) return ioNotAssigned;
  // A name holding a character 0 would reach the file system cut short, naming
  // another file; no file has such a name.
  if (name_.find('\0') != std::string::npos) return dosErrorCode(ENOENT, {});
  if (!allowedName(name_)) return dosErrorCode(EACCES, {});
  stream_ = std::fopen(name_.c_str(), mode);
  if (stream_ == nullptr) return dosErrorCode(errno, name_);
  // Opening a directory for reading succeeds on this platform, but it holds no text.
  if (isDirectory(stream_)) {
    std::fclose(stream_);
    stream_ = nullptr;
    return dosErrorCode(EISDIR, {});
  }
  state_ = state;
  return closeFault;
}

std::uint16_t TextFile::closeStream() {
  if (stream_ == nullptr) return 0;
  const bool wasWriting = state_ == State::Writing;
  const bool written = std::fclose(stream_) == 0;
  stream_ = nullptr;
  state_ = State::Closed;
  return written || !wasWriting ? 0 : ioWriteFault;
}

// Files written on the old platform may end with a Ctrl-Z; text appended after it would
// be hidden behind that end mark from every reader.
std::uint16_t TextFile::dropFinalCtrlZ() {
  struct stat status {};
  if (fstat(fileno(stream_), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  if (std::fseek(stream_, -1, SEEK_END) == 0 && std::getc(stream_) == endOfInput) {
    if (ftruncate(fileno(stream_), status.st_size - 1) != 0) return ioWriteFault;
  }
  std::fseek(stream_, 0, SEEK_END);
  return 0;
}

}  // namespace tarnwell
