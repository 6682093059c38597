#pragma once

// The storage of a TEXT variable: a text file of the command file, bound to a name by
// assign (or the declaration), opened by reset, rewrite or append, read and written
// through a buffer of its own and closed by close. Failures never throw: each operation
// gives the I/O error code it sets (0 for success), and the caller keeps it as the
// pending code.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "values/character_source.h"

namespace tarnwell {

// I/O error codes of text operations, as the command file reads them.
enum IoError : std::uint16_t {
  ioReadFault = 100,      // reading the file failed
  ioWriteFault = 101,     // writing the file failed (such as a full disk)
  ioNotAssigned = 102,    // reset, rewrite or append on a variable never bound to a name
  ioNotOpen = 103,        // close on a file that is not open
  ioNotOpenInput = 104,   // reading or eof on a file that is not open for reading
  ioNotOpenOutput = 105,  // writing to a file that is not open for writing
  ioBadNumber = 106,      // a numeric read met text that is not a number
};

// Which names text files may be opened under, for the whole process: any name, or, for
// the fuzzer, only names below the current directory (no absolute name, no "..").
enum class TextFileNames : bool { Any, BelowCurrentDirectory };
void allowTextFileNames(TextFileNames names);

class TextFile final : public CharacterSource {
 public:
  enum class State : std::uint8_t {
    NotBound,  // no name yet: reset, rewrite and append fail with 102
    Closed,    // bound to a name, not open
    Reading,   // open for reading from its start
    Writing,   // open for writing (rewrite or append)
  };

  TextFile() = default;
  // A file still open is written out and closed: nothing written is ever lost.
  ~TextFile() override;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Binds the variable to `name`, kept whole. An open file is written out and closed
  // first, so that rebinding never loses what was written; the code is that close's
  // write fault, or 0.
  std::uint16_t assign(std::string_view name);
  // Reset, rewrite and append close an open file first. When its buffer cannot be
  // written out, the new file is still opened, and the code is that write fault unless
  // the opening fails too.

  // Opens the existing file for reading from its start.
  std::uint16_t reset();
  // Creates the file, or empties an existing one, for writing.
  std::uint16_t rewrite();
  // Opens an existing file for writing after its end, dropping one final Ctrl-Z; every
  // write goes to the end the file has then.
  std::uint16_t append();
  // Writes out what is buffered and closes the file; 103 when it was not open.
  std::uint16_t close();

  // Writes text to a file open for writing; 105 when it is not. Text goes into the
  // buffer, which is written out whenever it is full; a failed write-out gives 101.
  std::uint16_t write(std::string_view text) {
    if (state_ != State::Writing) return ioNotOpenOutput;
    const std::size_t held = held_.load(std::memory_order_relaxed);
    if (text.size() > bufferSize - held) return writeThrough(text);
    std::memcpy(buffer_.get() + held, text.data(), text.size());
    // Only bytes already copied are ever counted as held: an immediate exit may write
    // out the buffer at any moment.
    held_.store(held + text.size(), std::memory_order_release);
    return 0;
  }
  // Whether the file open for reading is at its end or at a Ctrl-Z.
  bool atEnd() { return peekCharacter() == endOfInput; }
  // The code of a read fault since the last call (100), or 0; clears it.
  std::uint16_t takeReadError();

  // Characters of a file open for reading; a Ctrl-Z in the file ends it as its real end
  // does, and reading stays there.
  int peekCharacter() override {
    if (next_ == end_ && !fill()) return endOfInput;
    return static_cast<unsigned char>(buffer_[next_]);
  }
  int readCharacter() override {
    const int character = peekCharacter();
    if (character != endOfInput) ++next_;
    return character;
  }
  void readLineText(std::string& text, std::size_t longest) override;

  State state() const { return state_; }
  const std::string& name() const { return name_; }

  // Writes what every file open for writing holds in its buffer, with write(2) alone:
  // safe inside a signal handler, just before the program ends at once. Text that the
  // command file wrote before the signal is then on disk, whatever it was doing.
  static void writeOutAllAtOnce();

 private:
  static constexpr std::size_t bufferSize = 64 * 1024;

  // Opens name_ with the flags after closing an open file; the code of the failure (of
  // the opening before that of the close), or 0.
  std::uint16_t open(int flags, State state);
  // Writes out the buffer and closes the descriptor; the write fault code when the
  // buffer could not all reach the file.
  std::uint16_t closeDescriptor();
  std::uint16_t dropFinalCtrlZ();
  // Writes text that does not fit in the rest of the buffer, writing the buffer out as
  // it fills.
  std::uint16_t writeThrough(std::string_view text);
  // How much of the buffer a write-out takes: all of it, or its whole lines, so that
  // each write(2) of a full buffer ends at a line end and another program appending to
  // the same file never gets a line of its own into the middle of one of ours (a line
  // longer than the buffer is the exception).
  enum class WrittenOut : bool { All, WholeLines };
  // Writes out the buffer, or its whole lines; false when the file did not take them.
  bool writeOut(WrittenOut part);
  // Reads the next block of a file open for reading; false at its end or on a fault.
  bool fill();

  // Files open for writing, linked so that writeOutAllAtOnce finds them. The list is
  // changed only while signals are held back.
  void joinOpenFiles();
  void leaveOpenFiles();

  State state_ = State::NotBound;     // what the variable may do now
  std::string name_;                  // the bound name, uncut
  int descriptor_ = -1;               // the open file; -1 unless open
  std::unique_ptr<char[]> buffer_;    // made on the first opening, kept until the end
  std::size_t next_ = 0, end_ = 0;    // reading: the unread part of the buffer
  std::atomic<std::size_t> held_{0};  // writing: the bytes of the buffer not yet written
  bool readFault_ = false;            // a read failed since takeReadError was last called
  TextFile* previousOpen_ = nullptr;  // the list of files open for writing
  TextFile* nextOpen_ = nullptr;
};

}  // namespace tarnwell
