// The statement dispatcher, skipping of code that must not run, and IF.

#include <string>

#include "engine/interpreter.h"
#include "tables/program_exit.h"

namespace tarnwell {

void Interpreter::runStatements(TokenSet stop) {
  checkStack();
  const std::int16_t levelAtStart = scopeLevel_;
  struct ListDepth {
    std::int32_t& depth;
    ~ListDepth() { --depth; }
  } listDepth{++listDepth_};
  for (;;) {
    if (program_.statementBudget == 0) throw ProgramExit(ExitCode::Success);
    --program_.statementBudget;
    const TokenCode first = nextToken();
    dispatchStatement(first);
    if (resumeDepth_ >= 0) {
      if (listDepth_ > resumeDepth_) return;
      resumeDepth_ = -1;
      continue;
    }
    if (stop.contains(first) || tokenCode_ == TokenCode::EndOfFile ||
        tokenCode_ == TokenCode::ErrorToken || scopeLevel_ < levelAtStart) {
      return;
    }
  }
}

void Interpreter::noteLoopHead(std::int16_t key) {
  if (key < 0) return;
  if (static_cast<std::size_t>(key) >= loopListDepths_.size()) loopListDepths_.resize(static_cast<std::size_t>(key) + 1);
  loopListDepths_[static_cast<std::size_t>(key)] = listDepth_;
}

void Interpreter::resumeListOfLoop(std::int16_t key) {
  if (key < 0 || static_cast<std::size_t>(key) >= loopListDepths_.size()) return;
  const std::int32_t depth = loopListDepths_[static_cast<std::size_t>(key)];
  if (depth < listDepth_) resumeDepth_ = depth;
}

void Interpreter::dispatchStatement(TokenCode first) {
  switch (first) {
    case TokenCode::EndOfFile:
    case TokenCode::ErrorToken:
    case TokenCode::Else:
    case TokenCode::EndIf:
    case TokenCode::EndCase:
    case TokenCode::Semicolon: return;
    case TokenCode::Global: return declareVariables(-1);
    case TokenCode::LocalWord: return declareVariables(scopeLevel_);
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return assignVariable();
    case TokenCode::RoutineName: return runRoutineStatement();
    case TokenCode::RoutineEnd: return leaveRoutine();
    case TokenCode::Return: return runReturn();
    case TokenCode::If: return runIf();
    case TokenCode::While: return runWhile();
    case TokenCode::WhileEnd: return runWhileEnd();
    case TokenCode::For: return runFor();
    case TokenCode::EndFor: return runEndFor();
    case TokenCode::Repeat: return runRepeat();
    case TokenCode::Until: return runUntil();
    case TokenCode::Continue: return runContinue();
    case TokenCode::Switch: return runSwitch();
    case TokenCode::Write: return runWrite(LineEnd::No);
    case TokenCode::WriteLn: return runWrite(LineEnd::Yes);
    case TokenCode::Read: return runRead();
    case TokenCode::ReadLn: return runReadLn();
    default:
      reportError("Illegal Statement at line " + std::to_string(lineNumber_) + ", offset " +
                  std::to_string(column_));
  }
}

// name := value (inside its own FUNCTION), or a call: name [( arguments )]
void Interpreter::runRoutineStatement() {
  // The frame holds the name as PRC keeps it, cut to the name width, and so is the word
  // compared: a longer name written in full still names its own function.
  if (currentFrame_ != nullptr && tokenText_.substr(0, nameWidth) == currentFrame_->routineName.view() &&
      peekToken() == TokenCode::Assign) {
    nextToken();
    assignFunctionResult();
    return;
  }
  invokeRoutine();
}

void Interpreter::skipTokens(TokenSet stop, TokenSet openers, TokenSet closers) {
  if (stop.contains(tokenCode_) || tokenCode_ == TokenCode::EndOfFile ||
      tokenCode_ == TokenCode::ErrorToken) {
    return;
  }
  int depth = 0;
  for (;;) {
    const TokenCode token = nextToken();
    if (token == TokenCode::EndOfFile || token == TokenCode::ErrorToken) return;
    if (openers.contains(token)) {
      ++depth;
    } else if (closers.contains(token)) {
      if (depth == 0) return;
      --depth;
    } else if (token == TokenCode::Switch) {
      // A nested SWITCH is passed over whole, so that its ELSE and ENDCASE words are
      // never taken for those of the construct being skipped.
      skipTokens({}, {TokenCode::Switch}, {TokenCode::EndSwitch});
    } else if (depth == 0 && stop.contains(token)) {
      return;
    }
  }
}

// IF (condition) [THEN] [BEGIN] statements [ELSE statements] ENDIF
void Interpreter::runIf() {
  const bool condition = readCondition();
  if (peekToken() == TokenCode::Then) nextToken();
  if (peekToken() == TokenCode::Begin) nextToken();
  const std::int16_t levelAtStart = scopeLevel_;
  if (condition) {
    runStatements({TokenCode::Else, TokenCode::EndIf});
    if (scopeLevel_ < levelAtStart || resumingLoop()) return;
    if (tokenCode_ == TokenCode::Else) skipTokens({TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf});
  } else {
    skipTokens({TokenCode::Else, TokenCode::EndIf}, {TokenCode::If}, {TokenCode::EndIf});
    if (tokenCode_ == TokenCode::Else) {
      runStatements({TokenCode::EndIf});
      if (scopeLevel_ < levelAtStart || resumingLoop()) return;
    }
  }
  // Also a branch that runs or is skipped to the end of the file lacks its ENDIF.
  if (tokenCode_ != TokenCode::EndIf) reportError("Endif Expected");
}

}  // namespace tarnwell
