// WHILE, FOR and REPEAT loops and CONTINUE. Loops run flat: the head and the end word are
// ordinary statements of the enclosing list. The head records the loop in the loop
// stack, keyed by the loop counter; the end word finds that entry and jumps back to the
// loop's start. A loop learns where it ends at the first run of its end word, so that
// every later exit is one jump; only an exit before that has to skip the body token by
// token.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/plan/whole_numbers.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// Loops begun before the current routine activation belong to a caller: an end word or
// CONTINUE here must not jump into the caller's code.
std::int16_t loopsOfCallers(Interpreter& interpreter) {
  const CallFrame* frame = interpreter.currentFrame();
  return frame == nullptr ? std::int16_t{0} : frame->loopCounterAtCall;
}

// The innermost loop of the current activation; null when it has no loop running.
ActiveLoop* findInnermostLoop(Interpreter& interpreter) {
  const std::int16_t innermost = interpreter.loopCounter();
  return innermost > loopsOfCallers(interpreter) ? interpreter.loops().find(innermost) : nullptr;
}

// The innermost loop; reports `message` unless there is one and it is of the given kind.
ActiveLoop& findInnermostLoopOfKind(Interpreter& interpreter, TokenCode kind, std::string_view message) {
  ActiveLoop* loop = findInnermostLoop(interpreter);
  if (loop == nullptr || loop->kind != kind) interpreter.reportError(message);
  return *loop;
}

// A loop of `kind` whose iterations start at `start`.
ActiveLoop loopOfKind(TokenCode kind, const Position& start) {
  ActiveLoop loop;
  loop.kind = kind;
  loop.start = start;
  return loop;
}

// A loop head is reported at its word when the loop stack is full.
void checkLoopRoom(Interpreter& interpreter) {
  if (interpreter.loopCounter() >= deepestLoopNesting) interpreter.reportError(message::loopStackOverflow);
}

// The key of a loop that begins now: the loop counter, counted on.
std::int16_t newLoopKey(Interpreter& interpreter) {
  interpreter.setLoopCounter(static_cast<std::int16_t>(interpreter.loopCounter() + 1));
  return interpreter.loopCounter();
}

ActiveLoop& storeLoop(Interpreter& interpreter, std::int16_t key, ActiveLoop loop) {
  ActiveLoop& stored = interpreter.loops().insert(key, loop);
  interpreter.noteLoopHead(stored);
  return stored;
}

// The loop an end word closes: the innermost one, which must be of `kind`. Its first
// end word teaches it where it ends: just behind that word.
ActiveLoop& loopOfEndWord(Interpreter& interpreter, TokenCode kind, std::string_view whenOtherKind) {
  ActiveLoop& loop = findInnermostLoopOfKind(interpreter, kind, whenOtherKind);
  if (loop.exit.line == 0) loop.exit = interpreter.position();
  return loop;
}

// The loop has ended: its entry goes and the loop around it is the innermost again.
void dropLoop(Interpreter& interpreter, std::int16_t key) {
  interpreter.loops().remove(key);
  interpreter.setLoopCounter(static_cast<std::int16_t>(key - 1));
}

// Goes on behind the loop's end word and drops the loop. Before its end word has ever
// run, the body is passed over, nested loops of the same kind counted. Loop entries are
// handled as copies taken before a condition or limit is read: what those read may add
// loops of their own.
void leaveLoop(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop, TokenCode endWord,
               std::string_view whenNoEnd) {
  if (loop.exit.line != 0) {
    interpreter.jumpTo(loop.exit);
  } else {
    interpreter.skipTokens({endWord}, {loop.kind}, {endWord});
    if (interpreter.tokenCode() != endWord) interpreter.reportError(whenNoEnd);
  }
  dropLoop(interpreter, key);
}

// The WHILE test: a true condition lets the body follow, a false one leaves the loop.
void testWhile(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop) {
  if (interpreter.readCondition()) return;
  leaveLoop(interpreter, key, loop, TokenCode::WhileEnd, message::endWhileExpected);
}

// The loop `key` at the end word of a loop run from its plan, when it is of `kind` and
// knows where it ends; else null. The plan's head began it in this activation and every
// turn has come back to this activation, so while the loop counter is its key it is the
// innermost loop of this activation, as the end word's own lookup would find.
ActiveLoop* plannedLoop(Interpreter& interpreter, std::int16_t key, TokenCode kind) {
  ActiveLoop* loop = interpreter.loopCounter() == key ? interpreter.loops().find(key) : nullptr;
  return loop != nullptr && loop->kind == kind && loop->exit.line != 0 ? loop : nullptr;
}

// The FOR loop's control variable: the one of its name and level, which stays the
// same while the loop is active.
Variable& findControlVariable(Interpreter& interpreter, const ActiveLoop& loop) {
  Variable* variable = loop.controlVariable;
  if (variable == nullptr) variable = SymbolTable::findVariable(*loop.control, loop.controlLevel);
  // This only guards against reading storage that is not a number.
  if (variable == nullptr || !isNumericType(variable->type)) interpreter.reportError(message::typeMismatch);
  return *variable;
}

// The FOR test on the control variable's value: the sign of the step alone decides
// the direction.
void testForValue(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop, Real value) {
  const bool goesOn = loop.step > Real{} ? value <= loop.limit : value >= loop.limit;
  if (goesOn) return;
  leaveLoop(interpreter, key, loop, TokenCode::EndFor, message::endForExpected);
}

void testFor(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop) {
  const Variable& control = findControlVariable(interpreter, loop);
  testForValue(interpreter, key, loop, readNumber(control.type, control.storage));
}

// Counts an integer control variable on by a whole step and tests it, as advanceControl
// and testForValue do, in whole numbers: the sum is exact in REAL as well, and is stored
// by the store rule (whole_numbers.h); false, with nothing done, for a REAL variable, a
// step that is not whole or a sum beyond the range of LONGINT (the general way then).
bool iterateWhole(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop) {
  Variable* control = loop.controlVariable;
  if (loop.wholeStep == 0 || control == nullptr || control->type == ValueType::Real) return false;
  const std::int64_t sum = readWhole(control->type, control->storage) + loop.wholeStep;
  if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) return false;
  storeWhole(control->type, control->storage, sum);
  const std::int64_t value = readWhole(control->type, control->storage);
  interpreter.jumpTo(loop.start);
  if (loop.wholeStep > 0 ? value <= loop.wholeLimit : value >= loop.wholeLimit) return true;
  leaveLoop(interpreter, key, loop, TokenCode::EndFor, message::endForExpected);
  return true;
}

// Counts the control variable on by the step (integer types keep the truncation) and
// gives the value it holds now.
Real advanceControl(Interpreter& interpreter, const ActiveLoop& loop) {
  Variable& control = findControlVariable(interpreter, loop);
  Real value;
  try {
    value = readNumber(control.type, control.storage) + loop.step;
  } catch (const RealError& error) {
    interpreter.reportError(error.what());
  }
  storeNumber(control.type, control.storage, value);
  return readNumber(control.type, control.storage);
}

// The next iteration of a FOR loop counted in REAL: a REAL control variable, a step that
// is not whole, or a sum beyond the range of LONGINT.
[[gnu::noinline]] void iterateReal(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop) {
  const Real value = advanceControl(interpreter, loop);
  interpreter.jumpTo(loop.start);
  testForValue(interpreter, key, loop, value);
}

// The next iteration of a FOR loop, from ENDFOR or CONTINUE. The whole numbers' way is
// all a counting loop's turn runs, so it keeps none of the REAL way's registers.
void iterateFor(Interpreter& interpreter, std::int16_t key, const ActiveLoop& loop) {
  if (!iterateWhole(interpreter, key, loop)) iterateReal(interpreter, key, loop);
}

// Reads the control variable's token after FOR and notes its name and level.
void readControlVariable(Interpreter& interpreter, ActiveLoop& loop) {
  const TokenCode next = interpreter.peekToken();
  if (next != TokenCode::LocalVariable && next != TokenCode::GlobalVariable) {
    interpreter.reportError(message::variableExpected);
  }
  if (!isNumericType(interpreter.currentVariable().type)) interpreter.reportError(message::typeMismatch);
  interpreter.nextToken();
  loop.control = interpreter.currentVariable().symbol;
  loop.controlLevel = next == TokenCode::LocalVariable ? interpreter.scopeLevel() : std::int16_t{-1};
}

// TO gives the step +1, DOWNTO -1; a STEP clause replaces it with its own value.
void readDirectionAndLimit(Interpreter& interpreter, ActiveLoop& loop) {
  switch (interpreter.nextToken()) {
    case TokenCode::To: loop.step = Real::fromInteger(1); break;
    case TokenCode::DownTo: loop.step = Real::fromInteger(-1); break;
    default: interpreter.reportError(message::toOrDowntoExpected);
  }
  loop.limit = interpreter.evalNumeric();
  if (interpreter.peekToken() == TokenCode::Step) {
    interpreter.nextToken();
    loop.step = interpreter.evalNumeric();
  }
  const double step = loop.step.toDouble();
  const bool whole = step == std::trunc(step) && std::abs(step) <= std::numeric_limits<std::int32_t>::max();
  loop.wholeStep = whole ? static_cast<std::int32_t>(step) : 0;
  // A whole value goes on while it is at most the limit rounded down (counting up) or at
  // least the limit rounded up (counting down); beyond the range of LONGINT, one past it
  // tells the same of every value of that range.
  constexpr double beyond = double{std::numeric_limits<std::int32_t>::max()} + 1;
  const double limit = loop.limit.toDouble();
  const double bound = std::clamp(step > 0 ? std::floor(limit) : std::ceil(limit), -beyond - 1, beyond);
  loop.wholeLimit = static_cast<std::int64_t>(bound);
}

}  // namespace

// WHILE (condition) statements WEND|ENDWHILE
void Interpreter::runWhile() {
  checkLoopRoom(*this);
  const std::int16_t key = newLoopKey(*this);
  const ActiveLoop loop = storeLoop(*this, key, loopOfKind(TokenCode::While, position()));
  testWhile(*this, key, loop);
}

// WEND|ENDWHILE: back to the condition of the innermost WHILE.
void Interpreter::runWhileEnd() {
  const ActiveLoop loop = loopOfEndWord(*this, TokenCode::While, message::lastWasNotWhile);
  const std::int16_t key = loopCounter_;
  jumpTo(loop.start);
  testWhile(*this, key, loop);
}

bool Interpreter::runWhileEndWith(std::int16_t key, Plan& condition) {
  ActiveLoop* loop = plannedLoop(*this, key, TokenCode::While);
  if (loop == nullptr) return false;
  // The condition calls no routine, so nothing it does changes the loop stack.
  jumpTo(loop->start);
  if (!PlanBook::runCondition(*this, condition)) leaveLoop(*this, key, *loop, TokenCode::WhileEnd, {});
  return true;
}

// FOR variable := start TO|DOWNTO limit [STEP step] statements ENDFOR
void Interpreter::runFor() {
  checkLoopRoom(*this);
  ActiveLoop loop = loopOfKind(TokenCode::For, position());
  readControlVariable(*this, loop);
  expectToken(TokenCode::Assign, ":=");
  const std::int16_t key = newLoopKey(*this);
  const Real start = evalNumeric();
  Variable& control = findControlVariable(*this, loop);
  loop.controlVariable = &control;
  storeNumber(control.type, control.storage, start);
  readDirectionAndLimit(*this, loop);
  loop.start = position();
  storeLoop(*this, key, loop);
  testFor(*this, key, loop);
}

// ENDFOR: counts the innermost FOR on and tests it again.
void Interpreter::runEndFor() {
  // Counting on and testing read no expression, so no loop begins meanwhile: the entry
  // stays where it is.
  const ActiveLoop& loop = loopOfEndWord(*this, TokenCode::For, message::lastWasNotFor);
  iterateFor(*this, loopCounter_, loop);
}

bool Interpreter::runEndForOf(std::int16_t key) {
  ActiveLoop* loop = plannedLoop(*this, key, TokenCode::For);
  if (loop == nullptr) return false;
  iterateFor(*this, key, *loop);
  return true;
}

// REPEAT statements UNTIL (condition)
void Interpreter::runRepeat() {
  checkLoopRoom(*this);
  const std::int16_t key = newLoopKey(*this);
  storeLoop(*this, key, loopOfKind(TokenCode::Repeat, position()));
}

// UNTIL (condition): a true condition ends the innermost REPEAT.
void Interpreter::runUntil() {
  const ActiveLoop& loop = findInnermostLoopOfKind(*this, TokenCode::Repeat, message::lastWasNotRepeat);
  const std::int16_t key = loopCounter_;
  const Position start = loop.start;
  if (readCondition()) {
    dropLoop(*this, key);
  } else {
    jumpTo(start);
  }
}

// CONTINUE: the next iteration of the innermost loop.
void Interpreter::runContinue() {
  const ActiveLoop* innermost = findInnermostLoop(*this);
  if (innermost == nullptr) reportError(message::continueOutsideLoop);
  const ActiveLoop loop = *innermost;
  const std::int16_t key = loopCounter_;
  switch (loop.kind) {
    case TokenCode::While:
      jumpTo(loop.start);
      testWhile(*this, key, loop);
      break;
    case TokenCode::For: iterateFor(*this, key, loop); break;
    case TokenCode::Repeat:
      skipTokens({TokenCode::Until}, {TokenCode::Repeat}, {TokenCode::Until});
      runUntil();
      break;
    default: reportError(message::continueOutsideLoop);
  }
  // CONTINUE inside an IF branch or a SWITCH arm of the body: those lists end here,
  // and the loop reads on in its own list (they would otherwise pile up, one for
  // every iteration).
  resumeListOfLoop(key);
}

}  // namespace tarnwell
