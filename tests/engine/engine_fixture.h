#pragma once

// An interpreter over a command file written to a temporary directory, with a console
// that keeps what is written.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "captured_console.h"
#include "engine/run/interpreter.h"

namespace tarnwell::testing {

class LoadedScript {
 public:
  explicit LoadedScript(const std::string& source, EngineMode mode = engineModeFromEnvironment())
      : path_(std::filesystem::temp_directory_path() /
              ("tarnwell-engine-" + std::to_string(getpid()) + ".twl")) {
    std::ofstream(path_, std::ios::binary) << source;
    program.engineMode = mode;
    interpreter = std::make_unique<Interpreter>(program);
    interpreter->loadCommandFile(path_.string());
    interpreter->jumpTo(1, 1);
  }
  ~LoadedScript() { std::filesystem::remove(path_); }

  std::filesystem::path path_;
  CapturedConsole console;
  ProgramState program{console};
  std::unique_ptr<Interpreter> interpreter;
};

}  // namespace tarnwell::testing
