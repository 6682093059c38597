#include "engine/text/words.h"

#include <algorithm>

namespace tarnwell {

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& character : result) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return result;
}

std::string_view readWord(std::string_view line, std::uint16_t& column, const CharacterSet& delimiters) {
  std::size_t index = column == 0 ? 0 : column - 1u;
  while (index < line.size() && (line[index] == ' ' || line[index] == '\t')) ++index;
  const std::size_t start = index;
  while (index < line.size() && !delimiters.contains(line[index])) ++index;
  std::string_view word = line.substr(std::min(start, line.size()), index - std::min(start, line.size()));
  if (word.size() > 1 && static_cast<unsigned char>(word.back()) == 0xFF) {
    word.remove_suffix(1);
    --index;
  }
  column = static_cast<std::uint16_t>(index + 1);
  return word;
}

}  // namespace tarnwell
