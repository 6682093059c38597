// Making plans: the plans of expressions (their nodes read by ExpressionMaker,
// expression_maker.h) and of statements, found again at the token where they begin
// while their words name what they named. Running plans is in plan_runs.cpp.

#include "engine/plan/plans.h"

#include <algorithm>

#include "engine/plan/expression_maker.h"

namespace tarnwell {

namespace {

// Plans are made for at most this many meanings of the words at one token.
constexpr int mostPlansAtOneToken = 4;

// Builds the plan of one expression or statement.
class PlanMaker : public ExpressionMaker {
 public:
  using ExpressionMaker::ExpressionMaker;

  void make() {
    switch (plan_.kind) {
      case PlanKind::Number: sum(); break;
      case PlanKind::Text: text(); break;
      case PlanKind::Condition: condition(); break;
      case PlanKind::Pointer: pointer(); break;
      case PlanKind::Assignment: assignment(); break;
      case PlanKind::IfHead: ifHead(); break;
      case PlanKind::Return: returnStatement(); break;
      case PlanKind::Result: resultStatement(); break;
      case PlanKind::Call: callStatement(); break;
      case PlanKind::Output:
      case PlanKind::Input:
      case PlanKind::IfBlock:
      case PlanKind::ForBody:
      case PlanKind::WhileBody:
      case PlanKind::RoutineBody:
      case PlanKind::Declaration:
      case PlanKind::Loop:
      case PlanKind::SwitchBlock: throw CannotPlan{};  // made by their own makers (plan_blocks.cpp, plan_console.cpp)
    }
    // The reader may look at the token behind; it must be one the lexer reads without a
    // report, or the reader would report it before the plan's last operation.
    reader_.peek();
    plan_.end = reader_.position();
  }


 private:
  // variable := value [;]
  void assignment() {
    const ReadToken target = read();
    if (!isVariable(target.code) || target.variable->type == ValueType::Text) throw CannotPlan{};
    plan_.firstCode = target.code;
    plan_.target = useOf(target);
    plan_.targetType = target.variable->type;
    expect(TokenCode::Assign);
    storedValue(plan_.targetType);
    if (peek().code == TokenCode::Semicolon) read();
  }

  // A value read by the reader of `type` (PCHAR as a string), as the store rule reads it.
  void storedValue(ValueType type) {
    plan_.valueKind = kindOfType(type);
    switch (plan_.valueKind) {
      case PlanKind::Number: sum(); break;
      case PlanKind::Text: text(); break;
      case PlanKind::Pointer: pointer(); break;
      default: condition(); break;
    }
    plan_.valueEnd = reader_.report();
  }

  // RETURN [value]: a value of the current FUNCTION's result type; a routine without
  // result reads none. The routine's end follows.
  void returnStatement() {
    plan_.firstCode = read().code;
    const CallFrame* frame = interpreter_.currentFrame();
    if (frame == nullptr) throw CannotPlan{};
    plan_.checksFrame = true;
    plan_.targetType = frame->resultType;
    plan_.hasValue = plan_.targetType != ValueType::NoValue && plan_.targetType != ValueType::Text;
    if (plan_.hasValue) storedValue(plan_.targetType);
  }

  // name := value, the FUNCTION's own name: its result.
  void resultStatement() {
    const ReadToken name = read();
    const CallFrame* frame = interpreter_.currentFrame();
    plan_.firstCode = name.code;
    plan_.checksFrame = true;
    plan_.resultOf = name.token->symbol;
    plan_.targetType = frame->resultType;
    expect(TokenCode::Assign);
    plan_.hasValue = plan_.targetType != ValueType::NoValue && plan_.targetType != ValueType::Text;
    if (plan_.hasValue) storedValue(plan_.targetType);
  }

  // routine [( arguments )]
  void callStatement() {
    const ReadToken name = read();
    // The routine running now, named as a statement, is left to the reader: it looks at
    // the token behind the name for a :=, and a word there that names a routine becomes
    // the routine it calls, read on from behind the name.
    const CallFrame* frame = interpreter_.currentFrame();
    if (frame != nullptr && frame->routine == name.routine) throw CannotPlan{};
    plan_.firstCode = name.code;
    plan_.checksFrame = true;
    plan_.resultOf = name.routine;
    // A name followed by := is a FUNCTION's own result elsewhere; leave that to the reader.
    if (peek().code == TokenCode::Assign) throw CannotPlan{};
    call(name);
  }

  // IF (condition) [THEN] [BEGIN]
  void ifHead() {
    plan_.firstCode = read().code;
    if (plan_.firstCode != TokenCode::If) throw CannotPlan{};
    condition();
    if (peek().code == TokenCode::Then) read();
    if (peek().code == TokenCode::Begin) read();
  }
};

// A statement that begins with a routine's name, read from `at` on: the FUNCTION's result
// when it is the current FUNCTION's own name followed by :=, else a call.
PlanKind routineStatementKind(Interpreter& interpreter, const Token& first, const Position& at) {
  const CallFrame* frame = interpreter.currentFrame();
  if (frame == nullptr || frame->routine != first.symbol) return PlanKind::Call;
  try {
    PlanReader reader(interpreter, at);
    reader.read();
    return reader.peek().code == TokenCode::Assign ? PlanKind::Result : PlanKind::Call;
  } catch (const CannotPlan&) {
    return PlanKind::Call;
  }
}

std::uint32_t refusalBit(PlanKind kind) { return static_cast<std::uint32_t>(1u << static_cast<unsigned>(kind)); }

}  // namespace

Plan* PlanBook::find(Interpreter& interpreter, PlanKind kind) {
  const Position at = interpreter.position();
  if (readingOnly_ || at.index >= at.run->count) return nullptr;
  const Token& first = at.run->tokens[at.index];
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    if (plan->kind == kind && holds(interpreter, *plan)) return plan;
  }
  return make(interpreter, first, kind, at);
}

// A block fits the current activation when each of its steps does; a loop body is that of
// the innermost loop of this activation.
bool PlanBook::blockFrameHolds(Interpreter& interpreter, const Plan& block) const {
  if (block.kind == PlanKind::ForBody || block.kind == PlanKind::WhileBody) {
    const TokenCode kind = block.kind == PlanKind::ForBody ? TokenCode::For : TokenCode::While;
    const ActiveLoop* loop = interpreter.loops().find(interpreter.loopCounter());
    if (loop == nullptr || loop->kind != kind || loop->start.run != block.start.run ||
        loop->start.index != block.start.index ||
        interpreter.loopCounter() <= (frame_ == nullptr ? 0 : frame_->loopCounterAtCall)) {
      return false;
    }
  }
  return std::all_of(block.frameChecks.begin(), block.frameChecks.end(),
                     [&](const Plan* step) { return frameFits(*step, frame_); });
}

Plan* PlanBook::makeStatement(Interpreter& interpreter, const Token& first) {
  return statementAt(interpreter, first, interpreter.position(), true);
}

Plan* PlanBook::statementAt(Interpreter& interpreter, const Token& first, const Position& at, bool blocks) {
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    if (plan->kind >= PlanKind::Assignment && holds(interpreter, *plan) && (blocks || plan->kind < PlanKind::IfBlock)) {
      return plan;
    }
  }
  if (!beginsPlannedStatement(first.symbol->reservedCode)) return nullptr;
  Variable* variable = nullptr;
  const TokenCode code = interpreter.wordCode(*first.symbol, variable);
  switch (code) {
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return make(interpreter, first, PlanKind::Assignment, at);
    case TokenCode::If: {
      if (Plan* ifBlock = blocks ? block(interpreter, first, PlanKind::IfBlock, at) : nullptr) return ifBlock;
      return make(interpreter, first, PlanKind::IfHead, at);
    }
    case TokenCode::EndFor: return blocks ? block(interpreter, first, PlanKind::ForBody, at) : nullptr;
    case TokenCode::WhileEnd: return blocks ? block(interpreter, first, PlanKind::WhileBody, at) : nullptr;
    case TokenCode::Switch: return blocks ? block(interpreter, first, PlanKind::SwitchBlock, at) : nullptr;
    case TokenCode::Return: return make(interpreter, first, PlanKind::Return, at);
    case TokenCode::Write:
    case TokenCode::WriteLn: return block(interpreter, first, PlanKind::Output, at);
    case TokenCode::Read:
    case TokenCode::ReadLn: return block(interpreter, first, PlanKind::Input, at);
    case TokenCode::RoutineName: return make(interpreter, first, routineStatementKind(interpreter, first, at), at);
    default: return nullptr;
  }
}

Plan* PlanBook::make(Interpreter& interpreter, const Token& first, PlanKind kind, const Position& at) {
  int plans = 0;
  for (const Plan* plan = first.plan; plan != nullptr; plan = plan->next) ++plans;
  if ((first.planRefusals & refusalBit(kind)) != 0 || plans >= mostPlansAtOneToken) return nullptr;
  auto plan = std::make_unique<Plan>();
  plan->kind = kind;
  try {
    PlanMaker(interpreter, *plan, at).make();
  } catch (const CannotPlan& cannot) {
    if (!cannot.passing) first.planRefusals |= refusalBit(kind);
    return nullptr;
  }
  plan->next = first.plan;
  first.plan = plan.get();
  plans_.push_back(std::move(plan));
  return first.plan;
}

void PlanBook::keepSkip(const Token& first, const KnownSkip& skip) {
  if (readingOnly_) return;
  KnownSkip& kept = skips_.emplace_back(skip);
  kept.next = first.skips;
  first.skips = &kept;
}

void PlanBook::clear() {
  plans_.clear();
  skips_.clear();
}

}  // namespace tarnwell
