#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace tarnwell {
namespace {

using testing::LoadedScript;

// A PCHAR that refers to no string yet gets one from a function called while its new
// value is read; the assignment then replaces that string rather than dropping it
// (which LeakSanitizer reports once the interpreter is gone).
TEST(Assignment, PCharGivenAStringWhileItsValueIsRead) {
  LoadedScript script(
      "FUNCTION f : STRING\n  p := 'inner'\n  f := 'outer'\nENDFUNC\n"
      "PROCEDURE run\n  GLOBAL p : PCHAR ENDVAR\n  p := f\n  WRITELN(p)\nENDPROC\n");
  script.interpreter->callRoutine("run");
  EXPECT_EQ(script.console.output, "outer\n");
}

}  // namespace
}  // namespace tarnwell
