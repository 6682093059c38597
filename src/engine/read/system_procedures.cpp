// The system procedures: assign, reset, rewrite, append, close and eof for text files,
// inc and dec for numbers. Each reads its own arguments between the parentheses that
// the call machinery reads around it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/read/system_procedures.h"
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
void giveAndClearPendingCode(Interpreter& interpreter, ResultSlots& results, std::uint16_t failure) {
  ProgramState& program = interpreter.program();
  if (failure != 0) program.pendingIoError = failure;
  results.byte = static_cast<std::uint8_t>(program.takePendingIoError());
}

// The file it was open on is written out; a write fault there is kept as the pending
// code, for the next reset, rewrite, append or close to give.
void assignName(Interpreter& interpreter, TextFile& text, const std::string& name) {
  if (const std::uint16_t fault = text.assign(name); fault != 0) interpreter.program().pendingIoError = fault;
}

// assign ( file [,] name )
void runAssign(Interpreter& interpreter, NativeCall&) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::fileVaraibleExpected);
  const Variable& file = interpreter.currentVariable();
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  const std::string name = interpreter.evalString();
  TextFile* text = textFileOf(file);
  if (text == nullptr) interpreter.reportError(message::fileVaraibleExpected);
  assignName(interpreter, *text, name);
}

// reset, rewrite or append on a TEXT file.
void openFile(Interpreter& interpreter, PlannedProcedure mode, TextFile& text, ResultSlots& results) {
  if (text.state() == TextFile::State::NotBound) {
    // Nothing is opened and nothing cleared: the code stays pending, and with it the
    // silence of every read and write, until a later operation clears it.
    interpreter.program().pendingIoError = ioNotAssigned;
    results.byte = ioNotAssigned;
    return;
  }
  std::uint16_t failure = 0;
  switch (mode) {
    case PlannedProcedure::Reset: failure = text.reset(); break;
    case PlannedProcedure::Rewrite: failure = text.rewrite(); break;
    default: failure = text.append(); break;
  }
  giveAndClearPendingCode(interpreter, results, failure);
}

// reset ( file ) | rewrite ( file ) | append ( file )
void runOpen(Interpreter& interpreter, NativeCall& call, PlannedProcedure mode) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::fileVariableExpected);
  TextFile* text = textFileOf(interpreter.currentVariable());
  if (text == nullptr) interpreter.reportError(message::fileVaraibleExpected);
  openFile(interpreter, mode, *text, call.results());
}

void runReset(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, PlannedProcedure::Reset); }
void runRewrite(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, PlannedProcedure::Rewrite); }
void runAppend(Interpreter& interpreter, NativeCall& call) { runOpen(interpreter, call, PlannedProcedure::Append); }

// close ( file )
void runClose(Interpreter& interpreter, NativeCall& call) {
  giveAndClearPendingCode(interpreter, call.results(), readTextVariable(interpreter).close());
}

// True at the end, and whenever the file cannot be read at all.
void testEndOfFile(Interpreter& interpreter, TextFile& text, ResultSlots& results) {
  std::uint16_t& pending = interpreter.program().pendingIoError;
  bool atEnd = true;
  if (pending == 0 && text.state() != TextFile::State::Reading) {
    pending = ioNotOpenInput;
  } else if (pending == 0) {
    atEnd = text.atEnd();
    if (const std::uint16_t fault = text.takeReadError(); fault != 0) pending = fault;
  }
  results.boolean = atEnd ? 1 : 0;
}

// eof ( file )
void runEof(Interpreter& interpreter, NativeCall& call) {
  testEndOfFile(interpreter, readTextVariable(interpreter), call.results());
}

// Adds to a numeric variable: REAL in real arithmetic (its failure thrown as RealError),
// the integer types with the amount truncated and the sum wrapping around at the
// variable's width.
void addAmount(ValueType type, void* storage, Real amount) {
  if (type == ValueType::Real) {
    *static_cast<Real*>(storage) = *static_cast<Real*>(storage) + amount;
    return;
  }
  const auto held = static_cast<std::uint32_t>(truncateToInt32(readNumber(type, storage)));
  const auto sum = held + static_cast<std::uint32_t>(truncateToInt32(amount));
  storeNumber(type, storage, Real::fromInteger(static_cast<std::int32_t>(sum)));
}

// inc ( variable [[,] amount] ) | dec ( variable [[,] amount] )
void runStep(Interpreter& interpreter, PlannedProcedure direction) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError(message::variableExpected);
  const Variable& variable = interpreter.currentVariable();
  const ValueType type = variable.type;
  if (!isNumericType(type)) interpreter.reportError(message::typeMismatch);
  Real amount = Real::fromInteger(1);
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  if (interpreter.startsNumeric()) amount = interpreter.evalNumeric();
  try {
    addAmount(type, variable.storage, direction == PlannedProcedure::Decrease ? -amount : amount);
  } catch (const RealError& error) {
    interpreter.reportError(error.what());
  }
}

void runInc(Interpreter& interpreter, NativeCall&) { runStep(interpreter, PlannedProcedure::Increase); }
void runDec(Interpreter& interpreter, NativeCall&) { runStep(interpreter, PlannedProcedure::Decrease); }

// In the order they are entered into PRC; the results are BYTE for the pending code,
// BOOLEAN for eof.
struct SystemProcedure {
  NativeFunction<Interpreter> function;  // the procedure as PRC holds it
  SystemProcedureForm form;              // how it reads its arguments
  PlannedProcedure planned;              // what a plan runs of it
};

constexpr SystemProcedure systemProcedures[] = {
    {{"ASSIGN", ValueType::NoValue, runAssign, {}}, SystemProcedureForm::FileAndName, PlannedProcedure::Assign},
    {{"RESET", ValueType::Byte, runReset, {}}, SystemProcedureForm::FileToOpen, PlannedProcedure::Reset},
    {{"CLOSE", ValueType::Byte, runClose, {}}, SystemProcedureForm::TextVariable, PlannedProcedure::Close},
    {{"APPEND", ValueType::Byte, runAppend, {}}, SystemProcedureForm::FileToOpen, PlannedProcedure::Append},
    {{"REWRITE", ValueType::Byte, runRewrite, {}}, SystemProcedureForm::FileToOpen, PlannedProcedure::Rewrite},
    {{"EOF", ValueType::Boolean, runEof, {}}, SystemProcedureForm::TextVariable, PlannedProcedure::EndOfFile},
    {{"INC", ValueType::NoValue, runInc, {}}, SystemProcedureForm::NumberVariable, PlannedProcedure::Increase},
    {{"DEC", ValueType::NoValue, runDec, {}}, SystemProcedureForm::NumberVariable, PlannedProcedure::Decrease},
};

}  // namespace

void Interpreter::registerSystemProcedures() {
  reserveNatives(std::size(systemProcedures), 0);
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

PlannedProcedure plannedProcedureOf(std::string_view name) {
  for (const SystemProcedure& procedure : systemProcedures) {
    if (procedure.function.name == name) return procedure.planned;
  }
  return PlannedProcedure::None;
}

void runPlannedProcedure(Interpreter& interpreter, PlannedProcedure procedure, Variable& variable,
                         ResultSlots& results, Real amount, const std::string& name) {
  switch (procedure) {
    case PlannedProcedure::Assign: return assignName(interpreter, *textFileOf(variable), name);
    case PlannedProcedure::Close:
      return giveAndClearPendingCode(interpreter, results, textFileOf(variable)->close());
    case PlannedProcedure::EndOfFile: return testEndOfFile(interpreter, *textFileOf(variable), results);
    case PlannedProcedure::Increase: return addAmount(variable.type, variable.storage, amount);
    case PlannedProcedure::Decrease: return addAmount(variable.type, variable.storage, -amount);
    case PlannedProcedure::None: return;
    default: return openFile(interpreter, procedure, *textFileOf(variable), results);
  }
}

void Interpreter::executeSystemProcedure() {
  static const ArgumentEntries noArguments{};
  NativeCall call(noArguments, callArea().results);
  currentRoutine().entry->call(call);
}

}  // namespace tarnwell
