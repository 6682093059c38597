#include "fuzz_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/program_state.h"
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
    DIR* work = ::opendir(".");
    if (work == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(work)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(work);
    for (const std::string& name : names) ::unlink(name.c_str());
  }

 private:
  std::string root_;  // the scratch directory, ending in "/"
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
  checkCommandFile(path, {host, hookNames(), ending, checkTokenBudget});
}

}  // namespace

void runInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& place = scratch();
  writeCommandFile(place.commandFile(), data, size);
  SilentConsole console;
  ProgramState program(console);
  program.statementBudget = statementBudget;
  program.stackBudget = stackBudget;
  HostState state;
  state.dryRun = DryRun::Yes;
  SilentFrontEnd frontEnd;
  checkInput(program, state, frontEnd, place.commandFile());
  runCommandFile(program, state, frontEnd, place.commandFile(), place.entries());
  place.clearWork();
}

}  // namespace tarnwell::fuzzing
