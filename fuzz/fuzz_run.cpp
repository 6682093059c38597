#include "fuzz_run.h"

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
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
    commandFile_ = root_ + "input.twl";
    entries_ = {root_ + "tree/*.*", root_ + "tree/sub/*.*"};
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

  const std::string& commandFile() const { return commandFile_; }
  // Two directories of the tree, each walked on its own: a recursive mask would start
  // the walk's threads for every input.
  const std::vector<std::string>& entries() const { return entries_; }

  // Removes what the last input wrote into the current directory.
  void clearWork() const {
    forEachWorkName([](const char* name) { ::unlink(name); });
  }
  // What the last input wrote into the current directory, each file's name and contents;
  // the files are removed.
  std::map<std::string, TextDigest> takeWorkFiles() const {
    std::map<std::string, TextDigest> files;
    forEachWorkName([&](const char* name) {
      TextDigest& contents = files[name];
      const int handle = ::open(name, O_RDONLY | O_CLOEXEC);
      static std::array<char, 1 << 16> piece;
      for (ssize_t got; handle >= 0 && (got = ::read(handle, piece.data(), piece.size())) > 0;) {
        contents.add({piece.data(), static_cast<std::size_t>(got)});
      }
      if (handle >= 0) ::close(handle);
      ::unlink(name);
    });
    return files;
  }

 private:
  // Calls `act` with each name in the current directory. The directory is read with
  // getdents64 into a buffer of its own: opendir allocated 32 KiB for each listing, and
  // the sanitizers made that a large part of a short input's time.
  template <class Act>
  static void forEachWorkName(Act act) {
    const int work = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (work < 0) return;
    alignas(8) static std::array<char, 1 << 14> entries;
    std::vector<std::string> names;  // all read before any is acted on, which may remove it
    for (long got; (got = ::syscall(SYS_getdents64, work, entries.data(), entries.size())) > 0;) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + at);
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        at += entry->d_reclen;
      }
    }
    ::close(work);
    for (const std::string& name : names) act(name.c_str());
  }

  std::string root_;                  // the scratch directory, ending in "/"
  std::string commandFile_;           // the command file inputs are written to
  std::vector<std::string> entries_;  // what each run collects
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

// A front end that keeps the host's errors.
class ErrorKeepingFrontEnd final : public HostFrontEnd {
 public:
  explicit ErrorKeepingFrontEnd(std::vector<std::string>& errors) : errors_(errors) {}
  void showHostErrorBox(std::string_view message) override { errors_.emplace_back(message); }
  void showNote(std::string_view) override {}
  void showProgress(int) override {}
  void showMissingEntry(std::string_view) override {}

 private:
  std::vector<std::string>& errors_;  // where they go
};

// Keeps the diagnostic of the script error that ended a run.
class KeptDiagnostic final : public DiagnosticSink {
 public:
  explicit KeptDiagnostic(std::optional<ScriptDiagnostic>& kept) : kept_(kept) {}
  void showDiagnostic(const ScriptDiagnostic& diagnostic) override { kept_ = diagnostic; }

 private:
  std::optional<ScriptDiagnostic>& kept_;  // the last one told
};

// A thread with a large stack, made once, that runs the compared runs one at a time while
// the caller waits: making a thread for each run, as runOnLargeStack does under the
// sanitizers, cost as much as a short run itself. Where it cannot be made, each run goes
// to runOnLargeStack.
class LargeStackThread {
 public:
  static constexpr std::size_t stackSize = 512u << 20;  // as runOnLargeStack first tries

  LargeStackThread() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    made_ = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
            pthread_create(&thread_, &attributes, &LargeStackThread::serve, this) == 0;
    pthread_attr_destroy(&attributes);
  }
  LargeStackThread(const LargeStackThread&) = delete;
  LargeStackThread& operator=(const LargeStackThread&) = delete;

  // Runs `work` with the size of the stack it runs on.
  void run(const std::function<void(std::size_t)>& work) {
    if (!made_) {
      runOnLargeStack([&](std::size_t size) {
        work(size);
        return 0;
      });
      return;
    }
    std::unique_lock<std::mutex> lock(guard_);
    work_ = &work;
    changed_.notify_all();
    changed_.wait(lock, [&] { return work_ == nullptr; });
  }

 private:
  static void* serve(void* self) {
    auto& thread = *static_cast<LargeStackThread*>(self);
    std::unique_lock<std::mutex> lock(thread.guard_);
    for (;;) {
      thread.changed_.wait(lock, [&] { return thread.work_ != nullptr; });
      (*thread.work_)(stackSize);
      thread.work_ = nullptr;
      thread.changed_.notify_all();
    }
  }

  pthread_t thread_{};
  bool made_ = false;
  std::mutex guard_;
  std::condition_variable changed_;
  const std::function<void(std::size_t)>* work_ = nullptr;  // the work waiting or running
};

// Made at the first compared run and kept until the process ends (the thread waits for
// work until then).
LargeStackThread& largeStackThread() {
  static auto* instance = new LargeStackThread;
  return *instance;
}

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
CommandFileCheck checkInput(ProgramState& program, HostState& state, HostFrontEnd& frontEnd, const std::string& path) {
  Run host(program, state, frontEnd);
  const std::string_view ending[] = {haltName};
  return checkCommandFile(path, {host, hookNames(), ending, checkTokenBudget, program.stackBudget});
}

// Whether a run is preceded by the check of --check.
enum class Check : bool { No, Yes };

// Runs the input's command file, written already, through the program's own run with the
// fuzzer's budget of statements and `stack` bytes of stack, ERASECURRENT and EXEC acting
// on nothing.
// The check's findings go to `checked` when it is given, the run's diagnostic to `diagnostics`.
RunOutcome runWritten(const Scratch& place, Console& console, HostFrontEnd& frontEnd, EngineMode mode, Check check,
                      std::size_t stack, CommandFileCheck* checked = nullptr, DiagnosticSink* diagnostics = nullptr) {
  ProgramState program(console);
  program.engineMode = mode;
  program.statementBudget = statementBudget;
  program.stackBudget = stack;
  program.diagnostics = diagnostics;
  HostState state;
  state.dryRun = DryRun::Yes;
  // Workers side by side write files on the same disk: its free space would differ
  // between the two ways of one input.
  state.diskFiguresFixed = true;
  if (check == Check::Yes) {
    CommandFileCheck found = checkInput(program, state, frontEnd, place.commandFile());
    if (checked != nullptr) *checked = std::move(found);
  }
  return runCommandFile(program, state, frontEnd, place.commandFile(), place.entries());
}

// What differs between two runs of an input, with both outcomes.
std::string differences(const InputOutcome& planned, const InputOutcome& read) {
  std::string what;
  if (planned.output != read.output) {
    what += "  console output (of " + std::to_string(planned.output.length) + " characters), with plans:\n" +
            planned.output.head + "\n  by reading (of " + std::to_string(read.output.length) + "):\n" +
            read.output.head + "\n";
  }
  if (planned.exitCode != read.exitCode || planned.report != read.report) {
    what += "  exit code " + std::to_string(planned.exitCode) + " " + planned.report + " with plans, " +
            std::to_string(read.exitCode) + " " + read.report + " by reading\n";
  }
  if (planned.files != read.files) {
    const auto list = [](const InputOutcome& outcome) {
      std::string names;
      for (const auto& [name, contents] : outcome.files) {
        names += "    " + name + " (" + std::to_string(contents.length) + " characters): " + contents.head + "\n";
      }
      return names;
    };
    what += "  the files written, with plans:\n" + list(planned) + "  by reading:\n" + list(read);
  }
  return what;
}

// The outcomes of an input with plans and by reading alone.
struct BothWays {
  InputOutcome planned;  // with plans
  InputOutcome read;     // by reading alone
};

// Runs the command file, written already, as runInputIn does, on the large stack of
// `stackSize` bytes that the caller runs on.
InputOutcome runWrittenOnLargeStack(EngineMode mode, std::size_t stackSize) {
  const Scratch& place = scratch();
  InputOutcome outcome;
  KeptConsole console(outcome.output);
  KeptFrontEnd frontEnd(outcome.output);
  // On a large stack, as the command line runs, so that the budget of statements ends a
  // recursion at the same call both ways; the fuzzer's small budget of stack bytes would
  // end it wherever the frames of each way use it up.
  const std::size_t stack = stackSize > largeStackMargin ? stackSize - largeStackMargin : stackBudget;
  const RunOutcome run = runWritten(place, console, frontEnd, mode, Check::No, stack);
  outcome.exitCode = toInt(run.exitCode);
  outcome.report = run.report;
  outcome.files = place.takeWorkFiles();
  return outcome;
}

// The two runs of an input; `readingFirst` turns their order round. The command file is
// written once and both runs go to the large stack's thread at once: handing each run
// over on its own cost a wake-up of each thread per run.
BothWays runBothWays(const std::uint8_t* data, std::size_t size, bool readingFirst) {
  writeCommandFile(scratch().commandFile(), data, size);
  BothWays both;
  largeStackThread().run([&](std::size_t stackSize) {
    if (readingFirst) both.read = runWrittenOnLargeStack(EngineMode::ReadingOnly, stackSize);
    both.planned = runWrittenOnLargeStack(EngineMode::Planned, stackSize);
    if (!readingFirst) both.read = runWrittenOnLargeStack(EngineMode::ReadingOnly, stackSize);
  });
  return both;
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
  writeCommandFile(scratch().commandFile(), data, size);
  InputOutcome outcome;
  largeStackThread().run([&](std::size_t stackSize) { outcome = runWrittenOnLargeStack(mode, stackSize); });
  return outcome;
}

WaysCompared compareWays(const std::uint8_t* data, std::size_t size) {
  const BothWays first = runBothWays(data, size, false);
  if (first.planned == first.read) return {};
  // The second pair runs in the other order, so that what a run leaves for the next one
  // is not taken for a difference of the two ways (the disk's figures are fixed, but an
  // input may tell other things of the machine that change).
  const BothWays second = runBothWays(data, size, true);
  if (second.planned == second.read) return {};
  if (first.planned != second.planned || first.read != second.read) return {WaysCompared::Verdict::Unsteady, {}};
  return {WaysCompared::Verdict::Different, differences(first.planned, first.read)};
}

CheckedRun checkAndRun(const std::uint8_t* data, std::size_t size) {
  const Scratch& place = scratch();
  writeCommandFile(place.commandFile(), data, size);
  CheckedRun outcome;
  outcome.commandFile = place.commandFile();
  outcome.text.assign(reinterpret_cast<const char*>(data), size);
  SilentConsole console;
  ErrorKeepingFrontEnd frontEnd(outcome.hostErrors);
  KeptDiagnostic diagnostics(outcome.runError);
  runWritten(place, console, frontEnd, EngineMode::Planned, Check::Yes, stackBudget, &outcome.check, &diagnostics);
  place.clearWork();
  return outcome;
}

}  // namespace tarnwell::fuzzing
