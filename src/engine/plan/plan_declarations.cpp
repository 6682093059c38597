// Declaration lines in a routine's body, run from a plan: the names and types of a
//   LOCAL|VAR { name : type [= value] [;] } ENDVAR
// line are read once; each run makes the locals as the declaration's reader does. What a
// word names changes as the line runs (each new local is a word of the rest of the body),
// so the plan holds no words of its own: an initial value is read by the reader of its
// type from the token behind its =, which finds the value's plan there when it has one,
// and the rest of the body has plans of its own, found once the line has run.
//
// Whatever the plan is unsure of goes back to reading, from a place where reading would
// stand: a name already defined at this level (reading reports it) before anything has
// been made, and a value whose reading did not end where the next name was expected.

#include <algorithm>
#include <memory>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/read/pending_variable.h"
#include "engine/plan/plan_reader.h"
#include "engine/plan/plans.h"

namespace tarnwell {

namespace {

// Reads a declaration line for PlanBook::declaration.
class DeclarationMaker {
 public:
  DeclarationMaker(Interpreter& interpreter, Plan& plan, const Position& at)
      : plan_(plan), reader_(interpreter, at) {}

  // LOCAL|VAR { name : type [= value] [;] } ENDVAR
  void make() {
    plan_.firstCode = reader_.read().code;
    for (;;) {
      const ReadToken next = reader_.peek();
      if (next.code == TokenCode::EndVar) break;
      plan_.declared.push_back(oneName());
      if (reader_.peek().code == TokenCode::Semicolon) reader_.read();
    }
    const ReadToken endVar = reader_.read();
    plan_.end = reader_.position();
    plan_.last = endVar.token;
    plan_.lastCode = endVar.code;
  }

 private:
  // name : type [= value]; a word that is no variable's name, a name declared twice, an
  // ARRAY, an unknown type and a TEXT with a value are left to reading, which reports or
  // handles them.
  DeclaredLocal oneName() {
    const ReadToken name = reader_.read();
    if (name.token == nullptr || name.token->kind != TokenKind::Word ||
        (name.code != TokenCode::LocalVariable && name.code != TokenCode::GlobalVariable &&
         name.code != TokenCode::UnknownIdentifier)) {
      throw CannotPlan{};
    }
    DeclaredLocal declared;
    declared.name = name.token->symbol;
    const bool twice = std::any_of(plan_.declared.begin(), plan_.declared.end(),
                                   [&](const DeclaredLocal& other) { return other.name == declared.name; });
    if (twice || reader_.read().code != TokenCode::Colon) throw CannotPlan{};
    declared.type = typeOfWord(reader_.read().code);
    if (declared.type == ValueType::NoValue) throw CannotPlan{};
    if (reader_.peek().code != TokenCode::Equal) return declared;
    if (declared.type == ValueType::Text) throw CannotPlan{};
    declared.equal = reader_.read().token;
    declared.value = reader_.position();
    declared.valueEnd = valueEnd();
    return declared;
  }

  // Where the value that begins at the reading position is expected to end: before the
  // first ; ENDVAR or name followed by a colon outside parentheses and brackets. Its run
  // checks that the reader ended there.
  Position valueEnd() {
    int depth = 0;
    for (;;) {
      const Position before = reader_.position();
      const ReadToken next = reader_.peek();
      if (next.token == nullptr) throw CannotPlan{};
      if (depth == 0 && (next.code == TokenCode::Semicolon || next.code == TokenCode::EndVar)) return before;
      reader_.read();
      if (depth == 0 && next.token->kind == TokenKind::Word && reader_.peek().code == TokenCode::Colon) return before;
      if (next.code == TokenCode::LeftParen || next.code == TokenCode::LeftBracket) ++depth;
      if (next.code == TokenCode::RightParen || next.code == TokenCode::RightBracket) --depth;
    }
  }

  Plan& plan_;                // the declaration's plan
  PlanReader reader_;         // the tokens of the line
};

// Whether none of the names is defined at this level yet (else reading reports it).
bool namesAreNew(const Plan& declaration, std::int16_t level) {
  return std::none_of(declaration.declared.begin(), declaration.declared.end(), [&](const DeclaredLocal& declared) {
    return SymbolTable::findVariable(*declared.name, level) != nullptr;
  });
}

// Makes the locals in order, each with its initial value read by the store rule; false
// when a value did not end where the plan expected, and reading has done the rest of the
// line.
bool declareNames(Interpreter& interpreter, const Plan& declaration) {
  const std::int16_t level = interpreter.scopeLevel();
  for (const DeclaredLocal& declared : declaration.declared) {
    PendingVariable local(interpreter, declared.type);
    if (declared.equal == nullptr) {
      local.bind(*declared.name, level);
      continue;
    }
    interpreter.passTo(declared.value, *declared.equal, TokenCode::Equal);
    interpreter.readAndStore(declared.type, local.variable().storage,
                             {message::initialCharExpected, message::errorInValue, message::errorInPointerValue});
    local.bind(*declared.name, level);
    if (!interpreter.standsAt(declared.valueEnd)) {
      if (interpreter.peekToken() == TokenCode::Semicolon) interpreter.nextToken();
      interpreter.declareVariables(level);
      return false;
    }
  }
  interpreter.finishPlan(declaration);
  return true;
}

}  // namespace

Plan* PlanBook::declaration(Interpreter& interpreter, const Token& first, const Position& at) {
  const auto refusal = static_cast<std::uint32_t>(1u << static_cast<unsigned>(PlanKind::Declaration));
  if ((first.planRefusals & refusal) != 0) return nullptr;
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    if (plan->kind == PlanKind::Declaration) return plan;
  }
  auto plan = std::make_unique<Plan>();
  plan->kind = PlanKind::Declaration;
  try {
    DeclarationMaker(interpreter, *plan, at).make();
  } catch (const CannotPlan&) {
    first.planRefusals |= refusal;
    return nullptr;
  }
  plan->next = first.plan;
  first.plan = plan.get();
  plans_.push_back(std::move(plan));
  return first.plan;
}

Plan* PlanBook::findRest(Interpreter& interpreter, Plan& declaration) {
  int plans = 0;
  for (Plan* plan = declaration.rest; plan != nullptr; plan = plan->nextBody, ++plans) {
    if (plan->targetType == frame_->resultType && holds(interpreter, *plan)) return plan;
  }
  if (declaration.restRefused || plans >= 4) return nullptr;
  return makeBody(interpreter, declaration.rest, declaration.restRefused, declaration.end);
}

void PlanBook::runDeclaration(Interpreter& interpreter, Plan& body) {
  Plan& declaration = *body.declaration;
  // Before anything is made, a name already defined goes to reading, from where the
  // statement list would stand.
  if (!namesAreNew(declaration, interpreter.scopeLevel())) {
    if (!body.steps.empty()) interpreter.finishPlan(*body.steps.back());
    interpreter.runStatements({TokenCode::RoutineEnd});
    return;
  }
  interpreter.countStatement();
  Plan* rest = declareNames(interpreter, declaration) ? interpreter.plans().findRest(interpreter, declaration) : nullptr;
  if (rest == nullptr) return interpreter.runStatements({TokenCode::RoutineEnd});
  runBody(interpreter, *rest);
}

void PlanBook::runDeclarationStatement(Interpreter& interpreter, const Plan& declaration) {
  const std::int16_t level = interpreter.scopeLevel();
  if (namesAreNew(declaration, level)) {
    declareNames(interpreter, declaration);
    return;
  }
  interpreter.nextToken();
  interpreter.declareVariables(level);
}

}  // namespace tarnwell
