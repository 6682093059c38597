#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarnwell {

// A length byte followed by up to Capacity characters: the form of names, messages and
// STRING values. Assigning a longer text keeps its first Capacity characters. Bytes past
// the length are not part of the value.
template <std::size_t Capacity>
struct ShortString {
  static_assert(Capacity <= 255, "a short string holds at most 255 characters");

  // Number of characters held, 0 to Capacity.
  std::uint8_t length = 0;
  // The characters; only the first `length` are meaningful.
  char text[Capacity] = {};

  ShortString() = default;
  ShortString(std::string_view value) { assign(value); }  // NOLINT: implicit by design

  void assign(std::string_view value) {
    length = static_cast<std::uint8_t>(std::min(value.size(), Capacity));
    // The value may be this string itself, or a part of it.
    if (length != 0) std::memmove(text, value.data(), length);
  }
  std::string_view view() const { return {text, length}; }
  bool empty() const { return length == 0; }
};

// Byte-wise comparison of two texts as unsigned bytes; a text that is the beginning of
// the other is the lesser. The result is negative, zero or positive.
inline int compareText(std::string_view stored, std::string_view probe) {
  // Most probes of a binary search differ in their first character: decide those
  // without a call.
  if (!stored.empty() && !probe.empty() && stored[0] != probe[0]) {
    return static_cast<unsigned char>(stored[0]) < static_cast<unsigned char>(probe[0]) ? -1 : 1;
  }
  return stored.compare(probe);
}

}  // namespace tarnwell
