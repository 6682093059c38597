// The check of a command file (--check) over blocks nested deep and over the same blocks
// one after the other: its cost follows the size of the file, not the depth of the
// blocks. Each case is the shape, nested (1) or one after the other (0), and the number
// of blocks; a check that stops before the end of the file is an error of the case.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "engine/check/checker.h"
#include "engine/run/interpreter.h"
#include "host/engine_thread.h"

namespace {

using namespace tarnwell;

// The check's natives without the host's functions.
class NoHostFunctions : public HostLibrary {
 public:
  void registerFunctions(NativeRegistry&) override {}
};

// A block: the line that opens it and the line that closes it.
struct BlockShape {
  std::string_view head;
  std::string_view end;
};
constexpr BlockShape shapes[] = {
    {"REPEAT", "UNTIL (TRUE)"},           {"FOR i := 1 TO 1", "ENDFOR"}, {"WHILE (i < n)", "WEND"},
    {"IF (i = n)", "ENDIF"},              {"SWITCH i OF CASE 1 :", "ENDCASE ENDSWITCH"},
};

std::string commandFileOf(const BlockShape& shape, std::int64_t count, bool nested) {
  std::string text = "PROCEDURE processFile\n  VAR i : INTEGER; n : INTEGER; ENDVAR\n";
  const std::string head = std::string(shape.head) + "\n";
  const std::string end = std::string(shape.end) + "\n";
  for (std::int64_t block = 0; block < count; ++block) text += nested ? head : head + end;
  for (std::int64_t block = 0; nested && block < count; ++block) text += end;
  return text + "ENDPROC\n";
}

void checkBlocks(benchmark::State& state) {
  const BlockShape& shape = shapes[state.range(0)];
  const bool nested = state.range(1) != 0;
  const std::string source = commandFileOf(shape, state.range(2), nested);
  NoHostFunctions library;
  const std::string_view hooks[] = {"processFile"};
  CheckHost host{library, hooks, {}};
  bool complete = true;
  for (auto _ : state) {
    // On a stack as large as that of tarnwell --check, which IF and SWITCH nested deep need.
    runOnLargeStack([&](std::size_t stackSize) {
      host.stackBudget = stackSize / 2;
      complete = checkCommandText(source, "BENCH", host).complete && complete;
      return 0;
    });
  }
  if (!complete) state.SkipWithError("the check stopped before the end of the file");
  state.SetLabel(std::string(shape.head) + (nested ? ", nested" : ", one after the other"));
}
BENCHMARK(checkBlocks)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {10'000, 100'000}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
