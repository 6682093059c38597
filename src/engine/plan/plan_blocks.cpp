// Blocks: plans of statements that hold other statements, made when every statement
// inside runs straight, that is it neither changes what a word names nor leaves the
// statement list it is in: an assignment, a FUNCTION's result, a call, an input or output
// statement (plan_console.cpp), an IF block, a SWITCH block (plan_switch.cpp), a RETURN as
// the last statement of a branch, and a whole loop (plan_loops.cpp). A block then does what the statement lists of its statements
// would do, without going back to the list between them:
//   - an IF block: its head, then the statements of the branch the condition chooses;
//     the other branch is where a skip would pass over it, and the IF ends behind its
//     ENDIF as runIf leaves it;
//   - a SWITCH block: its selector, its labels in turn, the statements of the arm taken,
//     and the SWITCH ends behind its ENDSWITCH as runSwitch leaves it;
//   - a loop body (at the ENDFOR of a FOR loop): the end word's count and test, then
//     the statements of the body from the loop's start up to this ENDFOR again, until
//     the test ends the loop.
// A block holds while all the words of its statements name what they named when it was
// made; it is checked once, before it runs, as nothing inside can change that.

#include <algorithm>
#include <vector>

#include "engine/run/interpreter.h"
#include "engine/plan/plan_reader.h"
#include "engine/plan/plans.h"

namespace tarnwell {

// Reads the statements of a block for PlanBook::block.
class BlockMaker {
 public:
  BlockMaker(PlanBook& book, Interpreter& interpreter, Plan& block)
      : book_(book), interpreter_(interpreter), block_(block) {}

  // IF (condition) [THEN] [BEGIN] steps [ELSE steps] ENDIF
  void ifBlock(const Token& first, const Position& at) {
    // An IF nested in a branch is made by a call of its own: where the stack budget is
    // spent, the statement list takes over, which reports the overflow.
    if (interpreter_.stackExhausted()) throw CannotPlan{};
    Plan* head = book_.make(interpreter_, first, PlanKind::IfHead, at);
    if (head == nullptr) throw CannotPlan{};
    block_.head = head;
    take(*head);
    Position after;
    ReadToken end = steps(head->end, block_.steps, after);
    if (end.code != TokenCode::Else && end.code != TokenCode::EndIf) throw CannotPlan{};
    if (end.code == TokenCode::Else) {
      // The ELSE branch begins behind the word ELSE, where the skip of the false branch
      // leaves the reader.
      block_.hasElse = true;
      PlanReader elseWord(interpreter_, after);
      elseWord.read();
      end = steps(elseWord.position(), block_.otherSteps, after);
      if (end.code != TokenCode::EndIf) throw CannotPlan{};
    }
    finish(end, after);
  }

  // A routine's body from `body` on: steps up to its end word, up to a RETURN, or up to a
  // declaration line, behind which the rest of the body has plans of its own.
  void routineBody(const Position& body) {
    Position after;
    const ReadToken end = steps(body, block_.steps, after);
    const bool returns = !block_.steps.empty() && block_.steps.back()->kind == PlanKind::Return;
    if (!returns && end.code == TokenCode::LocalWord) {
      block_.declaration = book_.declaration(interpreter_, *end.token, after);
      if (block_.declaration == nullptr) throw CannotPlan{};
    } else if (!returns && end.code != TokenCode::RoutineEnd) {
      throw CannotPlan{};
    }
    if (!returns && block_.declaration == nullptr) finish(end, after);
    // The body always runs in a frame of its own routine, so its steps' frame checks
    // come to the same whenever its frame has this result type: they are made once,
    // here, and the body's plan keeps the type.
    const CallFrame* frame = interpreter_.currentFrame();
    const bool fits = std::all_of(block_.frameChecks.begin(), block_.frameChecks.end(),
                                  [&](const Plan* step) { return PlanBook::frameFits(*step, frame); });
    if (!fits) throw CannotPlan{};
    block_.frameChecks.clear();
    block_.checksFrame = false;
    block_.targetType = frame->resultType;
  }

  // A word of a whole body that names one of its routine's parameters names it at every
  // entry, a local of this level of the parameter's type: only the other words are checked.
  void leaveParametersUnchecked(Symbol& routine) {
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(routine);
    std::erase_if(block_.words, [&](const PlanWord& word) {
      return std::any_of(parameters.begin(), parameters.end(),
                         [&](const RoutineParameter& parameter) { return parameter.name == word.variable.name; });
    });
  }

  // The steps of the block from `at` on, for the body of a Loop plan.
  ReadToken bodySteps(const Position& at, Position& after) { return steps(at, block_.steps, after); }

  // ENDFOR with the body of its loop: the steps from the loop's start up to this ENDFOR.
  void forBody(const Token& endFor) {
    const ActiveLoop& loop = innermostLoop(TokenCode::For);
    block_.start = loop.start;
    loopBody(loop.start, endFor);
  }

  // WEND with the body of its loop: the steps from behind the loop's condition, where its
  // plan ends, up to this WEND.
  void whileBody(const Token& wend) {
    const ActiveLoop& loop = innermostLoop(TokenCode::While);
    block_.start = loop.start;
    const ReadToken first = PlanReader(interpreter_, loop.start).peek();
    const Plan* condition = first.token == nullptr ? nullptr : first.token->plan;
    while (condition != nullptr && (condition->kind != PlanKind::Condition || !book_.holds(interpreter_, *condition))) {
      condition = condition->next;
    }
    if (condition == nullptr) throw CannotPlan{};
    block_.bodyStart = condition->end;
    loopBody(condition->end, wend);
  }

 private:
  // The innermost loop, of `kind` and begun in this activation; else the block cannot
  // be made.
  const ActiveLoop& innermostLoop(TokenCode kind) {
    const ActiveLoop* loop = interpreter_.loops().find(interpreter_.loopCounter());
    const CallFrame* frame = interpreter_.currentFrame();
    const std::int16_t callers = frame == nullptr ? std::int16_t{0} : frame->loopCounterAtCall;
    if (loop == nullptr || loop->kind != kind || interpreter_.loopCounter() <= callers) throw CannotPlan{};
    return *loop;
  }

  // The steps of a loop's body from `at` up to its end word `end`.
  void loopBody(const Position& at, const Token& end) {
    Position after;
    const ReadToken last = steps(at, block_.steps, after);
    if (last.token != &end) throw CannotPlan{};
    finish(last, after);
  }

  // Whether a statement that begins with this token may be a step.
  static bool beginsStep(TokenCode code) {
    switch (code) {
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable:
      case TokenCode::RoutineName:
      case TokenCode::If:
      case TokenCode::Return:
      case TokenCode::Switch:
      case TokenCode::Write:
      case TokenCode::WriteLn:
      case TokenCode::Read:
      case TokenCode::ReadLn: return true;
      default: return false;
    }
  }

  // Reads statements from `at` on until a token that begins none that runs straight;
  // gives that token (EndOfFile at the end of the file) and `after`, the position before it.
  ReadToken steps(Position at, std::vector<Plan*>& steps, Position& after) {
    for (;;) {
      after = at;
      const ReadToken next = PlanReader(interpreter_, at).peek();
      if (next.token == nullptr || next.token->kind != TokenKind::Word) return next;
      if (next.code == TokenCode::For || next.code == TokenCode::While || next.code == TokenCode::Repeat) {
        at = loop(*next.token, at, steps);
        continue;
      }
      if (!beginsStep(next.code)) return next;
      Plan* step = book_.statementAt(interpreter_, *next.token, at, true);
      if (step == nullptr || step->kind == PlanKind::IfHead || step->kind == PlanKind::ForBody ||
          step->kind == PlanKind::WhileBody) {
        throw CannotPlan{};
      }
      steps.push_back(step);
      take(*step);
      at = step->end;
      // A RETURN leaves the list: it must be its branch's last statement.
      if (step->kind == PlanKind::Return) {
        after = at;
        return PlanReader(interpreter_, at).peek();
      }
    }
  }

  // A whole loop as a step; gives the position behind it. Where its head or end word
  // does not go on as planned, the loop leaves the plan, and the list it stands in (the
  // body's, an IF's branch or a SWITCH's arm) reads on from there.
  Position loop(const Token& head, const Position& at, std::vector<Plan*>& steps) {
    bool passing = false;
    Plan* loop = book_.loopAt(interpreter_, head, at, &passing);
    if (loop == nullptr) throw CannotPlan{passing};
    steps.push_back(loop);
    take(*loop);
    block_.beginsLoops = true;
    return loop->end;
  }

  // The words and frame checks of a step become the block's.
  void take(const Plan& step) {
    for (const PlanWord& word : step.words) {
      const bool known = std::any_of(block_.words.begin(), block_.words.end(), [&](const PlanWord& kept) {
        return kept.variable.name == word.variable.name;
      });
      if (!known) block_.words.push_back(word);
    }
    if (step.checksFrame && step.kind <= PlanKind::Call) block_.frameChecks.push_back(&step);
    block_.frameChecks.insert(block_.frameChecks.end(), step.frameChecks.begin(), step.frameChecks.end());
  }

  // The block ends behind `last`, read from `before`.
  void finish(const ReadToken& last, const Position& before) {
    PlanReader reader(interpreter_, before);
    reader.read();
    block_.end = reader.position();
    block_.last = last.token;
    block_.lastCode = last.code;
    block_.checksFrame =
        block_.kind == PlanKind::ForBody || block_.kind == PlanKind::WhileBody || !block_.frameChecks.empty();
  }

  friend class PlanBook;       // which lends steps, take and finish to the SWITCH's maker

  PlanBook& book_;             // where the steps' plans are kept
  Interpreter& interpreter_;   // whose lines and names are read
  Plan& block_;                // the block being made
};

Plan* PlanBook::makeBody(Interpreter& interpreter, Plan*& plans, bool& refused, const Position& body,
                        Symbol* routine) {
  auto plan = std::make_unique<Plan>();
  plan->kind = PlanKind::RoutineBody;
  try {
    BlockMaker maker(*this, interpreter, *plan);
    maker.routineBody(body);
    if (routine != nullptr) maker.leaveParametersUnchecked(*routine);
  } catch (const CannotPlan& cannot) {
    if (!cannot.passing) refused = true;
    return nullptr;
  }
  plan->nextBody = plans;
  plans = plan.get();
  plans_.push_back(std::move(plan));
  return plans;
}

ReadToken PlanBook::blockSteps(Interpreter& interpreter, Plan& block, const Position& at, Position& after) {
  return BlockMaker(*this, interpreter, block).bodySteps(at, after);
}

ReadToken PlanBook::blockSteps(Interpreter& interpreter, Plan& block, const Position& at, std::vector<Plan*>& steps,
                               Position& after) {
  return BlockMaker(*this, interpreter, block).steps(at, steps, after);
}

void PlanBook::takeInto(Interpreter& interpreter, Plan& block, const Plan& part) {
  BlockMaker(*this, interpreter, block).take(part);
}

void PlanBook::finishBlock(Interpreter& interpreter, Plan& block, const ReadToken& last, const Position& before) {
  BlockMaker(*this, interpreter, block).finish(last, before);
}

Plan* PlanBook::block(Interpreter& interpreter, const Token& first, PlanKind kind, const Position& at) {
  if ((first.planRefusals & (1u << static_cast<unsigned>(kind))) != 0) return nullptr;
  auto plan = std::make_unique<Plan>();
  plan->kind = kind;
  try {
    BlockMaker maker(*this, interpreter, *plan);
    switch (kind) {
      case PlanKind::IfBlock: maker.ifBlock(first, at); break;
      case PlanKind::ForBody: maker.forBody(first); break;
      case PlanKind::SwitchBlock: makeSwitch(interpreter, *plan, at); break;
      case PlanKind::Output:
      case PlanKind::Input: makeTransfer(interpreter, *plan, at); break;
      default: maker.whileBody(first); break;
    }
    if (kind == PlanKind::ForBody || kind == PlanKind::WhileBody) layOutSteps(*plan);
  } catch (const CannotPlan& cannot) {
    if (!cannot.passing) first.planRefusals |= static_cast<std::uint32_t>(1u << static_cast<unsigned>(kind));
    return nullptr;
  }
  plan->next = first.plan;
  first.plan = plan.get();
  plans_.push_back(std::move(plan));
  return first.plan;
}

}  // namespace tarnwell
