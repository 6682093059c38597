// The native function registry and the native branch of the call machinery.

#include <new>
#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/text/words.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// The argument block of one native call in progress: however the call ends, its PCHAR
// temporaries are released.
class ActiveArguments {
 public:
  explicit ActiveArguments(ArgumentBlock& block) : block_(block) {}
  ~ActiveArguments() {
    for (int index = 0; index < ArgumentBlock::capacity; ++index) {
      if ((pcharEntries_ >> index & 1U) != 0) std::destroy_at(&block_.values[index].pchar);
    }
  }
  ActiveArguments(const ActiveArguments&) = delete;
  ActiveArguments& operator=(const ActiveArguments&) = delete;

  // A new empty PCHAR temporary for argument `index`.
  std::string& makePChar(int index) {
    std::string* text = std::construct_at(&block_.values[index].pchar);
    pcharEntries_ |= 1U << index;
    return *text;
  }

 private:
  ArgumentBlock& block_;       // the call's block
  unsigned pcharEntries_ = 0;  // entries holding a constructed PCHAR temporary
};

// Never used as a count: being non-zero, it makes the call machinery require the
// parentheses around a system procedure's arguments, which it reads itself.
constexpr std::int16_t systemProcedureParameterCount = 2;

}  // namespace

void Interpreter::registerNative(std::string_view name, ValueType resultType, const NativeEntry& entry,
                                 RoutineKind kind, std::span<const NativeParameter> parameters) {
  const NativeEntry& kept = nativeEntries_.emplace_back(entry);
  const std::string upper = upperCase(name.substr(0, nameWidth));
  std::uint8_t count = 0;
  for (const NativeParameter& parameter : parameters) {
    // An argument block has room for ten arguments; more are not provided for.
    if (parameter.type == ValueType::NoValue || count == ArgumentBlock::capacity) break;
    ++count;
    ParameterRecord& record = parameters_.current();
    record = ParameterRecord{};
    record.routineName.assign(upper);
    record.index = count;
    record.parameterName.assign("A");
    record.valueType = toCode(parameter.type);
    record.byReference = static_cast<std::uint8_t>(parameter.byReference);
    parameters_.insertRecordLater();
  }
  RoutineRecord& routine = routines_.current();
  routine = RoutineRecord{};
  routine.name.assign(upper);
  routine.resultType = toCode(resultType);
  routine.kind = kind;
  // A system procedure reads its own arguments; a count above zero makes the call
  // machinery require the parentheses around them.
  routine.parameterCount = kind == RoutineKind::SystemProcedure ? systemProcedureParameterCount : count;
  routine.entry = &kept;
  routine.procedureNumber = static_cast<std::int16_t>(nativeEntries_.size());
  routines_.insertRecordLater();
}

// A by-reference argument: the variable that must come next, looked at before it is
// read, so that anything else is reported where it begins; once read, a variable of
// another type than the parameter's is refused behind it.
void* Interpreter::readReferenceArgument(ValueType type) {
  const TokenCode token = peekToken();
  if (token != TokenCode::LocalVariable && token != TokenCode::GlobalVariable) reportError(message::varaibleExpected);
  nextToken();
  const Variable& variable = currentVariable();
  if (variable.type != type) reportError(message::typeMismatch);
  return variable.storage;
}

// Reads the arguments into the call's block, calls the handler and reports a failure.
void Interpreter::callNative(Symbol& name, const RoutineRecord& routine) {
  if (argumentDepth_ == argumentBlocks_.size()) argumentBlocks_.push_back(std::make_unique<ArgumentBlock>());
  ArgumentBlock& block = *argumentBlocks_[argumentDepth_];
  ++argumentDepth_;
  struct DepthGuard {
    std::size_t& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{argumentDepth_};
  ActiveArguments active(block);
  const std::vector<RoutineParameter>& parameters = parametersOf(name);
  for (int index = 0; index < static_cast<int>(parameters.size()); ++index) {
    const ValueType type = parameters[static_cast<std::size_t>(index)].type;
    if (parameters[static_cast<std::size_t>(index)].byReference) {
      block.entries[index] = readReferenceArgument(type);
    } else {
      void* storage = type == ValueType::PChar ? &active.makePChar(index) : block.values[index].room();
      readAndStore(type, storage, {message::charValueExpected});
      block.entries[index] = storage;
    }
    if (peekToken() == TokenCode::Comma) nextToken();
  }
  NativeCall call(block.entries, callArea().results);
  // A result beyond the range of REAL is a script error also where no numeric
  // expression is being read, as when the function is called as a statement.
  try {
    routine.entry->call(call);
  } catch (const RealError& error) {
    reportError(error.what());
  }
  if (!call.succeeded()) reportError(message::functionExecutionFailed);
}

}  // namespace tarnwell
