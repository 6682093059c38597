#pragma once

#include <string_view>

#include "values/character_source.h"

namespace tarnwell {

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

// A console that shows nothing and whose input has ended: for runs that nobody watches
// (the check, the list of words, the fuzzer, benchmarks).
class SilentConsole final : public Console {
 public:
  void write(std::string_view) override {}
  void flush() override {}
  int peekCharacter() override { return endOfInput; }
  int readCharacter() override { return endOfInput; }
};

}  // namespace tarnwell
