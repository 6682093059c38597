#pragma once

// The word reader of the loader and the lexer, and the uppercasing every name lookup
// uses.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

// A set of characters, tested in one step: the delimiters of the word reader.
class CharacterSet {
 public:
  constexpr explicit CharacterSet(std::string_view members) {
    for (char member : members) members_[static_cast<unsigned char>(member)] = true;
  }
  constexpr bool contains(char character) const { return members_[static_cast<unsigned char>(character)]; }

 private:
  std::array<bool, 256> members_{};  // by character code: whether it is a member
};

// Turns the letters a to z into capitals; every other character is kept.
std::string upperCase(std::string_view text);

// Reads a word of `line` from `column` (1-based, moved behind the word): blanks are
// passed over, then characters are taken up to the first of `delimiters` or the end of
// the line. A word ending in the character 255 gives that character back, so that it is
// read again as a word of its own.
std::string_view readWord(std::string_view line, std::uint16_t& column, const CharacterSet& delimiters);

}  // namespace tarnwell
