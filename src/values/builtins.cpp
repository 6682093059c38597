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

#include "values/native_call.h"
#include "values/real.h"

namespace tarnwell {

namespace {

// The low 16 bits of a LONGINT argument as an unsigned number: the range of random and
// the block size of getmem and freemem.
std::uint32_t low16Bits(const NativeCall& call, int index) {
  return static_cast<std::uint32_t>(call.argument<std::int32_t>(index)) & 0xFFFFu;
}

double realArgument(const NativeCall& call, int index) { return call.argument<Real>(index).toDouble(); }

// --- Mathematics -------------------------------------------------------------------

void piHandler(BuiltinState&, NativeCall& call) {
  call.results().real = realPi();
  call.succeed();
}

void expHandler(BuiltinState&, NativeCall& call) { call.giveReal(std::exp(realArgument(call, 0))); }

void sinHandler(BuiltinState&, NativeCall& call) { call.giveReal(std::sin(realArgument(call, 0))); }

void cosHandler(BuiltinState&, NativeCall& call) { call.giveReal(std::cos(realArgument(call, 0))); }

void arctanHandler(BuiltinState&, NativeCall& call) { call.giveReal(std::atan(realArgument(call, 0))); }

// The logarithms are defined for positive numbers only.
template <double (*logarithm)(double)>
void logarithmHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (x <= 0.0) return call.fail();
  call.giveReal(logarithm(x));
}

double naturalLogarithm(double x) { return std::log(x); }
double decimalLogarithm(double x) { return std::log10(x); }
double binaryLogarithm(double x) { return std::log2(x); }

void absHandler(BuiltinState&, NativeCall& call) {
  const Real x = call.argument<Real>(0);
  call.results().real = x < Real{} ? -x : x;
  call.succeed();
}

void sqrHandler(BuiltinState&, NativeCall& call) {
  const Real x = call.argument<Real>(0);
  call.results().real = x * x;
  call.succeed();
}

// A negative number has no square root among the REALs.
void sqrtHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (x < 0.0) return call.fail();
  call.giveReal(std::sqrt(x));
}

void tanHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (std::cos(x) == 0.0) return call.fail();
  call.giveReal(std::sin(x) / std::cos(x));
}

void cotanHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (std::sin(x) == 0.0) return call.fail();
  call.giveReal(std::cos(x) / std::sin(x));
}

void arcsinHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (std::fabs(x) >= 1.0) return call.fail();
  call.giveReal(std::atan(x / std::sqrt(1.0 - x * x)));
}

// The arc cosine by the arc tangent of sqrt(1 - x^2) / x, which gives negative values
// for negative x (arccos(-0.5) is -1.0471975512); below -1 the square root has no value.
void arccosHandler(BuiltinState&, NativeCall& call) {
  const double x = realArgument(call, 0);
  if (x >= 1.0 || x == 0.0 || x < -1.0) return call.fail();
  call.giveReal(std::atan(std::sqrt(1.0 - x * x) / x));
}

// --- Conversions -------------------------------------------------------------------

void chrHandler(BuiltinState&, NativeCall& call) {
  call.results().character = call.argument<std::uint8_t>(0);
  call.succeed();
}

void ordHandler(BuiltinState&, NativeCall& call) {
  call.results().byte = call.argument<std::uint8_t>(0);
  call.succeed();
}

// Truncation toward zero, for trunc and for round alike. A whole number outside the
// LONGINT range has no result.
void truncHandler(BuiltinState&, NativeCall& call) {
  const double whole = std::trunc(realArgument(call, 0));
  if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) {
    return call.fail();
  }
  call.results().longint = static_cast<std::int32_t>(whole);
  call.succeed();
}

// val(s, x): the result is 0 when s converts, else the position where it stops fitting.
void valHandler(BuiltinState&, NativeCall& call) {
  const int position = convertNumber(call.argument<StringValue>(0).view(), call.argument<Real>(1));
  call.results().integer = static_cast<std::int16_t>(position);
  call.succeed();
}

void strHandler(BuiltinState&, NativeCall& call) {
  call.argument<StringValue>(1).assign(formatStandard(call.argument<Real>(0)));
  call.succeed();
}

// --- Strings -----------------------------------------------------------------------

// copy(s, index, count): an index below 1 counts as 1; beyond the end the copy is empty.
void copyHandler(BuiltinState&, NativeCall& call) {
  const std::string_view text = call.argument<StringValue>(0).view();
  const std::size_t index = std::max<std::size_t>(call.argument<std::uint8_t>(1), 1);
  const std::size_t count = call.argument<std::uint8_t>(2);
  call.results().string.assign(index > text.size() ? std::string_view{} : text.substr(index - 1, count));
  call.succeed();
}

void lengthHandler(BuiltinState&, NativeCall& call) {
  call.results().byte = call.argument<StringValue>(0).length;
  call.succeed();
}

// insert(source, target, index): an index below 1 counts as 1, one beyond the end
// appends; the result keeps its first 255 characters.
void insertHandler(BuiltinState&, NativeCall& call) {
  StringValue& target = call.argument<StringValue>(1);
  std::string text(target.view());
  const int index = std::clamp<int>(call.argument<std::int16_t>(2), 1, static_cast<int>(text.size()) + 1);
  text.insert(static_cast<std::size_t>(index) - 1, call.argument<StringValue>(0).view());
  target.assign(text);
  call.succeed();
}

// delete(target, index, count): nothing changes for a count or index below 1 or an index
// beyond the end; a count reaching past the end removes the rest.
void deleteHandler(BuiltinState&, NativeCall& call) {
  StringValue& target = call.argument<StringValue>(0);
  const int index = call.argument<std::int16_t>(1);
  const int count = std::min<int>(call.argument<std::int16_t>(2), 255);
  if (count > 0 && index > 0 && index <= target.length) {
    std::string text(target.view());
    text.erase(static_cast<std::size_t>(index) - 1, static_cast<std::size_t>(count));
    target.assign(text);
  }
  call.succeed();
}

// pos(sub, s): 1-based; 0 when sub is empty or not found.
void posHandler(BuiltinState&, NativeCall& call) {
  const std::string_view sub = call.argument<StringValue>(0).view();
  const std::size_t found = call.argument<StringValue>(1).view().find(sub);
  call.results().byte = sub.empty() || found == std::string_view::npos ? 0 : static_cast<std::uint8_t>(found + 1);
  call.succeed();
}

// --- The generator and heap blocks ----------------------------------------------------

// random(n): a linear congruential step of the program's one seed, scaled to 0 .. r - 1
// for r the low 16 bits of n.
void randomHandler(BuiltinState& state, NativeCall& call) {
  const std::uint64_t range = low16Bits(call, 0);
  std::uint32_t& seed = state.randomSeed;
  seed = seed * 134775813u + 1u;
  call.results().longint = static_cast<std::int32_t>((seed * range) >> 32);
  call.succeed();
}

// getmem(size): a new cleared block of size modulo 65536 bytes, noted in the program's
// registry so that freemem can tell its own blocks from any other number.
void getmemHandler(BuiltinState& state, NativeCall& call) {
  HeapBlock block;
  block.size = low16Bits(call, 0);
  try {
    block.bytes = std::make_unique<unsigned char[]>(block.size);
  } catch (const std::bad_alloc&) {
    return call.fail();
  }
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block.bytes.get()));
  state.heapBlocks.emplace(address, std::move(block));
  call.results().pointer = address;
  call.succeed();
}

// freemem(p, size): releases a block getmem gave with that size; any other address or
// size fails rather than releasing memory that is not such a block.
void freememHandler(BuiltinState& state, NativeCall& call) {
  auto& blocks = state.heapBlocks;
  const auto found = blocks.find(call.argument<std::uint64_t>(0));
  if (found == blocks.end() || found->second.size != low16Bits(call, 1)) return call.fail();
  blocks.erase(found);
  call.succeed();
}

// --- The table -------------------------------------------------------------------------

using BuiltinFunction = NativeFunction<BuiltinState>;

constexpr NativeParameter realValue{ValueType::Real, ByReference::No};
constexpr NativeParameter realVariable{ValueType::Real, ByReference::Yes};
constexpr NativeParameter stringValue{ValueType::String, ByReference::No};
constexpr NativeParameter stringVariable{ValueType::String, ByReference::Yes};
constexpr NativeParameter longIntValue{ValueType::LongInt, ByReference::No};
constexpr NativeParameter integerValue{ValueType::Integer, ByReference::No};
constexpr NativeParameter byteValue{ValueType::Byte, ByReference::No};
constexpr NativeParameter charValue{ValueType::Char, ByReference::No};
constexpr NativeParameter pointerValue{ValueType::Pointer, ByReference::No};

// The library in the order the system registers it.
constexpr std::array<BuiltinFunction, 29> builtinFunctionList{{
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

std::span<const NativeFunction<BuiltinState>> builtinFunctions() { return builtinFunctionList; }

}  // namespace tarnwell
