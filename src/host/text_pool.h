#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnwell {

// Keeps texts for the records of a run in large blocks, so that each costs only its own
// characters. A kept text stays where it is until the pool is destroyed.
class TextPool {
 public:
  std::string_view keep(std::string_view text);

 private:
  // The first block is small and each next one twice the size, up to the largest: most
  // runs keep a few names, and a first block of the largest size was a large part of a
  // short run under the sanitizers (the fuzzer).
  static constexpr std::size_t firstBlockSize = 4 * 1024;
  static constexpr std::size_t blockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;  // the blocks, the newest last
  std::size_t used_ = 0;                         // characters used in the newest block
  std::size_t capacity_ = 0;                     // size of the newest block
};

inline std::string_view TextPool::keep(std::string_view text) {
  if (text.empty()) return {};
  if (capacity_ - used_ < text.size()) {
    const std::size_t next = capacity_ == 0 ? firstBlockSize : std::min(2 * capacity_, blockSize);
    capacity_ = std::max(text.size(), next);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
    used_ = 0;
  }
  char* start = blocks_.back().get() + used_;
  text.copy(start, text.size());
  used_ += text.size();
  return {start, text.size()};
}

}  // namespace tarnwell
