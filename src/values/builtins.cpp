#include "values/builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/interpreter.h"
#include "values/native_call.h"
#include "values/real.h"

namespace tarnwell {

namespace {

// --- Reading arguments and handing back results --------------------------------------

// Argument `index` (0-based) of the call in progress, as the storage of its type.
template <class Storage>
Storage& argument(Interpreter& interpreter, int index) {
  return interpreter.callArea().currentBlock->argument<Storage>(index);
}

double realArgument(Interpreter& interpreter, int index) {
  return argument<Real>(interpreter, index).toDouble();
}

ResultSlots& results(Interpreter& interpreter) { return interpreter.callArea().results; }

void succeed(Interpreter& interpreter) { interpreter.callArea().callSucceeded = true; }

// The argument lies outside the function's domain: the result slot stays as it was and
// the engine reports "Function Execution Failed".
void fail(Interpreter& interpreter) { interpreter.callArea().callSucceeded = false; }

// A REAL result, rounded to the REAL format; beyond its range RealError reaches the
// engine, which reports it.
void giveReal(Interpreter& interpreter, double value) {
  results(interpreter).real = Real::fromDouble(value);
  succeed(interpreter);
}

// The low 16 bits of a LONGINT argument as an unsigned number: the range of random and
// the block size of getmem and freemem.
std::uint32_t low16Bits(Interpreter& interpreter, int index) {
  return static_cast<std::uint32_t>(argument<std::int32_t>(interpreter, index)) & 0xFFFFu;
}

// --- Mathematics -------------------------------------------------------------------

void piHandler(Interpreter& interpreter) {
  results(interpreter).real = realPi();
  succeed(interpreter);
}

void expHandler(Interpreter& interpreter) { giveReal(interpreter, std::exp(realArgument(interpreter, 0))); }

void sinHandler(Interpreter& interpreter) { giveReal(interpreter, std::sin(realArgument(interpreter, 0))); }

void cosHandler(Interpreter& interpreter) { giveReal(interpreter, std::cos(realArgument(interpreter, 0))); }

void arctanHandler(Interpreter& interpreter) { giveReal(interpreter, std::atan(realArgument(interpreter, 0))); }

// The logarithms are defined for positive numbers only.
template <double (*logarithm)(double)>
void logarithmHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (x <= 0.0) return fail(interpreter);
  giveReal(interpreter, logarithm(x));
}

double naturalLogarithm(double x) { return std::log(x); }
double decimalLogarithm(double x) { return std::log10(x); }
double binaryLogarithm(double x) { return std::log2(x); }

void absHandler(Interpreter& interpreter) {
  const Real x = argument<Real>(interpreter, 0);
  results(interpreter).real = x < Real{} ? -x : x;
  succeed(interpreter);
}

void sqrHandler(Interpreter& interpreter) {
  const Real x = argument<Real>(interpreter, 0);
  results(interpreter).real = x * x;
  succeed(interpreter);
}

// A negative number has no square root among the REALs.
void sqrtHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (x < 0.0) return fail(interpreter);
  giveReal(interpreter, std::sqrt(x));
}

void tanHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (std::cos(x) == 0.0) return fail(interpreter);
  giveReal(interpreter, std::sin(x) / std::cos(x));
}

void cotanHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (std::sin(x) == 0.0) return fail(interpreter);
  giveReal(interpreter, std::cos(x) / std::sin(x));
}

void arcsinHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (std::fabs(x) >= 1.0) return fail(interpreter);
  giveReal(interpreter, std::atan(x / std::sqrt(1.0 - x * x)));
}

// The arc cosine by the arc tangent of sqrt(1 - x^2) / x, which gives negative values
// for negative x (arccos(-0.5) is -1.0471975512); below -1 the square root has no value.
void arccosHandler(Interpreter& interpreter) {
  const double x = realArgument(interpreter, 0);
  if (x >= 1.0 || x == 0.0 || x < -1.0) return fail(interpreter);
  giveReal(interpreter, std::atan(std::sqrt(1.0 - x * x) / x));
}

// --- Conversions -------------------------------------------------------------------

void chrHandler(Interpreter& interpreter) {
  results(interpreter).character = argument<std::uint8_t>(interpreter, 0);
  succeed(interpreter);
}

void ordHandler(Interpreter& interpreter) {
  results(interpreter).byte = argument<std::uint8_t>(interpreter, 0);
  succeed(interpreter);
}

// Truncation toward zero, for trunc and for round alike. A whole number outside the
// LONGINT range has no result.
void truncHandler(Interpreter& interpreter) {
  const double whole = std::trunc(realArgument(interpreter, 0));
  if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) {
    return fail(interpreter);
  }
  results(interpreter).longint = static_cast<std::int32_t>(whole);
  succeed(interpreter);
}

// val(s, x): the result is 0 when s converts, else the position where it stops fitting.
void valHandler(Interpreter& interpreter) {
  const int position = convertNumber(argument<StringValue>(interpreter, 0).view(), argument<Real>(interpreter, 1));
  results(interpreter).integer = static_cast<std::int16_t>(position);
  succeed(interpreter);
}

void strHandler(Interpreter& interpreter) {
  argument<StringValue>(interpreter, 1).assign(formatStandard(argument<Real>(interpreter, 0)));
  succeed(interpreter);
}

// --- Strings -----------------------------------------------------------------------

// copy(s, index, count): an index below 1 counts as 1; beyond the end the copy is empty.
void copyHandler(Interpreter& interpreter) {
  const std::string_view text = argument<StringValue>(interpreter, 0).view();
  const std::size_t index = std::max<std::size_t>(argument<std::uint8_t>(interpreter, 1), 1);
  const std::size_t count = argument<std::uint8_t>(interpreter, 2);
  results(interpreter).string.assign(index > text.size() ? std::string_view{} : text.substr(index - 1, count));
  succeed(interpreter);
}

void lengthHandler(Interpreter& interpreter) {
  results(interpreter).byte = argument<StringValue>(interpreter, 0).length;
  succeed(interpreter);
}

// insert(source, target, index): an index below 1 counts as 1, one beyond the end
// appends; the result keeps its first 255 characters.
void insertHandler(Interpreter& interpreter) {
  StringValue& target = argument<StringValue>(interpreter, 1);
  std::string text(target.view());
  const int index = std::clamp<int>(argument<std::int16_t>(interpreter, 2), 1, static_cast<int>(text.size()) + 1);
  text.insert(static_cast<std::size_t>(index) - 1, argument<StringValue>(interpreter, 0).view());
  target.assign(text);
  succeed(interpreter);
}

// delete(target, index, count): nothing changes for a count or index below 1 or an index
// beyond the end; a count reaching past the end removes the rest.
void deleteHandler(Interpreter& interpreter) {
  StringValue& target = argument<StringValue>(interpreter, 0);
  const int index = argument<std::int16_t>(interpreter, 1);
  const int count = std::min<int>(argument<std::int16_t>(interpreter, 2), 255);
  if (count > 0 && index > 0 && index <= target.length) {
    std::string text(target.view());
    text.erase(static_cast<std::size_t>(index) - 1, static_cast<std::size_t>(count));
    target.assign(text);
  }
  succeed(interpreter);
}

// pos(sub, s): 1-based; 0 when sub is empty or not found.
void posHandler(Interpreter& interpreter) {
  const std::string_view sub = argument<StringValue>(interpreter, 0).view();
  const std::size_t found = argument<StringValue>(interpreter, 1).view().find(sub);
  results(interpreter).byte = sub.empty() || found == std::string_view::npos ? 0 : static_cast<std::uint8_t>(found + 1);
  succeed(interpreter);
}

// --- The generator and heap blocks ----------------------------------------------------

// random(n): a linear congruential step of the program's one seed, scaled to 0 .. r - 1
// for r the low 16 bits of n.
void randomHandler(Interpreter& interpreter) {
  const std::uint64_t range = low16Bits(interpreter, 0);
  std::uint32_t& seed = interpreter.program().randomSeed;
  seed = seed * 134775813u + 1u;
  results(interpreter).longint = static_cast<std::int32_t>((seed * range) >> 32);
  succeed(interpreter);
}

// getmem(size): a new cleared block of size modulo 65536 bytes, noted in the program's
// registry so that freemem can tell its own blocks from any other number.
void getmemHandler(Interpreter& interpreter) {
  HeapBlock block;
  block.size = low16Bits(interpreter, 0);
  try {
    block.bytes = std::make_unique<unsigned char[]>(block.size);
  } catch (const std::bad_alloc&) {
    return fail(interpreter);
  }
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block.bytes.get()));
  interpreter.program().heapBlocks.emplace(address, std::move(block));
  results(interpreter).pointer = address;
  succeed(interpreter);
}

// freemem(p, size): releases a block getmem gave with that size; any other address or
// size fails rather than releasing memory that is not such a block.
void freememHandler(Interpreter& interpreter) {
  auto& blocks = interpreter.program().heapBlocks;
  const auto found = blocks.find(argument<std::uint64_t>(interpreter, 0));
  if (found == blocks.end() || found->second.size != low16Bits(interpreter, 1)) return fail(interpreter);
  blocks.erase(found);
  succeed(interpreter);
}

// --- The table -------------------------------------------------------------------------

// One parameter of a built-in function; the default, NoValue, ends a parameter list.
struct Parameter {
  ValueType type = ValueType::NoValue;        // the parameter's type
  ByReference byReference = ByReference::No;  // whether the argument must be a variable
};

// One built-in function as it is registered.
struct BuiltinFunction {
  std::string_view name;                // the name; the registry turns it into capitals
  ValueType resultType;                 // NoValue for a procedure
  NativeHandler handler;                // the body
  std::array<Parameter, 3> parameters;  // in order, up to the first NoValue
};

constexpr Parameter realValue{ValueType::Real, ByReference::No};
constexpr Parameter realVariable{ValueType::Real, ByReference::Yes};
constexpr Parameter stringValue{ValueType::String, ByReference::No};
constexpr Parameter stringVariable{ValueType::String, ByReference::Yes};
constexpr Parameter longIntValue{ValueType::LongInt, ByReference::No};
constexpr Parameter integerValue{ValueType::Integer, ByReference::No};
constexpr Parameter byteValue{ValueType::Byte, ByReference::No};
constexpr Parameter charValue{ValueType::Char, ByReference::No};
constexpr Parameter pointerValue{ValueType::Pointer, ByReference::No};

// The library in the order the system registers it.
constexpr std::array<BuiltinFunction, 29> builtinFunctions{{
    {"PI", ValueType::Real, piHandler, {}},
    {"EXP", ValueType::Real, expHandler, {realValue}},
    {"SIN", ValueType::Real, sinHandler, {realValue}},
    {"random", ValueType::LongInt, randomHandler, {longIntValue}},
    {"cos", ValueType::Real, cosHandler, {realValue}},
    {"ln", ValueType::Real, logarithmHandler<naturalLogarithm>, {realValue}},
    {"log10", ValueType::Real, logarithmHandler<decimalLogarithm>, {realValue}},
    {"log2", ValueType::Real, logarithmHandler<binaryLogarithm>, {realValue}},
    {"abs", ValueType::Real, absHandler, {realValue}},
    {"arctan", ValueType::Real, arctanHandler, {realValue}},
    {"sqr", ValueType::Real, sqrHandler, {realValue}},
    {"sqrt", ValueType::Real, sqrtHandler, {realValue}},
    {"tan", ValueType::Real, tanHandler, {realValue}},
    {"cotan", ValueType::Real, cotanHandler, {realValue}},
    {"arcsin", ValueType::Real, arcsinHandler, {realValue}},
    {"arccos", ValueType::Real, arccosHandler, {realValue}},
    {"chr", ValueType::Char, chrHandler, {byteValue}},
    {"ord", ValueType::Byte, ordHandler, {charValue}},
    {"trunc", ValueType::LongInt, truncHandler, {realValue}},
    {"round", ValueType::LongInt, truncHandler, {realValue}},  // round truncates, as trunc does
    {"copy", ValueType::String, copyHandler, {stringValue, byteValue, byteValue}},
    {"length", ValueType::Byte, lengthHandler, {stringValue}},
    {"insert", ValueType::NoValue, insertHandler, {stringValue, stringVariable, integerValue}},
    {"delete", ValueType::NoValue, deleteHandler, {stringVariable, integerValue, integerValue}},
    {"pos", ValueType::Byte, posHandler, {stringValue, stringValue}},
    {"val", ValueType::Integer, valHandler, {stringValue, realVariable}},
    {"str", ValueType::NoValue, strHandler, {realValue, stringVariable}},
    {"getmem", ValueType::Pointer, getmemHandler, {longIntValue}},
    {"freemem", ValueType::NoValue, freememHandler, {pointerValue, longIntValue}},
}};

}  // namespace

void registerBuiltinFunctions(Interpreter& interpreter) {
  for (const BuiltinFunction& function : builtinFunctions) {
    interpreter.registerNative(function.name, function.resultType, function.handler);
    for (const Parameter& parameter : function.parameters) {
      if (parameter.type == ValueType::NoValue) break;
      interpreter.addNativeParameter(function.name, parameter.type, parameter.byReference);
    }
  }
}

}  // namespace tarnwell
