// WHILE, FOR and REPEAT loops and CONTINUE. Loops run flat: the head and the end word are
// ordinary statements of the enclosing list. The head records the loop in LOOP, keyed
// by the loop counter; the end word finds that record and jumps back to the loop's
// start. A loop learns where it ends at the first run of its end word, so that every
// later exit is one jump; only an exit before that has to skip the body token by token.

#include <string_view>

#include "engine/interpreter.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// The control variable of a FOR loop as found in VAR.
struct ControlVariable {
  ValueType type{};          // one of the numeric types
  void* storage = nullptr;   // the variable's value
};

// Loops begun before the current routine activation belong to a caller: an end word or
// CONTINUE here must not jump into the caller's code.
std::int16_t loopsOfCallers(Interpreter& interpreter) {
  const CallFrame* frame = interpreter.currentFrame();
  return frame == nullptr ? std::int16_t{0} : frame->loopCounterAtCall;
}

// Makes the innermost loop of the current activation the current LOOP record; false
// when this activation has no loop running.
bool findInnermostLoop(Interpreter& interpreter) {
  const std::int16_t innermost = interpreter.loopCounter();
  return innermost > loopsOfCallers(interpreter) && interpreter.loops().findByKey(innermost);
}

// Makes the innermost loop the current LOOP record; reports `message` unless there is
// one and it is of the given kind.
void findInnermostLoopOfKind(Interpreter& interpreter, TokenCode kind, std::string_view message) {
  if (!findInnermostLoop(interpreter) ||
      interpreter.loops().current().loopKind != static_cast<std::int16_t>(kind)) {
    interpreter.reportError(message);
  }
}

// A new loop of `kind` whose iterations start at the current reading position; `loop`
// may bring the control variable of a FOR.
LoopRecord newLoop(Interpreter& interpreter, TokenCode kind, LoopRecord loop = {}) {
  interpreter.setLoopCounter(static_cast<std::int16_t>(interpreter.loopCounter() + 1));
  loop.loopKey = interpreter.loopCounter();
  loop.loopKind = static_cast<std::int16_t>(kind);
  loop.startLine = interpreter.lineNumber();
  loop.startColumn = interpreter.column();
  return loop;
}

void storeLoop(Interpreter& interpreter, const LoopRecord& loop) {
  interpreter.loops().current() = loop;
  interpreter.loops().insertRecord();
  interpreter.noteLoopHead(loop.loopKey);
}

// The loop an end word closes: the innermost one, which must be of `kind`. Its first
// end word teaches it where it ends: just behind that word.
LoopRecord loopOfEndWord(Interpreter& interpreter, TokenCode kind, std::string_view whenOtherKind) {
  findInnermostLoopOfKind(interpreter, kind, whenOtherKind);
  LoopRecord& loop = interpreter.loops().current();
  if (loop.exitLine == 0) {
    loop.exitLine = interpreter.lineNumber();
    loop.exitColumn = interpreter.column();
    interpreter.loops().insertRecord();
  }
  return loop;
}

// The loop has ended: its record goes and the loop around it is the innermost again.
void dropLoop(Interpreter& interpreter, std::int16_t key) {
  interpreter.loops().removeByKey(key);
  interpreter.setLoopCounter(static_cast<std::int16_t>(key - 1));
}

// Goes on behind the loop's end word and drops the loop. Before its end word has ever
// run, the body is passed over, nested loops of the same kind counted.
void leaveLoop(Interpreter& interpreter, const LoopRecord& loop, TokenCode endWord,
               std::string_view whenNoEnd) {
  if (loop.exitLine != 0) {
    interpreter.jumpTo(loop.exitLine, loop.exitColumn);
  } else {
    const auto head = static_cast<TokenCode>(loop.loopKind);
    interpreter.skipTokens({endWord}, {head}, {endWord});
    if (interpreter.tokenCode() != endWord) interpreter.reportError(whenNoEnd);
  }
  dropLoop(interpreter, loop.loopKey);
}

// The WHILE test: a true condition lets the body follow, a false one leaves the loop.
void testWhile(Interpreter& interpreter, const LoopRecord& loop) {
  if (interpreter.readCondition()) return;
  leaveLoop(interpreter, loop, TokenCode::WhileEnd, "EndWhile (WEND) Expected");
}

ControlVariable findControlVariable(Interpreter& interpreter, const LoopRecord& loop) {
  VariableTable& variables = interpreter.variables();
  // A declaration can neither remove nor retype the variable while its loop runs;
  // this only guards against reading storage that is not a number.
  if (!variables.findVariable(loop.controlLevel, loop.controlName.view()) ||
      !isNumericType(toValueType(variables.current().valueType))) {
    interpreter.reportError("Type Mismatch");
  }
  return {toValueType(variables.current().valueType), variables.current().storage};
}

// The FOR test on the control variable's value: the sign of the step alone decides
// the direction.
void testForValue(Interpreter& interpreter, const LoopRecord& loop, Real value) {
  const Real limit = Real::fromImage(loop.limit);
  const bool goesOn = Real::fromImage(loop.step) > Real{} ? value <= limit : value >= limit;
  if (goesOn) return;
  leaveLoop(interpreter, loop, TokenCode::EndFor, "EndFor Expected");
}

void testFor(Interpreter& interpreter, const LoopRecord& loop) {
  const ControlVariable control = findControlVariable(interpreter, loop);
  testForValue(interpreter, loop, readNumber(control.type, control.storage));
}

// Counts the control variable on by the step (integer types keep the truncation) and
// gives the value it holds now.
Real advanceControl(Interpreter& interpreter, const LoopRecord& loop) {
  const ControlVariable control = findControlVariable(interpreter, loop);
  Real value;
  try {
    value = readNumber(control.type, control.storage) + Real::fromImage(loop.step);
  } catch (const RealError& error) {
    interpreter.reportError(error.what());
  }
  storeNumber(control.type, control.storage, value);
  return readNumber(control.type, control.storage);
}

// The next iteration of a FOR loop, from ENDFOR or CONTINUE.
void iterateFor(Interpreter& interpreter, const LoopRecord& loop) {
  const Real value = advanceControl(interpreter, loop);
  interpreter.jumpTo(loop.startLine, loop.startColumn);
  testForValue(interpreter, loop, value);
}

// Reads the control variable's token after FOR and fills in its name and level.
void readControlVariable(Interpreter& interpreter, LoopRecord& loop) {
  const TokenCode next = interpreter.peekToken();
  if (next != TokenCode::LocalVariable && next != TokenCode::GlobalVariable) {
    interpreter.reportError("Variable Expected");
  }
  if (!isNumericType(toValueType(interpreter.variables().current().valueType))) {
    interpreter.reportError("Type Mismatch");
  }
  interpreter.nextToken();
  loop.controlName.assign(interpreter.tokenText());
  loop.controlLevel = next == TokenCode::LocalVariable ? interpreter.scopeLevel() : std::int16_t{-1};
}

// TO gives the step +1, DOWNTO -1; a STEP clause replaces it with its own value.
Real readDirectionAndLimit(Interpreter& interpreter, LoopRecord& loop) {
  Real step;
  switch (interpreter.nextToken()) {
    case TokenCode::To: step = Real::fromInteger(1); break;
    case TokenCode::DownTo: step = Real::fromInteger(-1); break;
    default: interpreter.reportError("To/Downto Expected");
  }
  loop.limit = interpreter.evalNumeric().toImage();
  if (interpreter.peekToken() == TokenCode::Step) {
    interpreter.nextToken();
    step = interpreter.evalNumeric();
  }
  return step;
}

}  // namespace

// WHILE (condition) statements WEND|ENDWHILE
void Interpreter::runWhile() {
  const LoopRecord loop = newLoop(*this, TokenCode::While);
  storeLoop(*this, loop);
  testWhile(*this, loop);
}

// WEND|ENDWHILE: back to the condition of the innermost WHILE.
void Interpreter::runWhileEnd() {
  const LoopRecord loop =
      loopOfEndWord(*this, TokenCode::While, "Unbalanced loop/call - Last was not While!");
  jumpTo(loop.startLine, loop.startColumn);
  testWhile(*this, loop);
}

// FOR variable := start TO|DOWNTO limit [STEP step] statements ENDFOR
void Interpreter::runFor() {
  LoopRecord control{};
  readControlVariable(*this, control);
  expectToken(TokenCode::Assign, ":=");
  LoopRecord loop = newLoop(*this, TokenCode::For, control);
  const Real start = evalNumeric();
  const ControlVariable variable = findControlVariable(*this, loop);
  storeNumber(variable.type, variable.storage, start);
  loop.step = readDirectionAndLimit(*this, loop).toImage();
  loop.startLine = lineNumber();
  loop.startColumn = column();
  storeLoop(*this, loop);
  testFor(*this, loop);
}

// ENDFOR: counts the innermost FOR on and tests it again.
void Interpreter::runEndFor() {
  const LoopRecord loop =
      loopOfEndWord(*this, TokenCode::For, "Unbalanced loop/call - Last was not For!");
  iterateFor(*this, loop);
}

// REPEAT statements UNTIL (condition)
void Interpreter::runRepeat() { storeLoop(*this, newLoop(*this, TokenCode::Repeat)); }

// UNTIL (condition): a true condition ends the innermost REPEAT.
void Interpreter::runUntil() {
  findInnermostLoopOfKind(*this, TokenCode::Repeat, "Unbalanced loop/call - Last was not Repeat!");
  const LoopRecord loop = loops().current();
  if (readCondition()) {
    dropLoop(*this, loop.loopKey);
  } else {
    jumpTo(loop.startLine, loop.startColumn);
  }
}

// CONTINUE: the next iteration of the innermost loop.
void Interpreter::runContinue() {
  if (!findInnermostLoop(*this)) reportError("Continue does not recognize loop type");
  const LoopRecord loop = loops().current();
  switch (static_cast<TokenCode>(loop.loopKind)) {
    case TokenCode::While:
      jumpTo(loop.startLine, loop.startColumn);
      testWhile(*this, loop);
      break;
    case TokenCode::For: iterateFor(*this, loop); break;
    case TokenCode::Repeat:
      skipTokens({TokenCode::Until}, {TokenCode::Repeat}, {TokenCode::Until});
      runUntil();
      break;
    default: reportError("Continue does not recognize loop type");
  }
  // CONTINUE inside an IF branch or a SWITCH arm of the body: those lists end here,
  // and the loop reads on in its own list (they would otherwise pile up, one for
  // every iteration).
  resumeListOfLoop(loop.loopKey);
}

}  // namespace tarnwell
