// The check of loops. Loops run flat, as in the engine: a loop's head and its end word
// are statements of the list around them, and the check keeps the loops begun in this
// routine in the order the run would. The path that the first test of a WHILE or FOR
// may take, passing over the body to behind its end word, is followed as the run's skip
// would follow it.

#include <algorithm>
#include <string>

#include "engine/check/check_context.h"
#include "engine/run/interpreter.h"
#include "engine/run/loop_stack.h"
#include "engine/messages.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

std::uint64_t keyOf(const ReadPlace& place) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(place.line)) << 16) | place.column;
}

bool comesBefore(const ReadPlace& a, const ReadPlace& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

// Whether code that does not run here can lead to code that does: behind the end word of
// a loop whose head ran, the loop's exit.
bool RoutineChecker::canBecomeLive() const {
  return flow_.loopsKnown && !flow_.loops.empty() && flow_.loops.top().someExitRuns;
}

void openLoop(SharedStack<OpenLoop>& loops, OpenLoop loop) {
  const bool exitRuns = loop.liveAtHead && (loop.kind == TokenCode::Repeat ? loop.continued : loop.canEndByTest);
  loop.someExitRuns = exitRuns || (!loops.empty() && loops.top().someExitRuns);
  loops.push(std::move(loop));
}

// A loop whose first test fails goes on behind its end word as the skip found it. When
// this path comes there with the loop still open, the loops of the two paths differ.
// Such a place lies behind a WEND or ENDFOR, and the heads of the loops open on a path
// come in the order of the file, the innermost last.
void RoutineChecker::noteLoopExitsReached() {
  const TokenCode last = reader_.lastCode();
  if (!flow_.loopsKnown || (last != TokenCode::WhileEnd && last != TokenCode::EndFor)) return;
  const auto [first, end] = loopExits_.equal_range(keyOf(reader_.place()));
  for (auto exit = first; exit != end; ++exit) {
    auto loop = flow_.loops.begin();
    while (loop != flow_.loops.end() && comesBefore(exit->second, loop->head)) ++loop;
    if (loop == flow_.loops.end() || loop->head != exit->second || loop->exitOfHead != reader_.place()) continue;
    flow_.loopsKnown = false;
    flow_.live = flow_.live || (loop->liveAtHead && loop->canEndByTest);
  }
}

// A loop head where this activation's own loops fill the loop stack already: every run
// that comes here ends with its report (the loops of callers only add to them), and
// nothing behind the head runs on this path.
void RoutineChecker::checkLoopRoom() {
  if (!flow_.loopsKnown || flow_.loops.size() < static_cast<std::size_t>(deepestLoopNesting)) return;
  report(reader_.failure(message::loopStackOverflow));
  flow_.live = false;
}

// WHILE (condition) statements WEND|ENDWHILE
void RoutineChecker::checkWhile() {
  checkLoopRoom();
  OpenLoop loop{TokenCode::While, reader_.place(), flow_.live, true, false, {}, flow_.declared};
  const std::optional<bool> condition = checkConditionOfStatement();
  loop.canEndByTest = condition != true;
  enterLoop(loop, condition != false, condition != true, TokenCode::WhileEnd, message::endWhileExpected);
}

// FOR variable := start TO|DOWNTO limit [STEP step] statements ENDFOR. A head that holds
// a problem or cannot be judged still opens its loop: its end word follows.
void RoutineChecker::checkFor() {
  checkLoopRoom();
  OpenLoop loop{TokenCode::For, reader_.place(), flow_.live, true, false, {}, flow_.declared};
  std::optional<bool> goesOn;
  try {
    goesOn = checkForHead(loop.oneTurn);
  } catch (const CheckFailure& problem) {
    recover(problem, loop.head);
  } catch (const CheckUnsure&) {
    resynchronize();
  }
  enterLoop(loop, goesOn != false, goesOn != true, TokenCode::EndFor, message::endForExpected);
}

// variable := start TO|DOWNTO limit [STEP step]: whether the first test lets the body
// run, when start, limit and step are known (on the start value as the control variable
// holds it), and in `oneTurn` whether the test after it ends the loop.
std::optional<bool> RoutineChecker::checkForHead(bool& oneTurn) {
  const WordMeaning control = meaningOfNext();
  if (control.kind != WordMeaning::Kind::Variable) fail(message::variableExpected);
  if (!isNumericType(control.type)) fail(message::typeMismatch);
  reader_.next();
  reader_.expect(TokenCode::Assign, ":=");
  const std::optional<Real> start = checkNumeric();
  reader_.next();
  std::optional<Real> step;
  switch (reader_.lastCode()) {
    case TokenCode::To: step = Real::fromInteger(1); break;
    case TokenCode::DownTo: step = Real::fromInteger(-1); break;
    default: fail(message::toOrDowntoExpected);
  }
  const std::optional<Real> limit = checkNumeric();
  if (reader_.peekCode() == TokenCode::Step) {
    reader_.next();
    step = checkNumeric();
  }
  if (!start || !limit || !step || !control.exact) return std::nullopt;
  const auto goesOn = [&](Real value) { return *step > Real{} ? value <= *limit : value >= *limit; };
  Variable::SmallValue held{};
  storeNumber(control.type, &held, *start);
  const Real value = readNumber(control.type, &held);
  try {
    storeNumber(control.type, &held, value + *step);
    oneTurn = goesOn(value) && !goesOn(readNumber(control.type, &held));
  } catch (const RealError&) {
    // The second value fails to be computed: left to the run.
  }
  return goesOn(value);
}

// The head of a WHILE or FOR has been read. When its first test may fail, the run passes
// over the body to behind its end word, which must be there; when the body may run, the
// loop is open.
void RoutineChecker::enterLoop(OpenLoop loop, bool bodyMayRun, bool firstTestMayFail, TokenCode endWord,
                               std::string_view whenNoEnd) {
  if (firstTestMayFail) {
    CheckReader skipping = reader_;
    if (skipOver(skipping, {endWord}, {loop.kind}, {endWord}) == endWord) {
      loop.exitOfHead = skipping.place();
      loopExits_.emplace(keyOf(skipping.place()), loop.head);
    } else {
      reportStructure(skipping.failure(std::string(whenNoEnd)));
    }
    if (!bodyMayRun) {
      if (loop.exitOfHead) reader_ = skipping;
      flow_.live = flow_.live && loop.exitOfHead.has_value();
      return;
    }
  }
  openLoop(flow_.loops, std::move(loop));
}

// REPEAT statements UNTIL (condition)
void RoutineChecker::checkRepeat() {
  checkLoopRoom();
  openLoop(flow_.loops, {TokenCode::Repeat, reader_.place(), flow_.live, true, false, {}, flow_.declared});
}

// UNTIL (condition): reached along the body or from a CONTINUE in it; the statements
// behind it run when the condition can be true.
void RoutineChecker::checkUntil() {
  if (!flow_.loopsKnown) {
    checkConditionOfStatement();
    return;
  }
  if (flow_.loops.empty() || flow_.loops.top().kind != TokenCode::Repeat) {
    reportStructure(reader_.failure(message::lastWasNotRepeat));
    flow_.loopsKnown = false;
    const bool live = flow_.live;
    flow_.live = false;
    checkConditionOfStatement();
    flow_.live = live;
    return;
  }
  const OpenLoop loop = flow_.loops.top();
  flow_.loops.pop();
  flow_.live = flow_.live || (loop.liveAtHead && loop.continued);
  const std::optional<bool> condition = checkConditionOfStatement();
  flow_.live = flow_.live && condition != false;
  flow_.declared = loop.declaredAtHead;
}

// CONTINUE: back to the test of the innermost loop; nothing behind it runs until that
// loop's end word.
void RoutineChecker::checkContinue() {
  if (!flow_.loopsKnown) {
    flow_.live = false;
  } else if (flow_.loops.empty()) {
    // The check goes on as if the CONTINUE were not there.
    reportStructure(reader_.failure(message::continueOutsideLoop));
  } else {
    if (flow_.live && flow_.loops.top().kind == TokenCode::Repeat) checkContinuedUntil();
    if (flow_.live && flow_.loops.top().oneTurn) checkContinuedOnce();
    if (flow_.live && !flow_.loops.top().continued) {
      OpenLoop loop = flow_.loops.top();
      flow_.loops.pop();
      loop.continued = true;
      openLoop(flow_.loops, std::move(loop));
    }
    flow_.live = false;
  }
}

// A CONTINUE of a REPEAT passes over the tokens up to its UNTIL, as a skip does, and
// reads the UNTIL's condition there: a skip that runs off the end of the file meets no
// "(" there.
void RoutineChecker::checkContinuedUntil() {
  CheckReader skipping = reader_;
  if (skipOver(skipping, {TokenCode::Until}, {TokenCode::Repeat}, {TokenCode::Until}) == TokenCode::Until) return;
  try {
    skipping.expect(TokenCode::LeftParen, "(");
  } catch (const CheckFailure& problem) {
    reportStructure(problem);
  }
}

// A CONTINUE of a FOR whose one turn is this: the test ends the loop before its end word
// has ever run, so the run passes over the tokens behind the CONTINUE to an ENDFOR.
void RoutineChecker::checkContinuedOnce() {
  CheckReader skipping = reader_;
  if (skipOver(skipping, {TokenCode::EndFor}, {TokenCode::For}, {TokenCode::EndFor}) != TokenCode::EndFor) {
    reportStructure(skipping.failure(message::endForExpected));
  }
}

// WEND|ENDWHILE and ENDFOR: the innermost loop must be of `kind`. Behind the end word
// the loop has ended: that runs when the loop's head ran and a test can end it.
void RoutineChecker::endLoop(TokenCode kind, std::string_view whenOtherKind) {
  if (!flow_.loopsKnown) return;
  if (flow_.loops.empty() || flow_.loops.top().kind != kind) {
    reportStructure(reader_.failure(std::string(whenOtherKind)));
    flow_.loopsKnown = false;
    return;
  }
  const OpenLoop loop = flow_.loops.top();
  flow_.loops.pop();
  if (loop.exitOfHead && *loop.exitOfHead != reader_.place()) flow_.loopsKnown = false;
  flow_.live = loop.liveAtHead && loop.canEndByTest;
  flow_.declared = loop.declaredAtHead;
}

}  // namespace tarnwell
