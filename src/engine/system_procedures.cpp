// The system procedures: assign, reset, rewrite, append, close and eof for text files,
// inc and dec for numbers. Each reads its own arguments between the parentheses that
// the call machinery reads around it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/interpreter.h"
#include "engine/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

enum class SystemProcedure : std::int16_t {
  Assign = 1,
  Reset = 2,
  Rewrite = 3,
  Append = 4,
  Eof = 5,
  Close = 6,
  Inc = 7,
  Dec = 8,
};

struct SystemProcedureEntry {
  std::string_view name;   // the name in capitals
  SystemProcedure number;  // what executeSystemProcedure runs
  ValueType resultType;    // BYTE for the pending code, BOOLEAN for eof, or none
};

// In the order they are entered into PRC.
constexpr SystemProcedureEntry systemProcedures[] = {
    {"ASSIGN", SystemProcedure::Assign, ValueType::NoValue},
    {"RESET", SystemProcedure::Reset, ValueType::Byte},
    {"CLOSE", SystemProcedure::Close, ValueType::Byte},
    {"APPEND", SystemProcedure::Append, ValueType::Byte},
    {"REWRITE", SystemProcedure::Rewrite, ValueType::Byte},
    {"EOF", SystemProcedure::Eof, ValueType::Boolean},
    {"INC", SystemProcedure::Inc, ValueType::NoValue},
    {"DEC", SystemProcedure::Dec, ValueType::NoValue},
};

// Never used as a count: being non-zero, it makes the call machinery require the
// parentheses, while each procedure reads its arguments itself.
constexpr std::int16_t systemProcedureParameterCount = 2;

bool isVariableToken(TokenCode token) {
  return token == TokenCode::LocalVariable || token == TokenCode::GlobalVariable;
}

TextFile* textFileOf(const VariableRecord& variable) {
  if (toValueType(variable.valueType) != ValueType::Text) return nullptr;
  return static_cast<TextFile*>(variable.storage);
}

// The TEXT variable that must come next, read; otherwise "File Variable Expected".
TextFile& readTextVariable(Interpreter& interpreter) {
  if (!isVariableToken(interpreter.peekToken()) || textFileOf(interpreter.variables().current()) == nullptr) {
    interpreter.reportError("File Variable Expected");
  }
  interpreter.nextToken();
  return *textFileOf(interpreter.variables().current());
}

// The result of reset, rewrite, append and close: the pending code, which this failure
// (if any) replaces, read and cleared.
void giveAndClearPendingCode(Interpreter& interpreter, std::uint16_t failure) {
  std::uint16_t& pending = interpreter.program().pendingIoError;
  if (failure != 0) pending = failure;
  interpreter.callArea().results.byte = static_cast<std::uint8_t>(pending);
  pending = 0;
}

// assign ( file [,] name )
void runAssign(Interpreter& interpreter) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError("File Varaible Expected");
  const VariableRecord file = interpreter.variables().current();
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  const std::string name = interpreter.evalString();
  TextFile* text = textFileOf(file);
  if (text == nullptr) interpreter.reportError("File Varaible Expected");
  // The file it was open on is written out; a write fault there is kept as the pending
  // code, for the next reset, rewrite, append or close to give.
  if (const std::uint16_t fault = text->assign(name); fault != 0) {
    interpreter.program().pendingIoError = fault;
  }
}

// reset ( file ) | rewrite ( file ) | append ( file )
void runOpen(Interpreter& interpreter, SystemProcedure procedure) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError("File Variable Expected");
  TextFile* text = textFileOf(interpreter.variables().current());
  if (text == nullptr) interpreter.reportError("File Varaible Expected");
  if (text->state() == TextFile::State::NotBound) {
    // Nothing is opened and nothing cleared: the code stays pending, and with it the
    // silence of every read and write, until a later operation clears it.
    interpreter.program().pendingIoError = ioNotAssigned;
    interpreter.callArea().results.byte = ioNotAssigned;
    return;
  }
  std::uint16_t failure = 0;
  switch (procedure) {
    case SystemProcedure::Reset: failure = text->reset(); break;
    case SystemProcedure::Rewrite: failure = text->rewrite(); break;
    default: failure = text->append(); break;
  }
  giveAndClearPendingCode(interpreter, failure);
}

// close ( file )
void runClose(Interpreter& interpreter) {
  giveAndClearPendingCode(interpreter, readTextVariable(interpreter).close());
}

// eof ( file ): true at the end, and whenever the file cannot be read at all.
void runEof(Interpreter& interpreter) {
  TextFile& text = readTextVariable(interpreter);
  std::uint16_t& pending = interpreter.program().pendingIoError;
  bool atEnd = true;
  if (pending == 0 && text.state() != TextFile::State::Reading) {
    pending = ioNotOpenInput;
  } else if (pending == 0) {
    atEnd = text.atEnd();
    if (const std::uint16_t fault = text.takeReadError(); fault != 0) pending = fault;
  }
  interpreter.callArea().results.boolean = atEnd ? 1 : 0;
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

// inc ( variable [[,] amount] ) | dec ( variable [[,] amount] )
void runStep(Interpreter& interpreter, SystemProcedure procedure) {
  if (!isVariableToken(interpreter.nextToken())) interpreter.reportError("Variable Expected");
  const VariableRecord variable = interpreter.variables().current();
  const ValueType type = toValueType(variable.valueType);
  if (!isNumericType(type)) interpreter.reportError("Type Mismatch");
  Real amount = Real::fromInteger(1);
  if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  if (interpreter.startsNumeric()) amount = interpreter.evalNumeric();
  addAmount(interpreter, type, variable.storage, procedure == SystemProcedure::Dec ? -amount : amount);
}

}  // namespace

void Interpreter::registerSystemProcedures() {
  for (const SystemProcedureEntry& procedure : systemProcedures) {
    RoutineRecord& routine = routines().current();
    routine = RoutineRecord{};
    routine.name.assign(procedure.name);
    routine.parameterCount = systemProcedureParameterCount;
    routine.resultType = toCode(procedure.resultType);
    routine.kind = RoutineKind::SystemProcedure;
    routine.procedureNumber = static_cast<std::int16_t>(procedure.number);
    routines().insertRecord();
  }
}

void Interpreter::executeSystemProcedure() {
  const auto procedure = static_cast<SystemProcedure>(routines().current().procedureNumber);
  switch (procedure) {
    case SystemProcedure::Assign: return runAssign(*this);
    case SystemProcedure::Reset:
    case SystemProcedure::Rewrite:
    case SystemProcedure::Append: return runOpen(*this, procedure);
    case SystemProcedure::Eof: return runEof(*this);
    case SystemProcedure::Close: return runClose(*this);
    case SystemProcedure::Inc:
    case SystemProcedure::Dec: return runStep(*this, procedure);
  }
  reportError("SysProc Not implemented yet");
}

}  // namespace tarnwell
