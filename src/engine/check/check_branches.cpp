// The check of IF and SWITCH: each branch and arm read as a path of its own, and the
// paths met again behind the statement, with what holds on all of them.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/check/check_context.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

namespace {

// Whether two paths have the same loops open. Where the stacks come to share their
// entries the rest is the same: only what the paths changed is compared.
bool sameLoops(const CheckFlow& a, const CheckFlow& b) {
  if (!a.loopsKnown || !b.loopsKnown || a.loops.size() != b.loops.size()) return false;
  for (auto x = a.loops.begin(), y = b.loops.begin(); x != y; ++x, ++y) {
    if (x->kind != y->kind || x->head != y->head) return false;
  }
  return true;
}

// The entries of `a` above those it shares with `b`, and those of `b`, the tops first.
template <typename T>
void takeUnshared(const SharedStack<T>& a, const SharedStack<T>& b, std::vector<T>& onlyA, std::vector<T>& onlyB) {
  auto x = a.begin();
  auto y = b.begin();
  for (; x.size() > y.size(); ++x) onlyA.push_back(*x);
  for (; y.size() > x.size(); ++y) onlyB.push_back(*y);
  for (; x != y; ++x, ++y) {
    onlyA.push_back(*x);
    onlyB.push_back(*y);
  }
}

// What is certainly declared on both paths: what they share, and what both declared
// since. A path declares each name once, so what they share holds none of the others.
void keepDeclaredOnBoth(CheckFlow& flow, const CheckFlow& other) {
  std::vector<DeclaredName> onlyHere;
  std::vector<DeclaredName> onlyThere;
  takeUnshared(flow.declared, other.declared, onlyHere, onlyThere);
  if (onlyHere.empty()) return;
  for (std::size_t count = onlyHere.size(); count > 0; --count) flow.declared.pop();
  const std::set<DeclaredName> there(onlyThere.begin(), onlyThere.end());
  for (auto name = onlyHere.rbegin(); name != onlyHere.rend(); ++name) {
    if (there.contains(*name)) flow.declared.push(*name);
  }
}

// A CONTINUE on the path of `other` leads to the UNTIL of its loop on this path too.
void takeContinues(SharedStack<OpenLoop>& loops, const SharedStack<OpenLoop>& other) {
  std::vector<OpenLoop> here;
  std::vector<OpenLoop> there;
  takeUnshared(loops, other, here, there);
  const auto newlyContinued = [&](std::size_t index) { return there[index].continued && !here[index].continued; };
  std::size_t index = 0;
  while (index < here.size() && !newlyContinued(index)) ++index;
  if (index == here.size()) return;
  for (std::size_t count = here.size(); count > 0; --count) loops.pop();
  for (index = here.size(); index-- > 0;) {
    here[index].continued = here[index].continued || there[index].continued;
    openLoop(loops, std::move(here[index]));
  }
}

bool comesBefore(const ReadPlace& a, const ReadPlace& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

// IF (condition) [THEN] [BEGIN] statements [ELSE statements] ENDIF
void RoutineChecker::checkIf() {
  const std::optional<bool> condition = checkConditionOfStatement();
  if (reader_.peekCode() == TokenCode::Then) reader_.next();
  if (reader_.peekCode() == TokenCode::Begin) reader_.next();
  const CheckReader afterHead = reader_;
  const CheckFlow atHead = flow_;
  std::vector<PathEnd> ends;
  // A branch that runs to the end of the file, or an ELSE with no ENDIF behind it,
  // lacks its ENDIF; a branch that has left the routine needs none.
  const auto branchEnded = [&](ListEnd end) {
    if (flow_.live && end == ListEnd::EndOfFile) return reportStructure(reader_.failure(message::endIfExpected));
    if (flow_.live && reader_.lastCode() == TokenCode::Else &&
        skipOver(reader_, {TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf}) != TokenCode::EndIf) {
      return reportStructure(reader_.failure(message::endIfExpected));
    }
    ends.push_back({reader_, flow_});
  };
  if (condition != false) branchEnded(checkStatements({TokenCode::Else, TokenCode::EndIf}));
  if (condition != true) {
    reader_ = afterHead;
    flow_ = atHead;
    const TokenCode end = skipOver(reader_, {TokenCode::Else, TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf});
    if (end == TokenCode::Else) {
      branchEnded(checkStatements({TokenCode::EndIf}));
    } else {
      branchEnded(end == TokenCode::EndIf ? ListEnd::Stop : ListEnd::EndOfFile);
    }
  }
  mergePaths(ends);
}

// SWITCH selector [OF] {CASE label : statements ENDCASE} [ELSE statements ENDCASE] ENDSWITCH
void RoutineChecker::checkSwitch() {
  Selector selector = checkSelector();
  const CheckFlow atHead = flow_;
  std::vector<PathEnd> ends;
  try {
    checkArms(selector, atHead, ends);
  } catch (const CheckFailure& problem) {
    // The path that tries the arms ends here; the paths through the arms taken before it
    // go on behind the SWITCH, where the run goes on with them.
    if (ends.empty()) throw;
    report(problem);
  } catch (const CheckUnsure&) {
    if (ends.empty()) throw;
  }
  mergePaths(ends);
}

// The arms in turn: each whose label may equal the selector is taken on a path of its
// own, which ends in `ends`; the arms are tried on up to the one that must be taken, or
// the ENDSWITCH.
void RoutineChecker::checkArms(const Selector& selector, const CheckFlow& atHead, std::vector<PathEnd>& ends) {
  for (;;) {
    const TokenCode next = reader_.peekCode();
    if (next == TokenCode::EndSwitch || next == TokenCode::EndCase) {
      finishSwitch(ends);
      break;
    }
    if (next == TokenCode::Else) {
      reader_.next();
      checkArm(ends);
      break;
    }
    reader_.expect(TokenCode::Case, "CASE");
    const std::optional<bool> matches = checkLabel(selector);
    reader_.expect(TokenCode::Colon, ":");
    const CheckReader afterLabel = reader_;
    if (matches != false) checkArm(ends);
    if (matches == true) break;
    reader_ = afterLabel;
    flow_ = atHead;
    skipOver(reader_, {TokenCode::EndCase}, {TokenCode::Case}, {TokenCode::EndCase});
  }
}

// selector [OF]: numeric or a string. A selector that holds a problem or cannot be
// judged leaves the kind of the labels unknown; the arms follow it.
RoutineChecker::Selector RoutineChecker::checkSelector() {
  Selector selector;
  const ReadPlace start = reader_.place();
  try {
    if (startsNumeric()) {
      selector.kind = Selector::Kind::Numeric;
      selector.number = checkNumeric();
    } else if (startsString()) {
      selector.kind = Selector::Kind::String;
      selector.text = checkString().text;
    } else {
      fail(message::stringOrNumericExpressionExpected);
    }
    if (reader_.peekCode() == TokenCode::Of) reader_.next();
    return selector;
  } catch (const CheckFailure& problem) {
    report(problem);
    noteDamage(problem, start);
  } catch (const CheckUnsure&) {
  }
  resynchronize();
  return {};
}

// The label of an arm, read by the reader of the selector's kind; whether it equals the
// selector, when both are known. A label that holds a problem or cannot be judged is
// passed over up to its colon.
std::optional<bool> RoutineChecker::checkLabel(const Selector& selector) {
  const CheckReader start = reader_;
  try {
    if (selector.kind == Selector::Kind::Numeric) {
      const std::optional<Real> label = checkNumeric();
      if (label && selector.number) return *label == *selector.number;
      return std::nullopt;
    }
    if (selector.kind == Selector::Kind::String) {
      const std::optional<std::string> label = checkString().text;
      if (label && selector.text) return *label == *selector.text;
      return std::nullopt;
    }
  } catch (const CheckFailure& problem) {
    report(problem);
    noteDamage(problem, start.place());
    reader_ = start;
  } catch (const CheckUnsure&) {
    reader_ = start;
  }
  while (reader_.peekCode() != TokenCode::Colon) {
    if (reader_.peekCode() == TokenCode::EndOfFile || statementWords.contains(reader_.peekCode())) throw CheckUnsure{};
    reader_.next();
  }
  return std::nullopt;
}

// The arm taken: its statements, then the rest of the SWITCH passed over. An arm that
// has left the routine or gone back to its loop reads no further.
void RoutineChecker::checkArm(std::vector<PathEnd>& ends) {
  checkStatements({TokenCode::EndCase});
  if (!flow_.live) {
    ends.push_back({reader_, flow_});
    return;
  }
  finishSwitch(ends);
}

void RoutineChecker::finishSwitch(std::vector<PathEnd>& ends) {
  if (reader_.peekCode() == TokenCode::EndSwitch) {
    reader_.next();
    ends.push_back({reader_, flow_});
    return;
  }
  if (skipOver(reader_, {TokenCode::EndSwitch}, {TokenCode::Switch}, {TokenCode::EndSwitch}) == TokenCode::EndSwitch) {
    ends.push_back({reader_, flow_});
  } else {
    reportStructure(reader_.failure(message::endSwitchExpected));
  }
}

// The paths through an IF or SWITCH meet behind it. The check reads on from where the
// paths that run end (from the furthest end when none runs on), with what holds on all
// of them. A path on which a problem was reported goes on only as if it were mended:
// where others run on with fewer problems, they are the ones runs take.
void RoutineChecker::mergePaths(std::vector<PathEnd>& ends) {
  if (ends.empty()) {
    flow_.live = false;
    return;
  }
  std::vector<PathEnd*> live;
  for (PathEnd& end : ends) {
    if (end.flow.live) live.push_back(&end);
  }
  if (!live.empty()) {
    const std::size_t fewest = (*std::min_element(live.begin(), live.end(), [](const PathEnd* a, const PathEnd* b) {
                                 return a->flow.problems < b->flow.problems;
                               }))->flow.problems;
    std::erase_if(live, [fewest](const PathEnd* end) { return end->flow.problems > fewest; });
  }
  if (live.empty()) {
    const auto furthest = std::max_element(ends.begin(), ends.end(), [](const PathEnd& a, const PathEnd& b) {
      return comesBefore(a.reader.place(), b.reader.place());
    });
    live.push_back(&*furthest);
  }
  CheckFlow merged = live.front()->flow;
  reader_ = live.front()->reader;
  for (const PathEnd* end : live) {
    // Paths that go on at different places leave the structure in doubt.
    merged.damaged = merged.damaged || end->flow.damaged || end->reader.place() != reader_.place();
    if (!sameLoops(merged, end->flow)) merged.loopsKnown = false;
    keepDeclaredOnBoth(merged, end->flow);
  }
  // A CONTINUE on any path leads to the UNTIL of its loop.
  for (const PathEnd& end : ends) {
    if (sameLoops(merged, end.flow)) takeContinues(merged.loops, end.flow.loops);
  }
  flow_ = std::move(merged);
}
}  // namespace tarnwell
