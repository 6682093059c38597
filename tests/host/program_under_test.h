#pragma once

// Starting the tarnwell program itself, as a separate process, for the host tests.

#include <fcntl.h>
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
#include <utility>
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
// descriptors; gives its process id, or -1 when it could not be started. The signals
// the tests send are handled by default in the program, also when the tests were
// started ignoring them (a background job ignores SIGINT, nohup SIGHUP), since the
// program keeps a signal ignored that it was started ignoring.
inline pid_t startProgram(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions) {
  std::vector<std::string> all{programPath()};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> arguments;
  for (std::string& word : all) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t byDefault;
  sigemptyset(&byDefault);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&byDefault, signal);
  posix_spawnattr_setsigdefault(&attributes, &byDefault);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int error = posix_spawn(&child, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? child : -1;
}

// Waits up to ten seconds for the started program to end; gives its exit code (128 and
// the signal when a signal ended it), or -1 after killing a program that did not end.
inline int waitForExit(pid_t child) {
  if (child <= 0) return -1;
  int status = 0;
  for (int tries = 0; tries < 10000; ++tries) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0) return -1;
    usleep(1000);
  }
  ADD_FAILURE() << "the program did not end; killed";
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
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
    if (pid_ > 0) waitForExit(pid_);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  void send(std::string_view text) { EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  void endInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // Closes the reading end of standard output, as a reader that has had enough does.
  void closeOutput() {
    if (output_ >= 0) close(output_);
    output_ = -1;
  }
  // Only ever the started program: kill(-1) would signal every process of the user.
  void sendSignal(int number) {
    if (pid_ > 0) kill(pid_, number);
  }
  void interrupt() { sendSignal(SIGINT); }
  pid_t pid() const { return pid_; }
  // Reads both streams until standard output (or error) holds `text`, or nothing more
  // comes for ten seconds; gives all of that stream read so far.
  std::string readOutputUntil(std::string_view text) { return readUntil(outputText, text); }
  std::string readErrorUntil(std::string_view text) { return readUntil(errorText, text); }
  // Reads both streams until standard output holds more than `size` bytes, or nothing
  // more comes for ten seconds.
  void readOutputPast(std::size_t size) {
    readWhile([this, size] { return outputText.size() <= size; });
  }
  // Waits until standard error has something to read, without reading it.
  bool errorWaiting() {
    pollfd waiting{error_, POLLIN, 0};
    return poll(&waiting, 1, 10000) == 1;
  }
  // Reads both streams to their ends and gives the exit code.
  int finish() {
    endInput();
    readUntil(outputText, {});
    const int exitCode = waitForExit(pid_);
    pid_ = -1;
    return exitCode;
  }

  std::string outputText;  // standard output read so far
  std::string errorText;   // standard error read so far

 private:
  // Both streams are read together, so that a program writing much to one of them never
  // waits for the other to be read. An empty `text` reads to the end of both.
  std::string readUntil(const std::string& collected, std::string_view text) {
    readWhile([&collected, text] { return text.empty() || collected.find(text) == std::string::npos; });
    return collected;
  }
  template <class Condition>
  void readWhile(Condition goOn) {
    char buffer[4096];
    while (goOn() && (output_ >= 0 || error_ >= 0)) {
      pollfd waiting[] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
      if (poll(waiting, 2, 10000) <= 0) break;
      for (auto [stream, into] : {std::pair{&waiting[0], &outputText}, std::pair{&waiting[1], &errorText}}) {
        if (stream->revents == 0) continue;
        const ssize_t count = read(stream->fd, buffer, sizeof buffer);
        if (count > 0) {
          into->append(buffer, static_cast<std::size_t>(count));
          continue;
        }
        close(stream->fd);
        (stream->fd == output_ ? output_ : error_) = -1;
      }
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
};

// The lines a terminal shows after `written`: carriage return, erase to the end of the
// line ("ESC [ K") and line feed are what the program sends.
inline std::vector<std::string> shownLines(const std::string& written) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (std::size_t index = 0; index < written.size(); ++index) {
    std::string& line = lines.back();
    if (written.compare(index, 3, "\033[K") == 0) {
      line.erase(column);
      index += 2;
    } else if (written[index] == '\r') {
      column = 0;
    } else if (written[index] == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      line.replace(column, 1, 1, written[index]);
      ++column;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A started tarnwell program on a pseudo-terminal of its own, as a user runs it: its
// standard input, output and error are the terminal, output is passed on line by line,
// and what is typed is echoed by the terminal.
class TerminalProcess {
 public:
  TerminalProcess(const std::vector<std::string>& words, const std::string& directory) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal_, 0);
    EXPECT_EQ(grantpt(terminal_) | unlockpt(terminal_), 0);
    const std::string side = ptsname(terminal_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, side.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawn_file_actions_addclose(&actions, terminal_);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_ = startProgram(words, actions);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << programPath();
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TerminalProcess() {
    if (pid_ > 0) waitForExit(pid_);
    if (terminal_ >= 0) close(terminal_);
  }
  TerminalProcess(const TerminalProcess&) = delete;
  TerminalProcess& operator=(const TerminalProcess&) = delete;

  // What is typed after the program has ended is lost, as on a real terminal.
  void type(std::string_view text) {
    if (write(terminal_, text.data(), text.size()) < 0) return;
  }
  // Only ever the started program, as the terminal's Ctrl-C would.
  void interrupt() {
    if (pid_ > 0) kill(pid_, SIGINT);
  }
  // Reads until the terminal shows `text`, or nothing more comes for ten seconds (an
  // empty `text`: until the program has closed the terminal); gives all read so far.
  const std::string& readUntil(std::string_view text) {
    char buffer[4096];
    while (text.empty() || shown.find(text) == std::string::npos) {
      pollfd waiting{terminal_, POLLIN, 0};
      if (poll(&waiting, 1, 10000) <= 0) break;
      // The terminal reports an error once the program has closed its side.
      const ssize_t count = read(terminal_, buffer, sizeof buffer);
      if (count <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(count));
    }
    return shown;
  }
  // Reads to the end and gives the exit code.
  int finish() {
    readUntil({});
    const int exitCode = waitForExit(pid_);
    pid_ = -1;
    return exitCode;
  }

  std::string shown;  // everything the terminal was sent: output, errors and echo

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
};

}  // namespace tarnwell::testing
