// Running plans: expressions and an IF's head, statements, blocks and routine bodies,
// each as its reader or statement would run. The nodes are computed by PlanRun
// (plan_run.h).

#include <algorithm>
#include <optional>

#include "engine/messages.h"
#include "engine/plan/plan_run.h"
#include "engine/plan/compiled_turns.h"

namespace tarnwell {

namespace {

// Leaves the lexer behind the plan's expression, unless the run left the plan: then it
// is where the reader left it.
void finish(Interpreter& interpreter, const Plan& plan, const PlanRun& run) {
  if (!run.offPlan()) interpreter.finishPlan(plan);
}

}  // namespace

Real PlanBook::runNumber(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const Real value = run.number(rootOf(plan));
  finish(interpreter, plan, run);
  return value;
}

std::string_view PlanBook::runText(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const std::string_view value = run.text(rootOf(plan));
  finish(interpreter, plan, run);
  return value;
}

bool PlanBook::runCondition(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const bool value = run.condition(rootOf(plan));
  finish(interpreter, plan, run);
  return value;
}

std::uint64_t PlanBook::runPointer(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const std::uint64_t value = run.pointer(rootOf(plan));
  finish(interpreter, plan, run);
  return value;
}

namespace {

// The THEN and BEGIN of an IF's head, read from the lexer: the head's run has left its plan.
void readThenAndBegin(Interpreter& interpreter) {
  if (interpreter.peekToken() == TokenCode::Then) interpreter.nextToken();
  if (interpreter.peekToken() == TokenCode::Begin) interpreter.nextToken();
}

}  // namespace

bool PlanBook::runIfHead(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  const bool value = run.truth(rootOf(plan));
  if (!run.offPlan()) {
    interpreter.finishPlan(plan);
  } else {
    readThenAndBegin(interpreter);
  }
  return value;
}

namespace {

// Whether a statement's plan leaves the lexer behind it when it has run (a statement of
// a block does not: the block does that once, at its end).
enum class Finish : bool { No, Yes };

bool runIfBlock(Interpreter& interpreter, Plan& block, Finish finish);

// An assignment, the most common statement, on a way of its own.
bool runAssignment(Interpreter& interpreter, Plan& plan, Finish finish) {
  PlanRun run(interpreter, plan);
  Variable& target = variableOf(plan.target);
  void* const storage = holdsValueInline(plan.targetType) ? &target.small : target.storage;
  if (!run.storedWhole(plan.targetType, rootOf(plan), storage)) {
    run.store(plan.targetType, rootOf(plan), storage, plan.valueEnd, message::assignedCharExpected);
  }
  if (run.offPlan()) {
    if (interpreter.peekToken() == TokenCode::Semicolon) interpreter.nextToken();
    return false;
  }
  if (finish == Finish::Yes) interpreter.finishPlan(plan);
  return true;
}

// RETURN value: the value goes straight into the result slot the caller reads, as the
// routine ends next and nothing runs in between; a result the FUNCTION assigned before is
// then no longer its result. A run that has left the plan keeps the value in the frame
// that was current when it was read, as the reader does.
void storeReturnValue(Interpreter& interpreter, PlanRun& run, const Plan& plan, std::uint16_t root) {
  CallFrame& frame = *interpreter.currentFrame();
  ResultSlots& results = interpreter.callArea().results;
  run.store(plan.targetType, root, results.slotOf(plan.targetType), plan.valueEnd, message::charValueExpected);
  if (!run.offPlan()) {
    frame.resultAssigned = false;
    return;
  }
  frame.result.copySlot(plan.targetType, results);
  interpreter.noteResult(frame.result, plan.targetType);
}

// RETURN [value] and the routine's end, on a way of its own: it ends every call. False
// when a routine its value called ran to the end of the file.
bool runReturnPlan(Interpreter& interpreter, Plan& plan, Finish finish) {
  bool left = false;
  {
    PlanRun run(interpreter, plan);
    if (plan.hasValue) storeReturnValue(interpreter, run, plan, rootOf(plan));
    left = run.offPlan();
  }
  // A RETURN that goes back to a caller leaves the lexer where the caller reads on, and
  // what the lexer held behind the RETURN is never read.
  if (!left && (finish == Finish::Yes || !interpreter.returnsToCaller())) interpreter.finishPlan(plan);
  interpreter.leaveRoutine();
  return !left;
}

// Runs a statement's plan (Assignment, Return, Result, Call, Output, Input). False when a routine it
// called ran to the end of the file: then the statement has gone on as the reader does,
// and the lexer is where the reader left it.
bool runStatementPlan(Interpreter& interpreter, Plan& plan, Finish finish) {
  if (plan.kind == PlanKind::Assignment) return runAssignment(interpreter, plan, finish);
  if (plan.kind == PlanKind::Return) return runReturnPlan(interpreter, plan, finish);
  PlanRun run(interpreter, plan);
  const std::uint16_t root = rootOf(plan);
  switch (plan.kind) {
    case PlanKind::Result:
      if (plan.hasValue) {
        // The result goes into the frame current when the value is read.
        ResultSlots& slots = interpreter.currentFrame()->result;
        run.store(plan.targetType, root, slots.slotOf(plan.targetType), plan.valueEnd, message::charValueExpected);
        interpreter.noteResult(slots, plan.targetType);
      }
      break;
    case PlanKind::Output:
    case PlanKind::Input: PlanBook::runTransfer(interpreter, plan); break;
    default: run.call(root); break;
  }
  if (!run.offPlan() && finish == Finish::Yes) interpreter.finishPlan(plan);
  return !run.offPlan();
}

// One statement of a block.
bool runStep(Interpreter& interpreter, Plan& step) {
  switch (step.kind) {
    case PlanKind::Assignment: return runAssignment(interpreter, step, Finish::No);
    case PlanKind::IfBlock: return runIfBlock(interpreter, step, Finish::No);
    case PlanKind::Loop: return PlanBook::runLoop(interpreter, step);
    case PlanKind::SwitchBlock: return PlanBook::runSwitch(interpreter, step);
    case PlanKind::Return: return runReturnPlan(interpreter, step, Finish::No);
    default: return runStatementPlan(interpreter, step, Finish::No);
  }
}

// The steps of a branch or body in order, each counted as the statement list counts its
// statement; false when one has left the routine or the plan. Inlined into each block's
// runner: a loop body's turns are its hottest path.
[[gnu::always_inline]] inline bool runStepList(Interpreter& interpreter, const std::vector<Plan*>& steps) {
  const std::int16_t level = interpreter.scopeLevel();
  // A budget that no run can spend is not counted down step by step.
  const bool counted = interpreter.statementsCounted();
  for (Plan* step : steps) {
    if (counted) interpreter.countStatement();
    if (!runStep(interpreter, *step) || interpreter.scopeLevel() < level) return false;
  }
  return true;
}

// The steps of a routine's body, an IF's branch or a SWITCH's arm that begin loops: they
// stand for that statement list, to which those loops belong.
[[gnu::noinline]] bool runStepsOfList(Interpreter& interpreter, const std::vector<Plan*>& steps) {
  struct PlannedList {
    Interpreter& interpreter;
    ~PlannedList() { interpreter.leavePlannedList(); }
  } list{interpreter};
  interpreter.enterPlannedList();
  return runStepList(interpreter, steps);
}

// The steps of a branch or an arm of `block`, as a list of their own where they begin loops.
bool runBranchSteps(Interpreter& interpreter, const Plan& block, const std::vector<Plan*>& steps) {
  return block.beginsLoops ? runStepsOfList(interpreter, steps) : runStepList(interpreter, steps);
}

// A routine the head of an IF block called has run to the end of the file: the IF goes on
// as runIf would; the plan is left.
[[gnu::noinline]] bool leaveIfBlock(Interpreter& interpreter, bool condition) {
  readThenAndBegin(interpreter);
  interpreter.runIfBranches(condition);
  return false;
}

// The head, the branch it chooses, and the reading position behind the ENDIF; false when
// the IF has left the plan. A routine called by the head or a step that ran to the end of
// the file has left it: the IF then goes on as its statement and branch list would.
bool runIfBlock(Interpreter& interpreter, Plan& block, Finish finish) {
  const std::int16_t level = interpreter.scopeLevel();
  bool condition = false;
  bool headLeft = false;
  {
    PlanRun run(interpreter, *block.head);
    condition = run.truth(rootOf(*block.head));
    headLeft = run.offPlan();
  }
  if (headLeft) [[unlikely]] return leaveIfBlock(interpreter, condition);
  const std::vector<Plan*>* branch = condition ? &block.steps : block.hasElse ? &block.otherSteps : nullptr;
  if (branch != nullptr) {
    if (!runBranchSteps(interpreter, block, *branch)) {
      if (interpreter.scopeLevel() >= level) interpreter.resumeIfBranch(condition, level);
      return false;
    }
    // The ELSE or ENDIF that ends the branch's statement list, read as its statement.
    interpreter.countStatement();
  }
  if (finish == Finish::Yes) interpreter.finishPlan(block);
  return true;
}

}  // namespace

namespace {

using Operation = StepOperation::Kind;

// Whether an IF block is laid out as a test and jumps: its head calls nothing, no branch
// begins a loop, and every step of its branches is an assignment that calls nothing or
// such a block. None of these can leave the plan or the routine, so the IF never has to
// go on by reading from one of its branches.
bool laysOutFlat(const Plan& block) {
  if (block.kind != PlanKind::IfBlock || block.head->hasCalls || block.beginsLoops) return false;
  const auto flat = [](const Plan* step) {
    return (step->kind == PlanKind::Assignment && !step->hasCalls) || laysOutFlat(*step);
  };
  return std::all_of(block.steps.begin(), block.steps.end(), flat) &&
         std::all_of(block.otherSteps.begin(), block.otherSteps.end(), flat);
}

std::uint32_t here(const std::vector<StepOperation>& code) { return static_cast<std::uint32_t>(code.size()); }

// The operations of `steps`, appended to `code`. An IF block laid out flat does what
// runIfBlock does: its head counted and tested, the branch it chooses, and the ELSE or
// ENDIF behind that branch counted.
void layOut(const std::vector<Plan*>& steps, std::vector<StepOperation>& code) {
  for (Plan* step : steps) {
    if (step->kind == PlanKind::Assignment && !step->hasCalls) {
      code.push_back({Operation::Assign, 0, step});
      continue;
    }
    if (!laysOutFlat(*step)) {
      code.push_back({Operation::Step, 0, step});
      continue;
    }
    const std::size_t test = code.size();
    code.push_back({Operation::Test, 0, step->head});
    layOut(step->steps, code);
    code.push_back({Operation::Count, 0, nullptr});
    if (!step->hasElse) {
      code[test].target = here(code);
      continue;
    }
    const std::size_t jump = code.size();
    code.push_back({Operation::Jump, 0, nullptr});
    code[test].target = here(code);
    layOut(step->otherSteps, code);
    code.push_back({Operation::Count, 0, nullptr});
    code[jump].target = here(code);
  }
}

// A loop body's steps as runStepList runs them, from their operations, beginning with
// operation `from`.
bool runLaidOut(Interpreter& interpreter, const std::vector<StepOperation>& code, std::size_t from = 0) {
  const std::int16_t level = interpreter.scopeLevel();
  const bool counted = interpreter.statementsCounted();
  const StepOperation* const first = code.data();
  const StepOperation* const end = first + code.size();
  for (const StepOperation* operation = first + from; operation != end;) {
    switch (operation->kind) {
      case Operation::Assign:
        if (counted) interpreter.countStatement();
        runAssignment(interpreter, *operation->plan, Finish::No);
        ++operation;
        break;
      case Operation::Test: {
        if (counted) interpreter.countStatement();
        PlanRun run(interpreter, *operation->plan);
        operation = run.condition(rootOf(*operation->plan)) ? operation + 1 : first + operation->target;
        break;
      }
      case Operation::Count:
        interpreter.countStatement();
        ++operation;
        break;
      case Operation::Jump: operation = first + operation->target; break;
      case Operation::Step:
        if (counted) interpreter.countStatement();
        if (!runStep(interpreter, *operation->plan) || interpreter.scopeLevel() < level) return false;
        ++operation;
        break;
    }
  }
  return true;
}

}  // namespace

void PlanBook::layOutSteps(Plan& body) {
  body.laidOut.clear();
  layOut(body.steps, body.laidOut);
}

bool PlanBook::runBranch(Interpreter& interpreter, const Plan& block, const std::vector<Plan*>& steps) {
  return runBranchSteps(interpreter, block, steps);
}

namespace {

// The plan of the condition without calls at the start of the WHILE loop `key`; null
// when there is none.
Plan* conditionOfLoop(Interpreter& interpreter, std::int16_t key) {
  const ActiveLoop* entry = interpreter.loops().find(key);
  if (entry == nullptr) return nullptr;
  Plan* condition = interpreter.plans().kept(interpreter, PlanKind::Condition, entry->start);
  return condition != nullptr && !condition->hasCalls ? condition : nullptr;
}

// The compiled turns of a loop with `condition` (null but for a WHILE), compiled the
// first time they are asked for; null where they cannot be.
const CompiledTurns* turnsOf(Interpreter& interpreter, const Plan& loop, const Plan* condition) {
  if (loop.turnsRefused) return nullptr;
  if (loop.turns == nullptr || loop.turns->condition() != condition) {
    loop.turns = CompiledTurns::compile(loop.laidOut, condition);
    if (loop.turns == nullptr) loop.turnsRefused = true;
    EngineCounts& counts = interpreter.program().counts;
    ++(loop.turns == nullptr ? counts.loopsNotCompiled : counts.loopsCompiled);
  }
  return loop.turns.get();
}

// How the end word of the FOR loop `key` counts, where it counts in whole numbers
// (iterateWhole); nothing where it does not.
std::optional<WholeCounting> wholeCountingOf(Interpreter& interpreter, std::int16_t key) {
  const ActiveLoop* loop = interpreter.loops().find(key);
  if (loop == nullptr || loop->kind != TokenCode::For || loop->wholeStep == 0) return std::nullopt;
  const Variable* control = loop->controlVariable;
  if (control == nullptr || control->type == ValueType::Real) return std::nullopt;
  return WholeCounting{control->storage, control->type, loop->wholeStep, loop->wholeLimit};
}

// Runs the compiled turns of a loop, if it has them: the operation of its laid-out
// steps at which the plans go on (0 without them). Turns that met a value not exact as
// a whole number are not run again: the plans have computed it as REAL.
std::size_t runCompiledTurns(Interpreter& interpreter, const Plan& loop, const CompiledTurns*& turns,
                             const std::optional<WholeCounting>& counting) {
  if (turns == nullptr) return 0;
  EngineCounts& counts = interpreter.program().counts;
  const std::size_t from =
      turns->run(interpreter.countedBudget(), counts.turnsCompiled, counting ? &*counting : nullptr);
  if (from < loop.laidOut.size()) {
    ++counts.turnsHandedBack;
    loop.turnsRefused = true;
    turns = nullptr;
  }
  return from;
}

}  // namespace

TokenCode PlanBook::runBlock(Interpreter& interpreter, Plan& block) {
  if (block.kind == PlanKind::IfBlock) {
    runIfBlock(interpreter, block, Finish::Yes);
    return TokenCode::If;
  }
  if (block.kind == PlanKind::SwitchBlock) {
    runSwitch(interpreter, block);
    return TokenCode::Switch;
  }
  // The end word read, counted and its loop tested; while the loop goes on, its body, up
  // to the end word. A step that leaves the routine or the plan hands the rest to the
  // statement list, and so does a condition that did not end where the body begins.
  const bool isFor = block.kind == PlanKind::ForBody;
  const TokenCode endWord = isFor ? TokenCode::EndFor : TokenCode::WhileEnd;
  const std::int16_t key = interpreter.loopCounter();
  // The statement list has counted the end word the first time; each later turn counts it
  // as the list would.
  // The turns as compiled code, where they can be, once the loop's first turn has begun
  // (a WHILE's condition is then known), as runTurnsOf runs them.
  const CompiledTurns* turns = nullptr;
  bool turnsSought = false;
  std::optional<WholeCounting> counting;
  for (;;) {
    interpreter.finishPlan(block);
    isFor ? interpreter.runEndFor() : interpreter.runWhileEnd();
    if (interpreter.loopCounter() != key) return endWord;
    if (!isFor && !interpreter.standsAt(block.bodyStart)) return endWord;
    if (!turnsSought) {
      turnsSought = true;
      turns = turnsOf(interpreter, block, isFor ? nullptr : conditionOfLoop(interpreter, key));
      if (isFor && turns != nullptr) counting = wholeCountingOf(interpreter, key);
    }
    const std::size_t from = runCompiledTurns(interpreter, block, turns, counting);
    if (!runLaidOut(interpreter, block.laidOut, from)) return endWord;
    interpreter.countStatement();
  }
}

namespace {

// The turns of a Loop plan whose end word is `endWord`.
template <TokenCode endWord>
bool runTurnsOf(Interpreter& interpreter, const Plan& loop) {
  const std::int16_t key = interpreter.loopCounter();
  // WHILE: the plan of its condition that reading finds at the loop's start, looked up
  // once behind the first end word. Nothing a turn runs changes what its words name, so
  // reading would find that plan at every later end word too.
  Plan* condition = nullptr;
  bool conditionSought = false;
  // The turns as compiled code, where they can be (a WHILE's once its condition is
  // known): it runs the turns up to the last one, or up to a statement it hands back,
  // and the steps go on from there.
  const CompiledTurns* turns = nullptr;
  if (endWord != TokenCode::WhileEnd) turns = turnsOf(interpreter, loop, nullptr);
  std::optional<WholeCounting> counting;
  if (endWord == TokenCode::EndFor && turns != nullptr) counting = wholeCountingOf(interpreter, key);
  for (;;) {
    const std::size_t from = runCompiledTurns(interpreter, loop, turns, counting);
    if (!runLaidOut(interpreter, loop.laidOut, from)) return false;
    // The end word, read as a statement of the list.
    interpreter.countStatement();
    interpreter.passTo(loop.loop.afterEnd, *loop.loop.end, endWord);
    if constexpr (endWord == TokenCode::EndFor) {
      if (!interpreter.runEndForOf(key)) interpreter.runEndFor();
    } else if constexpr (endWord == TokenCode::WhileEnd) {
      if (condition == nullptr || !interpreter.runWhileEndWith(key, *condition)) interpreter.runWhileEnd();
      if (!conditionSought && interpreter.loopCounter() == key) {
        conditionSought = true;
        condition = conditionOfLoop(interpreter, key);
        turns = turnsOf(interpreter, loop, condition);
      }
    } else {
      interpreter.runUntil();
    }
    // The loop has ended behind its end word, or goes on where its body begins: FOR and
    // REPEAT go back to where the head left the lexer, WHILE behind its condition.
    if (interpreter.loopCounter() != key) return interpreter.loopCounter() == key - 1 && interpreter.standsAt(loop.end);
    if (endWord == TokenCode::WhileEnd && !interpreter.standsAt(loop.bodyStart)) return false;
  }
}

}  // namespace

bool PlanBook::runTurns(Interpreter& interpreter, const Plan& loop) {
  switch (loop.loop.endCode) {
    case TokenCode::EndFor: return runTurnsOf<TokenCode::EndFor>(interpreter, loop);
    case TokenCode::WhileEnd: return runTurnsOf<TokenCode::WhileEnd>(interpreter, loop);
    default: return runTurnsOf<TokenCode::Until>(interpreter, loop);
  }
}

void PlanBook::runBody(Interpreter& interpreter, Plan& body) {
  const std::int16_t level = interpreter.scopeLevel();
  if (runBranchSteps(interpreter, body, body.steps)) {
    if (body.declaration != nullptr) return runDeclaration(interpreter, body);
    // The end word, read as a statement.
    interpreter.countStatement();
    interpreter.finishPlan(body);
    interpreter.leaveRoutine();
    return;
  }
  // A RETURN has ended the routine, or a step has left the plan: the body's statement
  // list goes on as it would after that statement.
  const TokenCode current = interpreter.tokenCode();
  if (interpreter.scopeLevel() < level || current == TokenCode::EndOfFile) return;
  interpreter.runStatements({TokenCode::RoutineEnd});
}

// A plan's call keeps only its node: where the caller reads on is made from it at the end.
// It stands here, beside the running of bodies, so that the body's run is part of it.
void Interpreter::enterRoutine(Symbol& name, const RoutineRecord& routine, PendingArguments& arguments,
                               const PlanNode& call) {
  CallFrame& frame = pushFrame(name, routine, arguments.base());
  frame.resumeCall = &call;
  runActivation(name, routine, arguments, frame);
}

TokenCode PlanBook::runStatement(Interpreter& interpreter, Plan& plan) {
  runStatementPlan(interpreter, plan, Finish::Yes);
  return plan.firstCode;
}

}  // namespace tarnwell
