#include "values/quoted_name.h"

#include <array>
#include <cstdint>

namespace tarnwell {

namespace {

// Characters that a shell gives a meaning of their own anywhere in a word.
constexpr std::string_view shellSpecial = " !\"$&'()*;<=>?[\\]^`{|}";
// Characters that a shell gives a meaning of their own at the start of a word.
constexpr std::string_view specialAtStart = "#~";

// The escapes of $'...' that have a letter of their own, by character code from 7.
constexpr std::array<char, 7> escapeLetters{'a', 'b', 't', 'n', 'v', 'f', 'r'};

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the UTF-8 sequence that starts at `at` when it is one printable
// character; 0 for a control character and for a byte that starts no valid sequence
// (overlong forms and surrogates included).
std::size_t printableLength(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x20 || first == 0x7F) return 0;
  if (first < 0x80) return 1;
  const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  if (first < 0xC2 || first > 0xF4 || at + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  for (std::size_t next = 1; next < length; ++next) {
    if (!isContinuation(static_cast<unsigned char>(text[at + next]))) return 0;
  }
  const bool outOfRange = (first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
                          (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F);
  const bool c1Control = first == 0xC2 && second <= 0x9F;
  return outOfRange || c1Control ? 0 : length;
}

bool isPlain(std::string_view name) {
  if (name.empty() || specialAtStart.find(name.front()) != std::string_view::npos) return false;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name, at);
    if (length == 0 || shellSpecial.find(name[at]) != std::string_view::npos) return false;
    at += length;
  }
  return true;
}

// One byte in the form $'...' writes it.
std::string escaped(unsigned char byte) {
  if (byte >= 7 && byte < 7 + escapeLetters.size()) return {'\\', escapeLetters[byte - 7]};
  return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
          static_cast<char>('0' + (byte & 7))};
}

// Where the quoting of a name stands: outside any quotes, inside '...' or inside $'...'.
enum class QuoteState : std::uint8_t { Outside, Quoted, Escaped };

// Moves the quoting to `wanted`, closing the quotes open and opening those wanted.
void enter(std::string& quoted, QuoteState& state, QuoteState wanted) {
  if (state == wanted) return;
  if (state != QuoteState::Outside) quoted += '\'';
  if (wanted == QuoteState::Quoted) quoted += '\'';
  if (wanted == QuoteState::Escaped) quoted += "$'";
  state = wanted;
}

}  // namespace

std::string quotedName(std::string_view name) {
  if (isPlain(name)) return std::string(name);
  if (name.empty()) return "''";
  std::string quoted;
  QuoteState state = QuoteState::Outside;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name, at);
    if (length == 0) {
      enter(quoted, state, QuoteState::Escaped);
      quoted += escaped(static_cast<unsigned char>(name[at++]));
    } else if (name[at] == '\'') {
      enter(quoted, state, QuoteState::Outside);
      quoted += "\\'";
      ++at;
    } else {
      enter(quoted, state, QuoteState::Quoted);
      quoted.append(name.substr(at, length));
      at += length;
    }
  }
  enter(quoted, state, QuoteState::Outside);
  return quoted;
}

}  // namespace tarnwell
