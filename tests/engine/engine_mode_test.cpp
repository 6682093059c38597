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

}  // namespace
}  // namespace tarnwell
