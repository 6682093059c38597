#pragma once

#include <string_view>

namespace tarnwell {

// The value every reader gives at the end of its input.
constexpr int endOfInput = 26;

// Characters read one at a time, with one character of look-ahead: the console's
// input and text files opened for reading both offer it, so READ and READLN are written
// once for both.
class CharacterSource {
 public:
  virtual ~CharacterSource() = default;
  // The next character (0 to 255) without taking it; endOfInput at the end.
  virtual int peekCharacter() = 0;
  // Takes the next character; endOfInput at the end (and it stays there).
  virtual int readCharacter() = 0;
};

// The console window through which the engine writes and reads. The command-line
// program implements it on standard output and input, the desktop program as a window
// of its own. Nothing in the engine assumes a terminal.
class Console : public CharacterSource {
 public:
  // Shows text at the cursor; passes it on at once (a window lets waiting commands of
  // the dialog run each time).
  virtual void write(std::string_view text) = 0;
  // Makes sure all that was written has reached the user: before a program is started
  // and before the program ends. Reading flushes on its own.
  virtual void flush() = 0;
};

}  // namespace tarnwell
