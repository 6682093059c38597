// Routine calls: the call machinery common to every kind of routine, the command-file
// branch with its frames and locals, the routine end, RETURN and function results.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/read/call_arguments.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/text/reserved_words.h"
#include "values/text_file.h"

namespace tarnwell {

// bindArguments where two parameters have one name: only the later one is bound.
void Interpreter::bindSameNames(PendingArguments& arguments, const std::vector<RoutineParameter>& parameters,
                                std::size_t count, std::int16_t level) {
  for (std::size_t index = 0; index < count; ++index) {
    const bool hiddenByLater = std::any_of(parameters.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                           parameters.end(), [&](const RoutineParameter& later) {
                                             return later.name == parameters[index].name;
                                           });
    if (!hiddenByLater) symbols_.bind(arguments.at(index), *parameters[index].name, level);
  }
}

void Interpreter::readParametersOf(Symbol& routine) {
  routine.parameters.clear();
  const RoutineRecord& record = *routineOf(routine);
  for (int index = 1; index <= record.parameterCount; ++index) {
    if (!parameters_.findParameter(record.name.view(), static_cast<std::uint8_t>(index))) break;
    const ParameterRecord& parameter = parameters_.current();
    routine.parameters.push_back({&symbols_.intern(parameter.parameterName.view(), reservedWordCode),
                                  toValueType(parameter.valueType), parameter.byReference != 0});
  }
  routine.parametersVersion = routines_.version();
  const std::vector<RoutineParameter>& parameters = routine.parameters;
  routine.parametersDistinct = std::all_of(parameters.begin(), parameters.end(), [&](const RoutineParameter& one) {
    return std::count_if(parameters.begin(), parameters.end(),
                         [&](const RoutineParameter& other) { return other.name == one.name; }) == 1;
  });
}

ValueType Interpreter::prepareRoutineResult() {
  Symbol& name = *currentRoutine_;
  const RoutineRecord& routine = *routineOf(name);
  if (routine.kind == RoutineKind::CommandFile && routine.parameterCount == -1) prepareHeader(name);
  currentRoutine_ = &name;
  return toValueType(routineOf(name)->resultType);
}

// Parses the header of a routine from its header line, and comes back to the reading
// position.
void Interpreter::prepareHeader(Symbol& name) {
  const RoutineRecord routine = *routineOf(name);
  pushPosition();
  jumpTo(routine.line, routine.column);
  parseRoutineHeader(name);
  popPosition();
}

// PROCEDURE|FUNCTION|ROUTINE name [( name : type {, name : type} )] [: type] [;] [BEGIN]
void Interpreter::parseRoutineHeader(Symbol& name) {
  RoutineRecord routine = *routineOf(name);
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
      parameter.parameterName.assign(tokenText());
      expectToken(TokenCode::Colon, ":");
      const ValueType type = typeOfWord(nextToken());
      if (type == ValueType::NoValue || type == ValueType::Text) reportError(message::unknownType);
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
    if (type == ValueType::NoValue || type == ValueType::Text) reportError(message::unknownType);
    routine.resultType = toCode(type);
  }
  if (peekToken() == TokenCode::Semicolon) nextToken();
  if (peekToken() == TokenCode::Begin) nextToken();
  routine.parameterCount = count;
  routine.line = lineNumber();
  routine.column = column();
  routines_.current() = routine;
  routines_.insertRecord();
  currentRoutine_ = &name;
}

void Interpreter::invokeRoutine() {
  checkStack();
  Symbol& name = *currentRoutine_;
  RoutineRecord routine = *routineOf(name);
  if (routine.parameterCount == -1) {
    prepareHeader(name);
    routine = *routineOf(name);
  }
  if (routine.parameterCount != 0) expectToken(TokenCode::LeftParen, "(");
  switch (routine.kind) {
    case RoutineKind::CommandFile: callCommandFileRoutine(name, routine); break;
    case RoutineKind::Native: callNative(name, routine); break;
    case RoutineKind::SystemProcedure:
      currentRoutine_ = &name;
      executeSystemProcedure();
      break;
  }
  if (routine.kind != RoutineKind::CommandFile && routine.parameterCount != 0) {
    expectToken(TokenCode::RightParen, ")");
  }
  currentRoutine_ = &name;
}

// Another frame for the activations that nest deeper than any before.
void Interpreter::addFrame() {
  frames_.push_back(std::make_unique<CallFrame>());
  ++framesMade_;
}

// Reads the arguments, creates the callee's frame and locals, and runs its body. The
// arguments are all read before the locals exist, so a routine called inside the
// argument list can never meet or replace them.
void Interpreter::callCommandFileRoutine(Symbol& name, const RoutineRecord& routine) {
  const std::vector<RoutineParameter>& parameters = parametersOf(name);
  PendingArguments arguments(symbols_);
  for (const RoutineParameter& parameter : parameters) {
    readAndStore(parameter.type, arguments.add(parameter.type).storage, {message::charValueExpected});
    if (peekToken() == TokenCode::Comma) nextToken();
  }
  if (routine.parameterCount > 0) expectToken(TokenCode::RightParen, ")");
  enterRoutine(name, routine, arguments, cursor_.copy());
}

[[gnu::flatten]] void Interpreter::enterRoutine(Symbol& name, const RoutineRecord& routine, PendingArguments& arguments,
                                                const TokenCursor& resume) {
  CallFrame& frame = pushFrame(name, routine, arguments.base());
  frame.resume.cursor = resume;
  frame.resumeCall = nullptr;
  runActivation(name, routine, arguments, frame);
}

// Where the body of the routine of `name` begins, and its parameters, as PRC holds them now.
void Interpreter::readBodyOf(Symbol& name, const RoutineRecord& routine) {
  parametersOf(name);
  name.body = script_.positionAt(routine.line, routine.column);
  name.bodyVersion = routines_.version();
}

// The result the FUNCTION assigned goes to its slot, and its locals are released.
void Interpreter::endResultAndLocals(CallFrame& frame) {
  if (frame.resultAssigned) callArea().results.copySlot(frame.resultType, frame.result);
  // Text files wait, linked among themselves, for the others to go first.
  Variable* textLocals = nullptr;
  for (Variable* local = frame.locals; local != nullptr;) {
    Variable* next = local->nextOfFrame;
    if (local->type == ValueType::Text) {
      local->nextOfFrame = textLocals;
      textLocals = local;
    } else {
      releaseVariable(*local);
    }
    local = next;
  }
  frame.locals = nullptr;
  if (textLocals != nullptr) releaseTextLocals(textLocals);
}

// The loops begun in the activation that are still active end with it.
void Interpreter::endLoopsOf(const CallFrame& frame) {
  for (std::int16_t key = loopCounter_; key > frame.loopCounterAtCall; --key) loops_.remove(key);
  loopCounter_ = frame.loopCounterAtCall;
}

// Text files left open are written out as the names of their variables come in order.
void Interpreter::releaseTextLocals(Variable* locals) {
  std::vector<Variable*> textLocals;
  for (Variable* local = locals; local != nullptr; local = local->nextOfFrame) textLocals.push_back(local);
  std::sort(textLocals.begin(), textLocals.end(), [](const Variable* a, const Variable* b) {
    return compareText(a->symbol->name.view(), b->symbol->name.view()) < 0;
  });
  for (Variable* local : textLocals) releaseVariable(*local);
}

// leaveRoutine in the outermost activation, or with none: reading stands at the end of
// the file.
void Interpreter::leaveOutermost() {
  if (currentFrame_ != nullptr) endActivation();
  cursor_.code = TokenCode::EndOfFile;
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
  ResultSlots& slots = currentFrame_->result;
  readAndStore(type, slots.slotOf(type), {message::charValueExpected});
  noteResult(slots, type);
}

}  // namespace tarnwell
