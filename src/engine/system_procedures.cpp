// The system procedures: assign, reset, rewrite, append, close and eof for text files,
// inc and dec for numbers. Each reads its own arguments between the parentheses that
// the call machinery reads around it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/interpreter.h"
#include "engine/messages.h"
#include "engine/system_procedures.h"
#include "values/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

bool isVariableToken(TokenCode token) {
  return token == TokenCode::LocalVariable || token == TokenCode::GlobalVariable;
}

TextFile* textFileOf(const Variable& variable) {
  if (variable.type != ValueType::Text) return nullptr;
  return static_cast<TextFile*>(variable.storage);
}

// The TEXT variable that must come next, read. It is looked at before it is read:
// anything else is reported as message::fileVariableExpected where it begins.
TextFile& readTextVariable(Interpreter& interpreter) {
  TextFile* file = isVariableToken(interpreter.peekToken()) ? textFileOf(interpreter.currentVariable()) : nullptr;
  if (file == nullptr) interpreter.reportError(message::fileVariableExpected);
  interpreter.nextToken();
  return *file;
}

// The result of reset, rewrite, append and close: the pending code, which this failure
// (if any) replaces, read and cleared.
void giveAndClearPendingCode(Interpreter& interpreter, NativeCall& call, std::uint16_t failure) {
  ProgramState& program = interpreter.program();
  if (failure != 0) program.pendingIoError = failure;
  call.results().byte = static_cast<std::uint8_t>(program.takePendingIoError());
}

// assign ( file [,] name )
void runAssign(Interpreter& interpreter, NativeCall&) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::fileVaraibleExpected);
  const Variable& file = interpreter.currentVariable();
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  const std::string name = interpreter.evalString();
  TextFile* text = textFileOf(file);
  if (text == nullptr) interpreter.reportError(message::fileVaraibleExpected);
  // The file it was open on is written out; a write fault there is kept as the pending
  // code, for the next reset, rewrite, append or close to give.
  if (const std::uint16_t fault = text->assign(name); fault != 0) {
    interpreter.program().pendingIoError = fault;
  }
}

// The three ways a text file is opened.
enum class OpenMode { Reset, Rewrite, Append };

// reset ( file ) | rewrite ( file ) | append ( file )
void runOpen(Interpreter& interpreter, NativeCall& call, OpenMode mode) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::fileVariableExpected);
  TextFile* text = textFileOf(interpreter.currentVariable());
  if (text == nullptr) interpreter.reportError(message::fileVaraibleExpected);
  if (text->state() == TextFile::State::NotBound) {
    // Nothing is opened and nothing cleared: the code stays pending, and with it the
    // silence of every read and write, until a later operation clears it.
    interpreter.program().pendingIoError = ioNotAssigned;
    call.results().byte = ioNotAssigned;
    return;
  }
  std::uint16_t failure = 0;
  switch (mode) {
    case OpenMode::Reset: failure = text->reset(); break;
    case OpenMode::Rewrite: failure = text->rewrite(); break;
    case OpenMode::Append: failure = text->append(); break;
  }
  giveAndClearPendingCode(interpreter, call, failure);
}

void runReset(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, OpenMode::Reset); }
void runRewrite(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, OpenMode::Rewrite); }
void runAppend(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, OpenMode::Append); }

// close ( file )
void runClose(Interpreter& interpreter, NativeCall& call) {
  giveAndClearPendingCode(interpreter, call, readTextVariable(interpreter).close());
}

// eof ( file ): true at the end, and whenever the file cannot be read at all.
void runEof(Interpreter& interpreter, NativeCall& call) {
  TextFile& text = readTextVariable(interpreter);
  std::uint16_t& pending = interpreter.program().pendingIoError;
  bool atEnd = true;
  if (pending == 0 && text.state() != TextFile::State::Reading) {
    pending = ioNotOpenInput;
  } else if (pending == 0) {
    atEnd = text.atEnd();
    if (const std::uint16_t fault = text.takeReadError(); fault != 0) pending = fault;
  }
  call.results().boolean = atEnd ? 1 : 0;
}

// Adds to a numeric variable: REAL in real arithmetic, the integer types with the
// amount truncated and the sum wrapping around at the variable's width.
void addAmount(Interpreter& interpreter, ValueType type, void* storage, Real amount) {
  if (type == ValueType::Real) {
    try {
      *static_cast<Real*>(storage) = *static_cast<Real*>(storage) + amount;
    } catch (const RealError& error) {
      interpreter.reportError(error.what());
    }
    return;
  }
  const auto held = static_cast<std::uint32_t>(truncateToInt32(readNumber(type, storage)));
  const auto sum = held + static_cast<std::uint32_t>(truncateToInt32(amount));
  storeNumber(type, storage, Real::fromInteger(static_cast<std::int32_t>(sum)));
}

// Which way inc and dec count.
enum class StepDirection { Up, Down };

// inc ( variable [[,] amount] ) | dec ( variable [[,] amount] )
void runStep(Interpreter& interpreter, StepDirection direction) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::variableExpected);
  const Variable& variable = interpreter.currentVariable();
  const ValueType type = variable.type;
  if (!isNumericType(type)) interpreter.reportError(message::typeMismatch);
  Real amount = Real::fromInteger(1);
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  if (interpreter.startsNumeric()) amount = interpreter.evalNumeric();
  addAmount(interpreter, type, variable.storage, direction == StepDirection::Down ? -amount : amount);
}

void runInc(Interpreter& interpreter, NativeCall&) { runStep(interpreter, StepDirection::Up); }
void runDec(Interpreter& interpreter, NativeCall&) { runStep(interpreter, StepDirection::Down); }

// In the order they are entered into PRC; the results are BYTE for the pending code,
// BOOLEAN for eof.
struct SystemProcedure {
  NativeFunction<Interpreter> function;  // the procedure as PRC holds it
  SystemProcedureForm form;              // how it reads its arguments
};

constexpr SystemProcedure systemProcedures[] = {
    {{"ASSIGN", ValueType::NoValue, runAssign, {}}, SystemProcedureForm::FileAndName},
    {{"RESET", ValueType::Byte, runReset, {}}, SystemProcedureForm::FileToOpen},
    {{"CLOSE", ValueType::Byte, runClose, {}}, SystemProcedureForm::TextVariable},
    {{"APPEND", ValueType::Byte, runAppend, {}}, SystemProcedureForm::FileToOpen},
    {{"REWRITE", ValueType::Byte, runRewrite, {}}, SystemProcedureForm::FileToOpen},
    {{"EOF", ValueType::Boolean, runEof, {}}, SystemProcedureForm::TextVariable},
    {{"INC", ValueType::NoValue, runInc, {}}, SystemProcedureForm::NumberVariable},
    {{"DEC", ValueType::NoValue, runDec, {}}, SystemProcedureForm::NumberVariable},
};

}  // namespace

void Interpreter::registerSystemProcedures() {
  for (const SystemProcedure& procedure : systemProcedures) {
    registerNatives<Interpreter>(std::span(&procedure.function, 1), *this, RoutineKind::SystemProcedure);
  }
}

std::optional<SystemProcedureForm> systemProcedureForm(std::string_view name) {
  for (const SystemProcedure& procedure : systemProcedures) {
    if (procedure.function.name == name) return procedure.form;
  }
  return std::nullopt;
}

void Interpreter::executeSystemProcedure() {
  static const ArgumentEntries noArguments{};
  NativeCall call(noArguments, callArea().results);
  currentRoutine().entry->call(call);
}

}  // namespace tarnwell
