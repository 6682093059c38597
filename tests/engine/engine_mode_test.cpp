// The engine's mode: TARNWELL_ENGINE=reader in the environment runs a command file by
// reading alone. The cases that run both ways rely on it, or they would compare the plans
// with themselves.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_fixture.h"

namespace tarnwell {
namespace {

TEST(EngineMode, ReaderInTheEnvironmentMakesNoPlan) {
  constexpr const char* text =
      "PROCEDURE run\n  VAR n : LONGINT; i : LONGINT; ENDVAR\n  FOR i := 1 TO 3\n"
      "    n := n + i\n  ENDFOR\nENDPROC\n";
  for (const bool reader : {false, true}) {
    if (reader) {
      setenv("TARNWELL_ENGINE", "reader", 1);
    } else {
      unsetenv("TARNWELL_ENGINE");
    }
    testing::LoadedScript script(text);
    script.interpreter->callRoutine("run");
    // The assignment of the loop's body, run three times.
    const Position body = script.interpreter->script().positionAt(4, 1);
    EXPECT_EQ(body.run->tokens[body.index].plan == nullptr, reader) << (reader ? "reader" : "planned");
  }
  unsetenv("TARNWELL_ENGINE");
}

// The counts tell how a run went: by reading alone every statement is read; with plans
// the loops of numeric work run their turns compiled, and one whose value is not exact
// on a turn hands that statement back.
TEST(EngineCounts, TellWhatWasReadAndWhatRanCompiled) {
  constexpr const char* text =
      "PROCEDURE run\n  VAR n : LONGINT; i : LONGINT; x : LONGINT = 1000; ENDVAR\n"
      "  FOR i := 1 TO 50\n    n := n + i * 2\n  ENDFOR\n"
      "  WHILE (x > 1)\n    x := x / 2\n  WEND\nENDPROC\n";
  for (const EngineMode mode : {EngineMode::Planned, EngineMode::ReadingOnly}) {
    testing::LoadedScript script(text, mode);
    script.interpreter->callRoutine("run");
    const EngineCounts& counts = script.program.counts;
    if (mode == EngineMode::ReadingOnly) {
      EXPECT_GT(counts.statementsRead, 100u);
      EXPECT_EQ(counts.statementsPlanned + counts.loopsCompiled + counts.turnsCompiled, 0u);
      continue;
    }
    // The FOR's turns (its first may be read) and the WHILE's behind its first, up to the
    // one where 125 / 2 has a fraction.
    EXPECT_EQ(counts.loopsCompiled, 2u);
    EXPECT_GE(counts.turnsCompiled, 49u + 3u);
    EXPECT_LE(counts.turnsCompiled, 50u + 3u);
    EXPECT_EQ(counts.turnsHandedBack, 1u);
  }
}

}  // namespace
}  // namespace tarnwell
