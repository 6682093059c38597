// The lexer and straight-line statements: tokens per second over a realistic command
// file, the cost of one peek, and statements per second for assignments and conditions.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/run/interpreter.h"

namespace {

using namespace tarnwell;

// An interpreter loaded with `source`, kept for the whole benchmark.
struct LoadedInterpreter {
  explicit LoadedInterpreter(const std::string& source) {
    // The process id keeps two benchmark processes running at once from writing the same file.
    // Within one process the name repeats, which works because each constructor removes its file
    // before the next one writes.
    path = std::filesystem::temp_directory_path() / ("tarnwell-bench-" + std::to_string(getpid()) + ".twl");
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the load below reads it.
    std::ofstream(path) << source;
    interpreter = std::make_unique<Interpreter>(program);
    interpreter->loadCommandFile(path.string());
    std::filesystem::remove(path);
  }
  std::filesystem::path path;
  // Members are built in this order and destroyed in reverse: the console has to exist before the
  // program made from it, and the interpreter goes before both.
  SilentConsole console;
  ProgramState program{console};
  std::unique_ptr<Interpreter> interpreter;
};

std::string shippedListing() {
  std::ifstream file(std::string(BENCH_DIRECTORY) + "/../resources/DIR.TWL");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_LexCommandFile(benchmark::State& state) {
  LoadedInterpreter loaded(shippedListing());
  Interpreter& interpreter = *loaded.interpreter;
  std::int64_t tokens = 0;
  for (auto _ : state) {
    // Back to the first line and column, otherwise each iteration after the first would start at
    // the end of the file and count nothing.
    interpreter.jumpTo(1, 1);
    while (interpreter.nextToken() != TokenCode::EndOfFile) ++tokens;
  }
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexCommandFile);

void BM_PeekToken(benchmark::State& state) {
  LoadedInterpreter loaded("x := CurrentSize + total * 2");
  Interpreter& interpreter = *loaded.interpreter;
  interpreter.jumpTo(1, 1);
  // These two reads take x and :=, so that each peek in the loop looks at CurrentSize.
  interpreter.nextToken();
  interpreter.nextToken();
  for (auto _ : state) benchmark::DoNotOptimize(interpreter.peekToken());
}
BENCHMARK(BM_PeekToken);

// 200 statements: assignments with arithmetic on globals and locals, and IFs.
std::string straightLineFile() {
  std::string body;
  for (int i = 0; i < 25; ++i) {
    body += "  total := total + count * 2 - 1\n";
    body += "  count := count + 1\n";
    // count holds whole numbers, so the added 0.5 keeps the divisor from being zero.
    body += "  ratio := total / (count + 0.5)\n";
    // Globals keep their values between calls. In round k, count is k and total is k * k - 2 * k,
    // so THEN runs for counts 11 to 1002 (about 40 calls) and ELSE from 1003 on, where ratio
    // passes 1000.
    body += "  IF (count > 10 AND ratio < 1000) THEN n := n + 1 ELSE n := n - 1 ENDIF\n";
    body += "  name := 'file' + suffix\n";
    body += "  IF (name = 'filex') flag := (TRUE) ENDIF\n";
    // The remainder keeps n near zero, so a long benchmark cannot push it out of the range of
    // INTEGER.
    body += "  n := n % 7\n";
  }
  return "PROCEDURE setup\n"
         "  GLOBAL total : REAL = 0; count : LONGINT = 0; ratio : REAL; n : INTEGER = 0;\n"
         "    name : STRING; suffix : STRING = 'x'; flag : BOOLEAN ENDVAR\n"
         "ENDPROC\n"
         "PROCEDURE run\n" + body + "ENDPROC\n";
}

void BM_StraightLineStatements(benchmark::State& state) {
  LoadedInterpreter loaded(straightLineFile());
  Interpreter& interpreter = *loaded.interpreter;
  // Run once and untimed: it declares the globals that run works on.
  interpreter.callRoutine("setup");
  constexpr int statementsPerCall = 25 * 7 + 25;  // the IFs' inner assignments count too
  for (auto _ : state) interpreter.callRoutine("run");
  state.counters["statements/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * statementsPerCall, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StraightLineStatements);

// A recursive function: the cost of one routine call with a parameter and a result.
void BM_RoutineCalls(benchmark::State& state) {
  LoadedInterpreter loaded(
      "PROCEDURE setup\n  GLOBAL r : LONGINT ENDVAR\nENDPROC\n"
      "PROCEDURE run\n  r := depth(100)\nENDPROC\n"
      "FUNCTION depth(n : LONGINT) : LONGINT\n  IF (n = 0) RETURN 0 ENDIF\n  RETURN 1 + depth(n - 1)\nENDFUNC\n");
  Interpreter& interpreter = *loaded.interpreter;
  interpreter.callRoutine("setup");
  for (auto _ : state) interpreter.callRoutine("run");
  // One run enters depth for n = 100 down to 0, which makes 101 calls; the call of run itself is
  // not counted.
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 101,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoutineCalls);

}  // namespace
