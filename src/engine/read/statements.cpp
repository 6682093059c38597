// The statement dispatcher, skipping of code that must not run, and IF.

#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/text/token_skip.h"
#include "tables/program_exit.h"

namespace tarnwell {

namespace {

void dispatchStatement(Interpreter& interpreter, TokenCode first);
TokenCode runStatementPlan(Interpreter& interpreter, Plan& plan);

}  // namespace

void Interpreter::endForBudget() { throw ProgramExit(ExitCode::Success); }

void Interpreter::runStatements(TokenSet stop) {
  checkStack();
  const std::int16_t levelAtStart = scopeLevel_;
  struct ListDepth {
    std::int32_t& depth;
    ~ListDepth() { --depth; }
  } listDepth{++listDepth_};
  for (;;) {
    countStatement();
    TokenCode first{};
    // A statement that begins with a word may have a plan: an assignment, a call, IF,
    // SWITCH and RETURN (no other reserved word but the end words of loops).
    const Token* next = nextTokenAhead();
    Plan* plan = nullptr;
    if (next != nullptr && next->kind == TokenKind::Word &&
        (next->plan != nullptr || beginsPlannedStatement(next->symbol->reservedCode))) {
      plan = plans_.findStatement(*this, *next);
    }
    if (plan != nullptr) {
      ++program_.counts.statementsPlanned;
      first = runStatementPlan(*this, *plan);
    } else {
      ++program_.counts.statementsRead;
      first = nextToken();
      dispatchStatement(*this, first);
    }
    if (resumeDepth_ >= 0) {
      if (listDepth_ > resumeDepth_) return;
      resumeDepth_ = -1;
      continue;
    }
    if (stop.contains(first) || tokenCode() == TokenCode::EndOfFile || scopeLevel_ < levelAtStart) {
      return;
    }
  }
}

void Interpreter::resumeListOfLoop(std::int16_t key) {
  const std::int32_t depth = loops_.listDepthOf(key);
  if (depth >= 0 && depth < listDepth_) resumeDepth_ = depth;
}

namespace {

void runIf(Interpreter& interpreter);
void runRoutineStatement(Interpreter& interpreter);
void endBranch(Interpreter& interpreter, bool firstBranch, std::int16_t levelAtStart);

void dispatchStatement(Interpreter& interpreter, TokenCode first) {
  switch (first) {
    case TokenCode::EndOfFile:
    case TokenCode::Else:
    case TokenCode::EndIf:
    case TokenCode::EndCase:
    case TokenCode::Semicolon: return;
    case TokenCode::Global: return interpreter.declareVariables(-1);
    case TokenCode::LocalWord: return interpreter.declareVariables(interpreter.scopeLevel());
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return interpreter.assignVariable();
    case TokenCode::RoutineName: return runRoutineStatement(interpreter);
    case TokenCode::RoutineEnd: return interpreter.leaveRoutine();
    case TokenCode::Return: return interpreter.runReturn();
    case TokenCode::If: return runIf(interpreter);
    case TokenCode::While: return interpreter.runWhile();
    case TokenCode::WhileEnd: return interpreter.runWhileEnd();
    case TokenCode::For: return interpreter.runFor();
    case TokenCode::EndFor: return interpreter.runEndFor();
    case TokenCode::Repeat: return interpreter.runRepeat();
    case TokenCode::Until: return interpreter.runUntil();
    case TokenCode::Continue: return interpreter.runContinue();
    case TokenCode::Switch: return interpreter.runSwitch();
    case TokenCode::Write: return interpreter.runWrite(LineEnd::No);
    case TokenCode::WriteLn: return interpreter.runWrite(LineEnd::Yes);
    case TokenCode::Read: return interpreter.runRead();
    case TokenCode::ReadLn: return interpreter.runReadLn();
    default:
      interpreter.reportError(illegalStatementMessage(interpreter.placeOfReport()));
  }
}

// name := value (inside its own FUNCTION), or a call: name [( arguments )]
void runRoutineStatement(Interpreter& interpreter) {
  // The frame holds the name as PRC keeps it, cut to the name width, and so is the word
  // compared: a longer name written in full still names its own function.
  const CallFrame* frame = interpreter.currentFrame();
  if (frame != nullptr && interpreter.tokenText().substr(0, nameWidth) == frame->routine->name.view() &&
      interpreter.peekToken() == TokenCode::Assign) {
    interpreter.nextToken();
    interpreter.assignFunctionResult();
    return;
  }
  interpreter.invokeRoutine();
}

// The end of an IF once the list of its first branch (or of its ELSE branch) has ended:
// the ELSE branch passed over, and the ENDIF that must end the IF. Also a branch that
// runs or is skipped to the end of the file lacks its ENDIF.
void endBranch(Interpreter& interpreter, bool firstBranch, std::int16_t levelAtStart) {
  if (interpreter.scopeLevel() < levelAtStart || interpreter.resumingLoop()) return;
  if (firstBranch && interpreter.tokenCode() == TokenCode::Else) {
    interpreter.skipTokens({TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf});
  }
  if (interpreter.tokenCode() != TokenCode::EndIf) interpreter.reportError(message::endIfExpected);
}

// IF (condition) [THEN] [BEGIN] statements [ELSE statements] ENDIF
void runIf(Interpreter& interpreter) {
  const bool condition = interpreter.readCondition();
  if (interpreter.peekToken() == TokenCode::Then) interpreter.nextToken();
  if (interpreter.peekToken() == TokenCode::Begin) interpreter.nextToken();
  interpreter.runIfBranches(condition);
}

// A statement run from its plan: an assignment, an IF whose branches follow, a block.
TokenCode runStatementPlan(Interpreter& interpreter, Plan& plan) {
  if (plan.kind == PlanKind::IfBlock || plan.kind == PlanKind::ForBody || plan.kind == PlanKind::WhileBody ||
      plan.kind == PlanKind::SwitchBlock) {
    return PlanBook::runBlock(interpreter, plan);
  }
  if (plan.kind == PlanKind::Loop) {
    PlanBook::runLoop(interpreter, plan);
    return plan.firstCode;
  }
  if (plan.kind == PlanKind::Declaration) {
    PlanBook::runDeclarationStatement(interpreter, plan);
    return plan.firstCode;
  }
  if (plan.kind != PlanKind::IfHead) return PlanBook::runStatement(interpreter, plan);
  interpreter.runIfBranches(PlanBook::runIfHead(interpreter, plan));
  return TokenCode::If;
}

}  // namespace

// statements [ELSE statements] ENDIF, behind an IF's head
void Interpreter::runIfBranches(bool condition) {
  const std::int16_t levelAtStart = scopeLevel_;
  if (condition) {
    runStatements({TokenCode::Else, TokenCode::EndIf});
    return endBranch(*this, true, levelAtStart);
  }
  skipTokens({TokenCode::Else, TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf});
  if (tokenCode() == TokenCode::Else) {
    runStatements({TokenCode::EndIf});
    return endBranch(*this, false, levelAtStart);
  }
  if (tokenCode() != TokenCode::EndIf) reportError(message::endIfExpected);
}

void Interpreter::resumeIfBranch(bool firstBranch, std::int16_t levelAtStart) {
  if (tokenCode() != TokenCode::EndOfFile && tokenCode() != TokenCode::ErrorToken && listReadsOn()) {
    runStatements(firstBranch ? TokenSet{TokenCode::Else, TokenCode::EndIf} : TokenSet{TokenCode::EndIf});
  }
  endBranch(*this, firstBranch, levelAtStart);
}

void Interpreter::skipTokens(TokenSet stop, TokenSet openers, TokenSet closers) {
  if (stop.contains(tokenCode()) || tokenCode() == TokenCode::EndOfFile) return;
  const Token* first = nextTokenAhead();
  if (first != nullptr) {
    for (const KnownSkip* skip = first->skips; skip != nullptr; skip = skip->next) {
      if (skip->stop == stop && skip->openers == openers && skip->closers == closers) {
        cursor_.standBehind(skip->end, *skip->last, skip->code);
        return;
      }
    }
  }
  skipTokensOnce(stop, openers, closers);
  if (first != nullptr && cursor_.last != nullptr) {
    plans_.keepSkip(*first, {stop, openers, closers, cursor_.position, cursor_.last, cursor_.code});
  }
}

namespace {

// How the lexer skips: the tokens read as nextToken reads them, and a nested SWITCH
// passed over by skipTokens, which keeps where that skip ends.
struct LexerSkip : PlainSkip {
  Interpreter& interpreter;  // the lexer

  const Token* next() const {
    return interpreter.nextToken() == TokenCode::EndOfFile ? nullptr : &interpreter.lastToken();
  }
  TokenCode code() const { return interpreter.tokenCode(); }
  void passSwitch(const Token&) const { interpreter.skipTokens({}, {TokenCode::Switch}, {TokenCode::EndSwitch}); }
};

}  // namespace

// skipTokens by reading the tokens.
void Interpreter::skipTokensOnce(TokenSet stop, TokenSet openers, TokenSet closers) {
  LexerSkip skip{{}, *this};
  skipOver(skip, stop, openers, closers);
}

}  // namespace tarnwell
