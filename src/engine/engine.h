#pragma once

// The engine as its hosts see it: one command file, loaded from a file or given as its
// text, whose routines the host asks for and calls. The host fills the rest of the
// boundary before it creates an engine: the console, the sink of diagnostics and the
// budgets of statements and machine stack in ProgramState (program_state.h), its own
// native functions through HostLibrary (host_library.h). A script error, HALT and the
// run-time errors end a call by throwing ProgramExit (tables/program_exit.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host_library.h"
#include "engine/run/program_state.h"
#include "engine/source_map.h"

namespace tarnwell {

class Interpreter;

class Engine {
 public:
  // An engine that knows the built-in functions and system procedures only.
  explicit Engine(ProgramState& program);
  // An engine that knows the host's functions besides.
  Engine(ProgramState& program, HostLibrary& host);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the command file at `path`, named so in reports. A file that cannot be read and
  // the loader's errors (a routine inside another, an end word without its routine) are
  // reported as script errors.
  void loadCommandFile(const std::string& path);
  // Loads a command file given as its text, named `name` in reports; none is a file that
  // could not be read. `places` tells where its lines came from when the host put it
  // together from pieces.
  void loadCommandText(const std::optional<std::string>& contents, const std::string& name, SourceMap places = {});
  // Whether the command file or a native has a routine `name` (letters a to z in any
  // case).
  bool hasRoutine(std::string_view name);
  // Runs the command file's routine `name` as the outermost activation: a hook.
  void callRoutine(std::string_view name);

 private:
  std::unique_ptr<Interpreter> interpreter_;  // the loaded command file and its state
};

}  // namespace tarnwell
