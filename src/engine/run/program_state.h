#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/diagnostic.h"
#include "engine/run/statement_trace.h"
#include "values/builtins.h"
#include "values/native_call.h"

namespace tarnwell {

// How the engine runs a command file: from the plans it makes of statements and
// expressions wherever it can, or by reading alone, which is the definition of the
// language that the plans must match (for testing them; the output is the same).
enum class EngineMode : bool { Planned, ReadingOnly };

// The mode that TARNWELL_ENGINE asks for: "reader" for reading alone, else planned.
inline EngineMode engineModeFromEnvironment() {
  const char* value = std::getenv("TARNWELL_ENGINE");
  return value != nullptr && std::string_view(value) == "reader" ? EngineMode::ReadingOnly : EngineMode::Planned;
}

// How much of a run the engine read and how much it ran from plans and compiled code,
// counted for benchmarks and shown on standard error behind each run when the
// environment sets TARNWELL_ENGINE_COUNTS (engineCountsFromEnvironment).
struct EngineCounts {
  bool shown = false;                   // shown behind each run
  std::uint64_t statementsRead = 0;     // statements of statement lists read and run
  std::uint64_t statementsPlanned = 0;  // statements of statement lists run from their plans
  std::uint64_t loopsCompiled = 0;      // loops whose turns were compiled
  std::uint64_t loopsNotCompiled = 0;   // loops laid out whose turns could not be compiled
  std::uint64_t turnsCompiled = 0;      // turns run as compiled code
  std::uint64_t turnsHandedBack = 0;    // compiled turns that handed a statement back to the plans
};

inline bool engineCountsFromEnvironment() {
  const char* value = std::getenv("TARNWELL_ENGINE_COUNTS");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// What exists once for the whole program and outlives every run and interpreter.
struct ProgramState {
  explicit ProgramState(Console& programConsole) : console(programConsole) {}

  // The console window of the program.
  Console& console;
  // Where a script error is told besides its report on the console, with the place in
  // the command file; null when the front end shows no such thing.
  DiagnosticSink* diagnostics = nullptr;
  // The result slots of every function call.
  NativeCallArea callArea;
  // The random generator's seed and the heap blocks of the built-in functions.
  BuiltinState builtins;
  // The pending I/O error code; 0 when nothing is pending.
  std::uint16_t pendingIoError = 0;
  // The text file whose failed write set the pending code, while the command file has
  // not read that code: if the run ends so, the file is reported as incomplete.
  std::string pendingWriteFault;
  // Bytes of machine stack that nested routine calls and expressions may use before
  // the engine reports message::callStackOverflow.
  std::size_t stackBudget = 6u << 20;
  // Statements the engine may still run; when none are left, the run ends as HALT ends
  // it. Without limit unless set (the fuzzer sets one, for scripts that loop forever).
  std::uint64_t statementBudget = std::numeric_limits<std::uint64_t>::max();
  // How each interpreter made from now on runs its command file.
  EngineMode engineMode = engineModeFromEnvironment();
  // What the engine read and ran compiled, over every run of the program.
  EngineCounts counts{engineCountsFromEnvironment()};
  // Where each statement is told as it starts; null when nobody traces the run.
  StatementTracer* tracer = nullptr;
  // While a trace is on, the statement budget is held here and statementBudget stays 0,
  // so that the budget's test sends every statement to the trace.
  std::uint64_t budgetBehindTrace = 0;
  // Names of text files still open for writing when their variable ended, whose
  // buffered text could not be written out; the host reports them when the run ends.
  std::vector<std::string> unwrittenFiles;

  // Tells every statement of the interpreters made from now on to `statementTracer`:
  // they run by reading alone, so that no plan runs a statement the trace does not see.
  // Set after the statement budget.
  void traceStatementsTo(StatementTracer& statementTracer) {
    tracer = &statementTracer;
    engineMode = EngineMode::ReadingOnly;
    budgetBehindTrace = statementBudget;
    statementBudget = 0;
  }

  // The pending code, read by the command file and so cleared.
  std::uint16_t takePendingIoError() {
    pendingWriteFault.clear();
    const std::uint16_t code = pendingIoError;
    pendingIoError = 0;
    return code;
  }
};

}  // namespace tarnwell
