// Loop speed: a FOR loop of a million iterations whose body holds a few assignments and
// an IF (with and without an ELSE), run through the engine as a host calls a command
// file's routine. Every iteration
// re-reads the body's lines through the lexer, so this measures the lexer, the
// dispatcher and the per-iteration work of ENDFOR together.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace {

constexpr int loopIterations = 1000000;

// The loop's command file; `elseBranch` is put between the IF's statement and its ENDIF.
std::string loopCommandFile(std::string_view elseBranch) {
  return std::string(R"(PROCEDURE run
  VAR i : LONGINT; total : REAL; odd : LONGINT; even : LONGINT; last : INTEGER; ENDVAR
  FOR i := 1 TO 1000000
    total := total + i
    last := i % 1000
    IF (last % 2 = 1)
      odd := odd + 1
)") + std::string(elseBranch) + R"(    ENDIF
  ENDFOR
ENDPROC
)";
}

// A command file in a directory of its own, removed with it.
class TemporaryCommandFile {
 public:
  explicit TemporaryCommandFile(std::string_view text)
      : directory_(std::filesystem::temp_directory_path() /
                   ("tarnwell-loop-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(directory_);
    std::ofstream(path()) << text;
  }
  ~TemporaryCommandFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  TemporaryCommandFile(const TemporaryCommandFile&) = delete;
  TemporaryCommandFile& operator=(const TemporaryCommandFile&) = delete;
  std::string path() const { return (directory_ / "loop.twl").string(); }

 private:
  std::filesystem::path directory_;
};

void runLoop(benchmark::State& state, std::string_view text) {
  const TemporaryCommandFile commandFile(text);
  tarnwell::SilentConsole console;
  tarnwell::ProgramState program(console);
  tarnwell::Engine engine(program);
  engine.loadCommandFile(commandFile.path());
  for (auto _ : state) engine.callRoutine("run");
  state.counters["iterations/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * loopIterations, benchmark::Counter::kIsRate);
}

void forLoopOfAMillion(benchmark::State& state) { runLoop(state, loopCommandFile("")); }
// The ELSE branch counts the even values too.
void forLoopWithElseOfAMillion(benchmark::State& state) {
  runLoop(state, loopCommandFile("    ELSE\n      even := even + 1\n"));
}

BENCHMARK(forLoopOfAMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(forLoopWithElseOfAMillion)->Unit(benchmark::kMillisecond);

}  // namespace
