#include "engine/run/interpreter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/messages.h"
#include "engine/text/reserved_words.h"
#include "engine/text/words.h"
#include "values/text_file.h"
#include "tables/program_exit.h"
#include "values/builtins.h"

namespace tarnwell {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWELL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARNWELL_ADDRESS_SANITIZER 1
#endif

// How deep routine activations may nest: deep enough for real recursion, within the
// 16-bit scope level (so that activations nest below 32767 levels). AddressSanitizer
// cannot unwind an error report through more than 64 MiB of stack and its frames are
// large, so a sanitized build nests less deeply.
#ifdef TARNWELL_ADDRESS_SANITIZER
constexpr std::int16_t deepestNesting = 4000;
#else
constexpr std::int16_t deepestNesting = 30000;
#endif

const char* machineStackAddress() {
  return static_cast<const char*>(__builtin_frame_address(0));
}

}  // namespace

namespace {

// The natives and their parameters that the last interpreter with a host registered: room
// for as many is made before the next registers its own, so that PRC and PRM are filled
// without growing (a host registers its natives after the built-in ones).
std::atomic<std::size_t> nativesRegistered{0};
std::atomic<std::size_t> nativeParametersRegistered{0};

}  // namespace

Interpreter::Interpreter(ProgramState& program) : program_(program), deepestNesting_(deepestNesting) {
  labels_ = std::make_unique<LabelTable>();
  plans_.setEngineMode(program_.engineMode);
  jumpTo(0, 0);
  reserveNatives(nativesRegistered.load(std::memory_order_relaxed),
                 nativeParametersRegistered.load(std::memory_order_relaxed));
  registerReservedWords();
  registerNatives(builtinFunctions(), program_.builtins);
  registerSystemProcedures();
}

Interpreter::Interpreter(ProgramState& program, HostLibrary& host) : Interpreter(program) {
  NativeRegistry natives(*this);
  host.registerFunctions(natives);
  nativesRegistered.store(routines_.pendingCount(), std::memory_order_relaxed);
  nativeParametersRegistered.store(parameters_.pendingCount(), std::memory_order_relaxed);
}

Interpreter::Interpreter(ProgramState& program, HostLibrary& host, const std::string& path)
    : Interpreter(program, host) {
  loadCommandFile(path);
}

Interpreter::~Interpreter() {
  frameDepth_ = 0;
  currentFrame_ = nullptr;
  symbols_.popArguments(0);
  for (Variable* variable : symbols_.liveVariables()) releaseVariable(*variable);
  // A write that failed while the command file never read the code it set: what the
  // file holds is not what the command file wrote, and nobody was told.
  if (program_.pendingIoError == ioWriteFault && !program_.pendingWriteFault.empty()) {
    noteUnwrittenFile(program_.pendingWriteFault);
  }
  program_.pendingWriteFault.clear();
}

void Interpreter::noteUnwrittenFile(const std::string& name) {
  std::vector<std::string>& unwritten = program_.unwrittenFiles;
  if (std::find(unwritten.begin(), unwritten.end(), name) == unwritten.end()) unwritten.push_back(name);
}

// A text file the variable leaves open for writing is closed here; when that close
// cannot write out the file's buffer, the script can no longer be told, so the file is
// noted for the host to report.
void Interpreter::closeTextVariable(Variable& variable) {
  auto& file = *static_cast<TextFile*>(variable.storage);
  if (file.state() == TextFile::State::Writing && file.close() != 0) noteUnwrittenFile(file.name());
}

// The one way a script error ends the run: the report, then ProgramExit, which nothing
// in the engine catches; no code of the interpreter runs after it, so nothing tests
// whether an error was reported.
void Interpreter::reportError(std::string_view message, std::string_view diagnosticMessage) {
  // A command file put together from pieces names the line within its piece.
  const SourcePlace place = placeOfReport();
  std::string report(message::reportLine);
  report.append(std::to_string(place.line)).append(message::reportOffset);
  report.append(std::to_string(place.column)).append(message::reportReceived);
  report.append(message);
  report += '\n';
  // The engine's own report is written even while an I/O error code is pending.
  program_.console.write(report);
  program_.console.flush();
  if (program_.diagnostics != nullptr) {
    program_.diagnostics->showDiagnostic(
        diagnosticAt(script_, commandFilePath_, lineNumber(), column(),
                     std::string(diagnosticMessage.empty() ? message : diagnosticMessage)));
  }
  throw ProgramExit(ExitCode::ScriptError);
}

void Interpreter::reportErrorAt(std::int32_t line, std::uint16_t column, std::string_view message) {
  cursor_.position.line = line;
  cursor_.position.column = column;
  reportError(message);
}

bool Interpreter::hasRoutine(std::string_view name) { return routines_.findByName(upperCase(name)); }

void Interpreter::writeConsole(std::string_view text) {
  if (program_.pendingIoError == 0) program_.console.write(text);
}

void Interpreter::reportStackOverflow() { reportError(message::callStackOverflow); }

// CALL name: the outermost activation of a run, started by the host.
void Interpreter::callRoutine(std::string_view name) {
  const std::string upper = upperCase(name);
  Symbol& symbol = symbols_.intern(upper, reservedWordCode);
  const RoutineRecord* routine = routines_.findByName(upper) ? routineOf(symbol) : nullptr;
  if (routine == nullptr || routine->kind != RoutineKind::CommandFile) {
    std::string text(message::procedureBeforeName);
    text.append(name).append(message::notDefinedAfterName);
    reportError(text);
  }
  scopeLevel_ = 0;
  loopCounter_ = 0;
  pushFrame(symbol, *routine, symbols_.argumentDepth());
  stackBase_ = machineStackAddress();
  stackBudget_ = program_.stackBudget;
  jumpTo(routine->line, routine->column);
  if (routine->parameterCount == -1) parseRoutineHeader(symbol);
  jumpTo(routineOf(symbol)->line, routineOf(symbol)->column);
  if (program_.tracer != nullptr) traceHook(routineOf(symbol)->line);
  runStatements({});
  // A routine without its end word ends at the end of the file with its activations
  // still open: close them so that the next hook starts clean.
  while (currentFrame_ != nullptr) endActivation();
  positionStack_.clear();
  scopeLevel_ = 0;
  loops_.clear();
  loopCounter_ = 0;
}

}  // namespace tarnwell
