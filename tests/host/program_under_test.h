#pragma once

// Starting the tarnwell program itself, as a separate process, for the host tests.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

// A started tarnwell program with pipes on its standard streams.
class ProgramProcess {
 public:
  ProgramProcess(const std::vector<std::string>& words, const std::string& directory) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int descriptor : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&actions, descriptor);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_ = startProgram(words, actions);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << programPath();
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
  }
  ~ProgramProcess() {
    for (int descriptor : {input_, output_, error_}) if (descriptor >= 0) close(descriptor);
  }

  void send(std::string_view text) { EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  void endInput() {
    close(input_);
    input_ = -1;
  }
  // Only ever the started program: kill(-1) would interrupt every process of the user.
  void interrupt() {
    if (pid_ > 0) kill(pid_, SIGINT);
  }
  pid_t pid() const { return pid_; }
  // Reads standard output (or error) until it holds `text` or ends; gives all read so far.
  std::string readOutputUntil(std::string_view text) { return readUntil(output_, outputText, text); }
  std::string readErrorUntil(std::string_view text) { return readUntil(error_, errorText, text); }
  // Reads both streams to their ends and gives the exit code.
  int finish() {
    endInput();
    readOutputUntil({});
    readErrorUntil({});
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string outputText;  // standard output read so far
  std::string errorText;   // standard error read so far

 private:
  static std::string readUntil(int descriptor, std::string& collected, std::string_view text) {
    char buffer[4096];
    while (text.empty() || collected.find(text) == std::string::npos) {
      pollfd waiting{descriptor, POLLIN, 0};
      if (poll(&waiting, 1, 10000) <= 0) break;
      const ssize_t count = read(descriptor, buffer, sizeof buffer);
      if (count <= 0) break;
      collected.append(buffer, static_cast<std::size_t>(count));
    }
    return collected;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
};

}  // namespace tarnwell::testing
