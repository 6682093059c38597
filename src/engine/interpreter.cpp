#include "engine/interpreter.h"

#include <cstdint>
#include <string>

#include "values/text_file.h"
#include "tables/program_exit.h"
#include "tables/table_walk.h"
#include "values/builtins.h"
#include "values/storage.h"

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
// 16-bit scope level. AddressSanitizer cannot unwind an error report through more than
// 64 MiB of stack and its frames are large, so a sanitized build nests less deeply.
#ifdef TARNWELL_ADDRESS_SANITIZER
constexpr std::int16_t deepestNesting = 4000;
#else
constexpr std::int16_t deepestNesting = 30000;
#endif

const char* machineStackAddress() {
  return static_cast<const char*>(__builtin_frame_address(0));
}

}  // namespace

Interpreter::Interpreter(ProgramState& program) : program_(program) {
  createTables();
  registerReservedWords();
  registerNatives(builtinFunctions(), program_.builtins);
  registerSystemProcedures();
}

Interpreter::Interpreter(ProgramState& program, HostLibrary& host) : Interpreter(program) {
  host.registerFunctions(*this);
}

Interpreter::Interpreter(ProgramState& program, HostLibrary& host, const std::string& path)
    : Interpreter(program, host) {
  loadCommandFile(path);
}

Interpreter::~Interpreter() {
  while (currentFrame_ != nullptr) {
    CallFrame* frame = currentFrame_;
    currentFrame_ = frame->previousFrame;
    delete frame;
  }
  releaseVariables();
}

void Interpreter::createTables() {
  labels_ = std::make_unique<LabelTable>();
  variables_ = std::make_unique<VariableTable>();
  // A new VAR counts its versions from the start again: forget the words looked up.
  knownWords_.fill(KnownWord{});
}

// Releases the storage of every variable; open text files are written out and closed.
void Interpreter::releaseVariables() {
  if (!variables_) return;
  forEachRecord(*variables_, [this](const VariableRecord& variable) { releaseVariable(variable); });
  variables_->clear();
}

// Releases one variable's storage. A text file it leaves open for writing is closed
// here; when that close cannot write out the file's buffer, the script can no longer
// be told, so the file is noted for the host to report.
void Interpreter::releaseVariable(const VariableRecord& variable) {
  const ValueType type = toValueType(variable.valueType);
  if (type == ValueType::Text && variable.storage != nullptr) {
    auto& file = *static_cast<TextFile*>(variable.storage);
    if (file.state() == TextFile::State::Writing && file.close() != 0) {
      program_.unwrittenFiles.push_back(file.name());
    }
  }
  releaseStorage(type, variable.storage);
}

void Interpreter::reportError(std::string_view message) {
  if (!errorFlag_) {
    errorFlag_ = true;
    std::string report = "Interpreter Error on line " + std::to_string(lineNumber_) + " offset " +
                         std::to_string(column_) + "\nError recieved : ";
    report.append(message);
    report += '\n';
    // The engine's own report is written even while an I/O error code is pending.
    program_.console.write(report);
    program_.console.flush();
  }
  tokenCode_ = TokenCode::ErrorToken;
  throw ProgramExit(ExitCode::ScriptError);
}

bool Interpreter::hasRoutine(std::string_view name) {
  return routines_.findByName(upperCase(name));
}

void Interpreter::writeConsole(std::string_view text) {
  if (program_.pendingIoError == 0) program_.console.write(text);
}

void Interpreter::checkStack() {
  const auto used = static_cast<std::uintptr_t>(stackBase_ - machineStackAddress());
  // Scope levels are 16-bit, so routine activations nest below 32767 levels as well.
  if ((stackBase_ != nullptr && used > program_.stackBudget) || scopeLevel_ >= deepestNesting) {
    reportError("Call stack overflow");
  }
}

// CALL name: the outermost activation of a run, started by the host.
void Interpreter::callRoutine(std::string_view name) {
  errorFlag_ = false;
  if (!routines_.findByName(upperCase(name)) ||
      routines_.current().kind != RoutineKind::CommandFile) {
    std::string message = "Procedure ";
    message.append(name);
    reportError(message + " not defined.");
  }
  auto* frame = new CallFrame{};
  frame->resultType = toValueType(routines_.current().resultType);
  frame->routineName.assign(routines_.current().name.view());
  currentFrame_ = frame;
  scopeLevel_ = 0;
  loopCounter_ = 0;
  stackBase_ = machineStackAddress();
  jumpTo(routines_.current().line, routines_.current().column);
  if (routines_.current().parameterCount == -1) {
    parseRoutineHeader();
  }
  jumpTo(routines_.current().line, routines_.current().column);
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
