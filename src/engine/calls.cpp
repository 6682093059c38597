// Routine calls: the call machinery common to every kind of routine, the command-file
// branch with its frames and locals, the routine end, RETURN and function results.

#include <memory>
#include <string>
#include <vector>

#include "engine/interpreter.h"
#include "tables/table_walk.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// An argument of a command-file routine, read before the callee's locals exist.
struct BoundArgument {
  Name name;  // the parameter's name
  ValueType type{};      // the parameter's type
  void* storage = nullptr;  // the value, owned until the variable takes it

  BoundArgument() = default;
  BoundArgument(BoundArgument&& other) noexcept
      : name(other.name), type(other.type), storage(std::exchange(other.storage, nullptr)) {}
  BoundArgument(const BoundArgument&) = delete;
  BoundArgument& operator=(const BoundArgument&) = delete;
  BoundArgument& operator=(BoundArgument&&) = delete;
  ~BoundArgument() { releaseStorage(type, storage); }
};

// Copies the slot of `type` alone: the other slots hold results of other calls.
void copyResultSlot(ValueType type, const ResultSlots& from, ResultSlots& to) {
  switch (type) {
    case ValueType::Pointer: to.pointer = from.pointer; break;
    case ValueType::String: to.string = from.string; break;
    case ValueType::PChar: to.pchar = from.pchar; break;
    case ValueType::Char: to.character = from.character; break;
    case ValueType::Boolean: to.boolean = from.boolean; break;
    case ValueType::Real: to.real = from.real; break;
    case ValueType::Integer: to.integer = from.integer; break;
    case ValueType::Word: to.word = from.word; break;
    case ValueType::Byte: to.byte = from.byte; break;
    case ValueType::LongInt: to.longint = from.longint; break;
    case ValueType::NoValue:
    case ValueType::Text: break;
  }
}

}  // namespace

ValueType Interpreter::prepareRoutineResult() {
  if (routines_.current().kind == RoutineKind::CommandFile && routines_.current().parameterCount == -1) {
    prepareHeader();
  }
  return toValueType(routines_.current().resultType);
}

// Parses the header of the routine whose PRC record is current, from its header line,
// and comes back to the reading position.
void Interpreter::prepareHeader() {
  const RoutineRecord routine = routines_.current();
  pushPosition();
  jumpTo(routine.line, routine.column);
  parseRoutineHeader();
  popPosition();
}

// PROCEDURE|FUNCTION|ROUTINE name [( name : type {, name : type} )] [: type] [;] [BEGIN]
void Interpreter::parseRoutineHeader() {
  RoutineRecord routine = routines_.current();
  const TokenCode headerWord = nextToken();
  nextToken();
  std::int16_t count = 0;
  if (peekToken() == TokenCode::LeftParen) {
    nextToken();
    do {
      if (peekToken() == TokenCode::Comma) nextToken();
      nextToken();
      ParameterRecord& parameter = parameters_.current();
      parameter = ParameterRecord{};
      parameter.parameterName.assign(tokenText_);
      expectToken(TokenCode::Colon, ":");
      const ValueType type = typeOfWord(nextToken());
      if (type == ValueType::NoValue || type == ValueType::Text) reportError("Unknown Type");
      parameter.routineName = routine.name;
      parameter.index = static_cast<std::uint8_t>(++count);
      parameter.valueType = toCode(type);
      parameters_.insertRecord();
    } while (peekToken() == TokenCode::Comma);
    expectToken(TokenCode::RightParen, ")");
  }
  if (headerWord == TokenCode::Function) {
    expectToken(TokenCode::Colon, ":");
    const ValueType type = typeOfWord(nextToken());
    if (type == ValueType::NoValue || type == ValueType::Text) reportError("Unknown Type");
    routine.resultType = toCode(type);
  }
  if (peekToken() == TokenCode::Semicolon) nextToken();
  if (peekToken() == TokenCode::Begin) nextToken();
  routine.parameterCount = count;
  routine.line = lineNumber_;
  routine.column = column_;
  routines_.current() = routine;
  routines_.insertRecord();
}

void Interpreter::invokeRoutine() {
  checkStack();
  RoutineRecord routine = routines_.current();
  if (routine.parameterCount == -1) {
    prepareHeader();
    routine = routines_.current();
  }
  if (routine.parameterCount != 0) expectToken(TokenCode::LeftParen, "(");
  switch (routine.kind) {
    case RoutineKind::CommandFile: callCommandFileRoutine(routine); break;
    case RoutineKind::Native: callNative(routine); break;
    case RoutineKind::SystemProcedure:
      routines_.current() = routine;
      executeSystemProcedure();
      break;
  }
  if (routine.kind != RoutineKind::CommandFile && routine.parameterCount != 0) {
    expectToken(TokenCode::RightParen, ")");
  }
  routines_.current() = routine;
}

// Reads the arguments, creates the callee's frame and locals, and runs its body. The
// arguments are all read before the locals exist, so a routine called inside the
// argument list can never meet or replace them.
void Interpreter::callCommandFileRoutine(const RoutineRecord& routine) {
  std::vector<BoundArgument> arguments;
  arguments.reserve(static_cast<std::size_t>(routine.parameterCount));
  for (int index = 1; index <= routine.parameterCount; ++index) {
    if (!parameters_.findParameter(routine.name.view(), static_cast<std::uint8_t>(index))) break;
    BoundArgument& argument = arguments.emplace_back();
    argument.name = parameters_.current().parameterName;
    argument.type = toValueType(parameters_.current().valueType);
    argument.storage = createStorage(argument.type);
    readAndStore(argument.type, argument.storage, {"Char value expected"});
    if (peekToken() == TokenCode::Comma) nextToken();
  }
  if (routine.parameterCount > 0) expectToken(TokenCode::RightParen, ")");
  auto* frame = new CallFrame{};
  frame->previousFrame = currentFrame_;
  frame->resultType = toValueType(routine.resultType);
  frame->routineName.assign(routine.name.view());
  frame->loopCounterAtCall = loopCounter_;
  currentFrame_ = frame;
  const auto level = static_cast<std::int16_t>(scopeLevel_ + 1);
  for (BoundArgument& argument : arguments) {
    if (variables_->findVariable(level, argument.name.view())) {
      releaseStorage(toValueType(variables_->current().valueType), variables_->current().storage);
    }
    VariableRecord& variable = variables_->current();
    variable = VariableRecord{};
    variable.level = level;
    variable.name = argument.name;
    variable.valueType = toCode(argument.type);
    variable.storage = std::exchange(argument.storage, nullptr);
    variables_->insertRecord();
    frame->locals.insertWithName(argument.name.view());
  }
  pushPosition();
  scopeLevel_ = level;
  jumpTo(routine.line, routine.column);
  runStatements({TokenCode::RoutineEnd});
}

// Removes the locals of the current activation, drops its frame and the loops begun in
// it, and returns to the caller's scope level.
void Interpreter::endActivation() {
  CallFrame* frame = currentFrame_;
  if (frame->resultAssigned) copyResultSlot(frame->resultType, frame->result, callArea().results);
  forEachRecord(frame->locals, [this](const LocalRecord& local) { removeLocal(local.name.view()); });
  for (std::int16_t key = loopCounter_; key > frame->loopCounterAtCall; --key) loops_.removeByKey(key);
  loopCounter_ = frame->loopCounterAtCall;
  currentFrame_ = frame->previousFrame;
  delete frame;
  --scopeLevel_;
}

void Interpreter::removeLocal(std::string_view name) {
  if (!variables_->findVariable(scopeLevel_, name)) return;
  releaseVariable(variables_->current());
  variables_->remove();
}

// ENDPROC|ENDFUNC|ENDROUTINE, and the end of RETURN.
void Interpreter::leaveRoutine() {
  if (currentFrame_ == nullptr) {
    tokenCode_ = TokenCode::EndOfFile;
    return;
  }
  endActivation();
  if (scopeLevel_ < 0) {
    tokenCode_ = TokenCode::EndOfFile;
    return;
  }
  popPosition();
  tokenCode_ = TokenCode::RoutineEnd;
}

// RETURN [value]
void Interpreter::runReturn() {
  readResultValue();
  leaveRoutine();
}

// name := value, inside the FUNCTION of that name.
void Interpreter::assignFunctionResult() { readResultValue(); }

// Reads a value with the reader of the current function's result type and keeps it in
// the frame; it goes to that type's result slot now and again when the routine ends,
// since every call the body makes after the assignment may write the same slot. A
// routine without result reads nothing.
void Interpreter::readResultValue() {
  if (currentFrame_ == nullptr) return;
  const ValueType type = currentFrame_->resultType;
  if (type == ValueType::NoValue || type == ValueType::Text) return;
  readAndStore(type, currentFrame_->result.slotOf(type), {"Char value expected"});
  currentFrame_->resultAssigned = true;
  copyResultSlot(type, currentFrame_->result, callArea().results);
}

}  // namespace tarnwell
