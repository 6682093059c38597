// Loop speed: a FOR loop of a million iterations whose body holds a few assignments and
// an IF, run through the engine as a host calls a command file's routine. Every iteration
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

constexpr std::string_view loopCommandFile = R"(PROCEDURE run
  VAR i : LONGINT; total : REAL; odd : LONGINT; last : INTEGER; ENDVAR
  FOR i := 1 TO 1000000
    total := total + i
    last := i % 1000
    IF (last % 2 = 1)
      odd := odd + 1
    ENDIF
  ENDFOR
ENDPROC
)";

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

void forLoopOfAMillion(benchmark::State& state) {
  const TemporaryCommandFile commandFile(loopCommandFile);
  tarnwell::SilentConsole console;
  tarnwell::ProgramState program(console);
  tarnwell::Engine engine(program);
  engine.loadCommandFile(commandFile.path());
  for (auto _ : state) engine.callRoutine("run");
  state.counters["iterations/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * loopIterations, benchmark::Counter::kIsRate);
}

BENCHMARK(forLoopOfAMillion)->Unit(benchmark::kMillisecond);

}  // namespace
