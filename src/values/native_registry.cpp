// The native function registry and the native branch of the call machinery.

#include <new>
#include <string>

#include "engine/interpreter.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// The argument block of one native call in progress: makes it the current block and,
// however the call ends, releases its PCHAR temporaries and restores the block of the
// call around it.
class ActiveArguments {
 public:
  ActiveArguments(NativeCallArea& area, ArgumentBlock& block)
      : area_(area), block_(block), outerBlock_(area.currentBlock) {
    area_.currentBlock = &block_;
  }
  ~ActiveArguments() {
    for (int index = 0; index < ArgumentBlock::capacity; ++index) {
      if ((pcharEntries_ >> index & 1U) != 0) std::destroy_at(&block_.values[index].pchar);
    }
    area_.currentBlock = outerBlock_;
  }
  ActiveArguments(const ActiveArguments&) = delete;
  ActiveArguments& operator=(const ActiveArguments&) = delete;

  std::string& makePChar(int index, std::string value) {
    std::string* text = std::construct_at(&block_.values[index].pchar, std::move(value));
    pcharEntries_ |= 1U << index;
    return *text;
  }

 private:
  NativeCallArea& area_;
  ArgumentBlock& block_;
  ArgumentBlock* outerBlock_;
  unsigned pcharEntries_ = 0;  // entries holding a constructed PCHAR temporary
};

}  // namespace

void Interpreter::registerNative(std::string_view name, ValueType resultType, NativeHandler handler) {
  RoutineRecord& routine = routines_.current();
  routine = RoutineRecord{};
  routine.name.assign(upperCase(name.substr(0, nameWidth)));
  routine.resultType = toCode(resultType);
  routine.kind = RoutineKind::Native;
  routine.parameterCount = 0;
  routine.entry = handler;
  routines_.insertRecord();
}

void Interpreter::addNativeParameter(std::string_view name, ValueType type, ByReference byReference) {
  const std::string upper = upperCase(name.substr(0, nameWidth));
  if (!routines_.findByName(upper)) return;
  RoutineRecord& routine = routines_.current();
  // An argument block has room for ten arguments; more are not provided for.
  if (routine.parameterCount >= ArgumentBlock::capacity) return;
  ++routine.parameterCount;
  const auto index = static_cast<std::uint8_t>(routine.parameterCount);
  routines_.insertRecord();
  ParameterRecord& parameter = parameters_.current();
  parameter = ParameterRecord{};
  parameter.routineName.assign(upper);
  parameter.index = index;
  parameter.parameterName.assign("A");
  parameter.valueType = toCode(type);
  parameter.byReference = static_cast<std::uint8_t>(byReference);
  parameters_.insertRecord();
}

// Reads the arguments into the call's block, calls the handler and reports a failure.
void Interpreter::callNative(const RoutineRecord& routine) {
  if (argumentDepth_ == argumentBlocks_.size()) argumentBlocks_.push_back(std::make_unique<ArgumentBlock>());
  ArgumentBlock& block = *argumentBlocks_[argumentDepth_];
  ++argumentDepth_;
  struct DepthGuard {
    std::size_t& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{argumentDepth_};
  ActiveArguments active(callArea(), block);
  for (int index = 0; index < routine.parameterCount; ++index) {
    if (!parameters_.findParameter(routine.name.view(), static_cast<std::uint8_t>(index + 1))) break;
    const ParameterRecord parameter = parameters_.current();
    if (parameter.byReference != 0) {
      block.entries[index] = readReferenceArgument(toValueType(parameter.valueType));
    } else if (toValueType(parameter.valueType) == ValueType::PChar) {
      block.entries[index] = &active.makePChar(index, evalString());
    } else {
      block.entries[index] = readValueArgument(toValueType(parameter.valueType), block.values[index]);
    }
    if (peekToken() == TokenCode::Comma) nextToken();
  }
  callArea().callSucceeded = false;
  // A result beyond the range of REAL is a script error also where no numeric
  // expression is being read, as when the function is called as a statement.
  try {
    routine.entry(*this);
  } catch (const RealError& error) {
    reportError(error.what());
  }
  if (!callArea().callSucceeded) reportError("Function Execution Failed");
}

// A by-reference argument: a variable of exactly the parameter's type, whose own
// storage the handler receives (a variable of another size would be written past).
void* Interpreter::readReferenceArgument(ValueType type) {
  const TokenCode token = nextToken();
  if (token != TokenCode::LocalVariable && token != TokenCode::GlobalVariable) reportError("Varaible Expected");
  const VariableRecord& variable = variables_->current();
  if (toValueType(variable.valueType) != type || variable.storage == nullptr) reportError("Type Mismatch");
  return variable.storage;
}

// A by-value argument converted to the parameter's type in the block's room for it.
void* Interpreter::readValueArgument(ValueType type, ArgumentValue& value) {
  switch (type) {
    case ValueType::String:
      value.string.assign(evalString());
      return &value.string;
    case ValueType::Char: {
      const std::string text = evalString();
      if (text.size() != 1) reportError("Char value expected");
      value.byte = static_cast<std::uint8_t>(text[0]);
      return &value.byte;
    }
    case ValueType::Boolean:
      value.byte = readCondition() ? 1 : 0;
      return &value.byte;
    case ValueType::Pointer:
      value.pointer = evalPointer();
      return &value.pointer;
    case ValueType::Real:
      value.real = evalNumeric();
      return &value.real;
    case ValueType::Integer: storeNumber(type, &value.integer, evalNumeric()); return &value.integer;
    case ValueType::Word: storeNumber(type, &value.word, evalNumeric()); return &value.word;
    case ValueType::Byte: storeNumber(type, &value.byte, evalNumeric()); return &value.byte;
    default: storeNumber(ValueType::LongInt, &value.longint, evalNumeric()); return &value.longint;
  }
}

}  // namespace tarnwell
