#pragma once

#include <cstddef>
#include <string>

namespace tarnwell {

// The value every reader gives at the end of its input.
constexpr int endOfInput = 26;

// Whether a character ends the line a read of text takes: a line end, or the end of input.
constexpr bool isLineEnd(int character) {
  return character == '\r' || character == '\n' || character == endOfInput;
}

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
  // Appends the characters up to the end of the current line to `text`, at most
  // `longest` of them; the line end stays unread. A source with a buffer of its own
  // takes them from it in one go.
  virtual void readLineText(std::string& text, std::size_t longest) {
    for (std::size_t taken = 0; taken < longest && !isLineEnd(peekCharacter()); ++taken) {
      text += static_cast<char>(readCharacter());
    }
  }
};

}  // namespace tarnwell
