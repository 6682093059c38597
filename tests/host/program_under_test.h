#pragma once

// Starting the tarnwell program itself, as a separate process, for the host tests.

#include <spawn.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/paths.h"

extern char** environ;

namespace tarnwell::testing {

// The program under test: as CTest names it, else the one built beside the tests'
// folder, so that the tests also run when started by hand.
inline std::string programPath() {
  const char* path = std::getenv("TARNWELL_BINARY");
  if (path != nullptr) return path;
  return (std::filesystem::path(programDirectory()).parent_path().parent_path() / "tarnwell").string();
}

// Starts the program with `words` as its arguments and `actions` setting up its
// descriptors; gives its process id, or -1 when it could not be started.
inline pid_t startProgram(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions) {
  std::vector<std::string> all{programPath()};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> arguments;
  for (std::string& word : all) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) return -1;
  return child;
}

}  // namespace tarnwell::testing
