#pragma once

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

}  // namespace tarnwell
