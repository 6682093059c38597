#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwell {

// A reference field of a record: it refers to text held elsewhere (a loaded line, a
// directory name shared by all files of the directory, a file name in the run's pool).
// The owner of the text keeps it alive as long as any record refers to it. An all-zero
// reference is the empty text.
struct TextRef {
  // First character, or null for the empty text.
  const char* data = nullptr;
  // Number of characters.
  std::uint32_t length = 0;

  TextRef() = default;
  explicit TextRef(std::string_view text)
      : data(text.data()), length(static_cast<std::uint32_t>(text.size())) {}
  std::string_view view() const { return data == nullptr ? std::string_view{} : std::string_view{data, length}; }
};

}  // namespace tarnwell
