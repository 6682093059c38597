#pragma once

// A console for unit tests: it keeps what is written and has no input.

#include <string>
#include <string_view>

#include "engine/console.h"

namespace tarnwell::testing {

class CapturedConsole : public Console {
 public:
  void write(std::string_view text) override { output.append(text); }
  void flush() override {}
  int peekCharacter() override { return endOfInput; }
  int readCharacter() override { return endOfInput; }

  std::string output;  // everything written
};

}  // namespace tarnwell::testing
