// Whole loops as steps of a block (a routine's body, the body of another loop), and once
// made also as statements of a list: FOR, WHILE and REPEAT with their bodies, made when
// the body is statements that run straight. The head and the end word are run as the
// statement list runs them (runFor, runEndFor, ...), with the loop stack as always; the
// body runs from its steps between them (the turns in plan_runs.cpp, beside the other
// blocks). So nothing of the loop's rules is written twice: the plan only spares the
// statement list reading the body's statements and finding their plans.
//
// A loop leaves the plan, and the statement list reads on from where the lexer stands,
// when its head or end word did not leave the lexer where the plan's body begins or ends
// (an expression of the head read otherwise than when the plan was made), or a step of
// the body has left it. A loop's body is part of the statement list its head stands in,
// so that list, not a list of the loop's own, takes over.

#include <memory>
#include <utility>

#include "engine/run/interpreter.h"
#include "engine/plan/plan_reader.h"
#include "engine/plan/plans.h"

namespace tarnwell {

// Reads a loop for PlanBook::loopAt.
class LoopMaker {
 public:
  LoopMaker(PlanBook& book, Interpreter& interpreter, Plan& loop) : book_(book), interpreter_(interpreter), loop_(loop) {}

  void make(const Position& at) {
    // A loop nested in a body is made by a call of its own: where the stack budget is
    // spent, the statement list takes over, which reports the overflow.
    if (interpreter_.stackExhausted()) throw CannotPlan{};
    PlanReader reader(interpreter_, at);
    const ReadToken head = reader.read();
    loop_.firstCode = head.code;
    loop_.loop.head = head.token;
    loop_.loop.afterHead = reader.position();
    switch (head.code) {
      case TokenCode::For: forLoop(reader); break;
      case TokenCode::While: whileLoop(reader); break;
      default: repeatLoop(reader); break;
    }
    loop_.checksFrame = !loop_.frameChecks.empty();
  }

 private:
  // FOR variable := start TO|DOWNTO limit [STEP step] statements ENDFOR
  void forLoop(PlanReader& reader) {
    const ReadToken control = reader.read();
    if ((control.code != TokenCode::LocalVariable && control.code != TokenCode::GlobalVariable) ||
        !isNumericType(control.variable->type) || reader.read().code != TokenCode::Assign) {
      throw CannotPlan{};
    }
    Position at = expressionEnd(PlanKind::Number, reader.position());
    PlanReader direction(interpreter_, at);
    const TokenCode word = direction.read().code;
    if (word != TokenCode::To && word != TokenCode::DownTo) throw CannotPlan{};
    at = expressionEnd(PlanKind::Number, direction.position());
    PlanReader step(interpreter_, at);
    if (step.read().code == TokenCode::Step) at = expressionEnd(PlanKind::Number, step.position());
    body(at, TokenCode::EndFor);
    loop_.end = loop_.loop.afterEnd;
  }

  // WHILE (condition) statements WEND|ENDWHILE
  void whileLoop(const PlanReader& reader) {
    body(expressionEnd(PlanKind::Condition, reader.position()), TokenCode::WhileEnd);
    loop_.end = loop_.loop.afterEnd;
  }

  // REPEAT statements UNTIL (condition)
  void repeatLoop(const PlanReader& reader) {
    body(reader.position(), TokenCode::Until);
    const Plan& condition = expression(PlanKind::Condition, loop_.loop.afterEnd);
    loop_.end = condition.end;
    loop_.last = condition.last;
    loop_.lastCode = condition.lastCode;
  }

  // The body's steps from `at` up to the loop's end word `endCode`.
  void body(const Position& at, TokenCode endCode) {
    loop_.bodyStart = at;
    Position before;
    const ReadToken end = book_.blockSteps(interpreter_, loop_, at, before);
    if (end.code != endCode) throw CannotPlan{};
    PlanReader reader(interpreter_, before);
    reader.read();
    loop_.loop.end = end.token;
    loop_.loop.endCode = end.code;
    loop_.loop.afterEnd = reader.position();
    loop_.last = end.token;
    loop_.lastCode = end.code;
  }

  // Where the expression of `kind` that begins at `at` ends, as its plan reads it.
  Position expressionEnd(PlanKind kind, const Position& at) { return expression(kind, at).end; }

  // The plan of the expression of `kind` read from `at`, for the current meaning of its
  // words: it tells where the reader of the head will stand behind the expression.
  const Plan& expression(PlanKind kind, const Position& at) {
    const Token* first = PlanReader(interpreter_, at).peek().token;
    if (first == nullptr) throw CannotPlan{};
    for (const Plan* plan = first->plan; plan != nullptr; plan = plan->next) {
      if (plan->kind == kind && book_.holds(interpreter_, *plan)) return *plan;
    }
    int plans = 0;
    for (const Plan* plan = first->plan; plan != nullptr; plan = plan->next) ++plans;
    const Plan* made = book_.make(interpreter_, *first, kind, at);
    // Without a refusal kept at the token and with room for another plan there, a later
    // attempt may succeed (a routine it calls has its header read by then).
    const auto refusal = static_cast<std::uint32_t>(1u << static_cast<unsigned>(kind));
    if (made == nullptr) throw CannotPlan{(first->planRefusals & refusal) == 0 && plans < 4};
    return *made;
  }

  PlanBook& book_;            // where the body's plans are kept
  Interpreter& interpreter_;  // whose lines and names are read
  Plan& loop_;                // the loop's plan
};

namespace {

// Runs the loop's head, as the statement list does once it has read the head word.
void runHead(Interpreter& interpreter, const Plan& loop) {
  interpreter.passTo(loop.loop.afterHead, *loop.loop.head, loop.firstCode);
  switch (loop.firstCode) {
    case TokenCode::For: interpreter.runFor(); break;
    case TokenCode::While: interpreter.runWhile(); break;
    default: interpreter.runRepeat(); break;
  }
}

}  // namespace

Plan* PlanBook::loopAt(Interpreter& interpreter, const Token& first, const Position& at, bool* passing) {
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    if (plan->kind == PlanKind::Loop && holds(interpreter, *plan)) return plan;
  }
  int plans = 0;
  for (const Plan* plan = first.plan; plan != nullptr; plan = plan->next) ++plans;
  const auto refusal = static_cast<std::uint32_t>(1u << static_cast<unsigned>(PlanKind::Loop));
  if ((first.planRefusals & refusal) != 0 || plans >= 4) return nullptr;
  auto plan = std::make_unique<Plan>();
  plan->kind = PlanKind::Loop;
  try {
    LoopMaker(*this, interpreter, *plan).make(at);
    layOutSteps(*plan);
  } catch (const CannotPlan& cannot) {
    if (passing != nullptr) *passing = cannot.passing;
    if (!cannot.passing) first.planRefusals |= refusal;
    return nullptr;
  }
  plan->next = first.plan;
  first.plan = plan.get();
  plans_.push_back(std::move(plan));
  return first.plan;
}

bool PlanBook::runLoop(Interpreter& interpreter, const Plan& loop) {
  const std::int16_t outer = interpreter.loopCounter();
  runHead(interpreter, loop);
  // The loop has ended at once behind its end word, or goes on where its body begins.
  if (interpreter.loopCounter() == outer) return interpreter.standsAt(loop.end);
  if (interpreter.loopCounter() != outer + 1 || !interpreter.standsAt(loop.bodyStart)) return false;
  return runTurns(interpreter, loop);
}

}  // namespace tarnwell
