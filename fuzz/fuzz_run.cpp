#include "fuzz_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/run/program_state.h"
#include "host/engine_thread.h"
#include "host/host_run.h"
#include "host/run.h"
#include "values/text_file.h"

namespace tarnwell::fuzzing {

namespace {

// Statements one input may run: enough for what the command files of the tests do
// before they loop, small enough that an endless loop ends within milliseconds under
// the sanitizers (most of the fuzzer's time went to such loops with a larger budget).
constexpr std::uint64_t statementBudget = 1000;
// Tokens the check of one input may read: five times as many as the longest input (4 KB)
// can hold, so that only inputs whose ways through multiply reach it. With the budget of
// --check (2 million) such inputs took up to a second each under the sanitizers, and the
// fuzzer's time went to them and to what it made of them.
constexpr std::uint64_t checkTokenBudget = 20'000;
// Machine stack for nested calls: well inside the fuzzer's own stack, also with the
// larger frames of the sanitizers.
constexpr std::size_t stackBudget = 1u << 20;
// What the compared runs of an input leave of their large stack, as the command line does.
constexpr std::size_t largeStackMargin = 4u << 20;

// The scratch directory of the process: the tree the inputs run over, the command file
// and the directory that text files are written to, which is the current directory.
class Scratch {
 public:
  Scratch() {
    // In memory where the system offers it: every input is written there and walked.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tarnwell-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern + "/";
    for (const char* directory : {"tree/", "tree/sub/", "tree/sub/deeper/", "work/"}) {
      std::filesystem::create_directories(root_ + directory);
    }
    for (const char* file : {"tree/a.txt", "tree/b.BAK", "tree/.hidden", "tree/noext", "tree/sub/c.txt",
                             "tree/sub/d.log", "tree/sub/deeper/e.txt"}) {
      const int handle = ::open((root_ + file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (handle >= 0) {
        static constexpr std::string_view line = "a line of text\n";
        [[maybe_unused]] const ssize_t written = ::write(handle, line.data(), line.size());
        ::close(handle);
      }
    }
    if (::chdir((root_ + "work").c_str()) != 0) std::abort();
    allowTextFileNames(TextFileNames::BelowCurrentDirectory);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string commandFile() const { return root_ + "input.twl"; }
  // Two directories of the tree, each walked on its own: a recursive mask would start
  // the walk's threads for every input.
  std::vector<std::string> entries() const { return {root_ + "tree/*.*", root_ + "tree/sub/*.*"}; }

  // Removes what the last input wrote into the current directory.
  void clearWork() const {
    for (const std::string& name : workNames()) ::unlink(name.c_str());
  }
  // What the last input wrote into the current directory: each file's name and contents.
  std::map<std::string, TextDigest> workFiles() const {
    std::map<std::string, TextDigest> files;
    for (const std::string& name : workNames()) {
      std::ifstream file(name, std::ios::binary);
      TextDigest& contents = files[name];
      std::array<char, 1 << 16> piece;
      while (file.read(piece.data(), piece.size()) || file.gcount() > 0) {
        contents.add({piece.data(), static_cast<std::size_t>(file.gcount())});
      }
    }
    return files;
  }

 private:
  // The names in the current directory.
  static std::vector<std::string> workNames() {
    std::vector<std::string> names;
    DIR* work = ::opendir(".");
    if (work == nullptr) return names;
    while (const dirent* entry = ::readdir(work)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(work);
    return names;
  }

  std::string root_;  // the scratch directory, ending in "/"
};

// A console that keeps what is written, whose input has ended.
class KeptConsole final : public Console {
 public:
  explicit KeptConsole(TextDigest& output) : output_(output) {}
  void write(std::string_view text) override { output_.add(text); }
  void flush() override {}
  int peekCharacter() override { return endOfInput; }
  int readCharacter() override { return endOfInput; }

 private:
  TextDigest& output_;  // where the text goes
};

// A front end that writes the host's errors and notes after the console's output.
class KeptFrontEnd final : public HostFrontEnd {
 public:
  explicit KeptFrontEnd(TextDigest& output) : output_(output) {}
  void showHostErrorBox(std::string_view message) override { keep("error: ", message); }
  void showNote(std::string_view note) override { keep("note: ", note); }
  void showProgress(int) override {}
  void showMissingEntry(std::string_view entry) override { keep("missing: ", entry); }

 private:
  void keep(std::string_view kind, std::string_view text) {
    output_.add(kind);
    output_.add(text);
    output_.add("\n");
  }
  TextDigest& output_;  // where the text goes
};

Scratch& scratch() {
  static Scratch instance;
  return instance;
}

void writeCommandFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(handle, data + done, size - done);
    if (written <= 0) std::abort();
    done += static_cast<std::size_t>(written);
  }
  ::close(handle);
}

// The check of --check, before the run, with the host's hooks and natives and the
// fuzzer's budget of tokens.
void checkInput(ProgramState& program, HostState& state, HostFrontEnd& frontEnd, const std::string& path) {
  Run host(program, state, frontEnd);
  const std::string_view ending[] = {haltName};
  checkCommandFile(path, {host, hookNames(), ending, checkTokenBudget, program.stackBudget});
}

// Whether a run is preceded by the check of --check.
enum class Check : bool { No, Yes };

// Runs the input's command file, written already, through the program's own run with the
// fuzzer's budget of statements and `stack` bytes of stack, ERASECURRENT and EXEC acting
// on nothing.
RunOutcome runWritten(const Scratch& place, Console& console, HostFrontEnd& frontEnd, EngineMode mode, Check check,
                      std::size_t stack) {
  ProgramState program(console);
  program.engineMode = mode;
  program.statementBudget = statementBudget;
  program.stackBudget = stack;
  HostState state;
  state.dryRun = DryRun::Yes;
  if (check == Check::Yes) checkInput(program, state, frontEnd, place.commandFile());
  return runCommandFile(program, state, frontEnd, place.commandFile(), place.entries());
}

}  // namespace

void runInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& place = scratch();
  writeCommandFile(place.commandFile(), data, size);
  SilentConsole console;
  SilentFrontEnd frontEnd;
  // The check of --check reads every input too, before the run.
  runWritten(place, console, frontEnd, EngineMode::Planned, Check::Yes, stackBudget);
  place.clearWork();
}

InputOutcome runInputIn(EngineMode mode, const std::uint8_t* data, std::size_t size) {
  const Scratch& place = scratch();
  writeCommandFile(place.commandFile(), data, size);
  InputOutcome outcome;
  KeptConsole console(outcome.output);
  KeptFrontEnd frontEnd(outcome.output);
  // On a large stack, as the command line runs, so that the budget of statements ends a
  // recursion at the same call both ways; the fuzzer's small budget of stack bytes would
  // end it wherever the frames of each way use it up.
  RunOutcome run;
  runOnLargeStack([&](std::size_t stackSize) {
    const std::size_t stack = stackSize > largeStackMargin ? stackSize - largeStackMargin : stackBudget;
    run = runWritten(place, console, frontEnd, mode, Check::No, stack);
    return 0;
  });
  outcome.exitCode = toInt(run.exitCode);
  outcome.report = run.report;
  outcome.files = place.workFiles();
  place.clearWork();
  return outcome;
}

}  // namespace tarnwell::fuzzing
