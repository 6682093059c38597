#include "host/exec.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "values/file_system.h"

extern char** environ;

namespace tarnwell {

namespace {

constexpr std::string_view blanks = " \t";

// Waits for one started program in a small thread of its own, so that its exit status
// is collected without touching any other child of the process.
void* reapChild(void* argument) {
  const auto child = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(argument));
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// The reaper blocks every signal, so that Ctrl-C and the signals that end the program
// reach the thread that runs the command file, whose file buffers their handlers write
// out; a handler on another thread would run beside the engine changing them.
void reapInBackground(pid_t child) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t reaper;
  void* argument = reinterpret_cast<void*>(static_cast<std::intptr_t>(child));
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const bool started = pthread_create(&reaper, &attributes, reapChild, argument) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  // No thread to spare: wait here rather than leave a zombie.
  if (!started) reapChild(argument);
}

}  // namespace

std::vector<std::string> splitParameters(std::string_view parameters) {
  std::vector<std::string> words;
  std::size_t position = parameters.find_first_not_of(blanks);
  while (position != std::string_view::npos) {
    std::string word;
    bool quoted = false;
    for (; position < parameters.size(); ++position) {
      const char character = parameters[position];
      // Quotes may open inside a word: a"b c"d gives the one word ab cd. An unclosed quote runs to
      // the end of the text.
      if (character == '"') {
        quoted = !quoted;
      } else if (!quoted && blanks.find(character) != std::string_view::npos) {
        break;
      } else {
        word += character;
      }
    }
    words.push_back(std::move(word));
    position = parameters.find_first_not_of(blanks, position);
  }
  return words;
}

std::uint8_t startProgram(std::string_view program, std::string_view parameters) {
  if (program.empty()) return 2;
  std::vector<std::string> words = splitParameters(parameters);
  words.insert(words.begin(), std::string(program));
  std::vector<char*> arguments;
  // Pointers are taken only after the insert, which moves the strings; words must then stay
  // unchanged until the spawn.
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
  if (error != 0) return static_cast<std::uint8_t>(dosErrorCode(error, program));
  reapInBackground(child);
  // The remainder keeps the result within 32 to 255, apart from the error codes: process 1000
  // gives 32 + 104 = 136.
  return static_cast<std::uint8_t>(32 + child % 224);
}

}  // namespace tarnwell
