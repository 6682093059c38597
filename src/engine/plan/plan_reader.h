#pragma once

// What the makers of plans (plans.cpp, plan_blocks.cpp) share: reading tokens as the
// lexer would, without moving it or reporting, and the reason no plan is made.

#include "engine/run/interpreter.h"
#include "engine/plan/plans.h"

namespace tarnwell {

// Why no plan is made. A passing reason (a routine whose header is not read yet) lets a
// later attempt succeed; any other is for good.
struct CannotPlan {
  bool passing = false;  // a later attempt may succeed
};

// A token as the maker reads it: what it is and what its word names now.
struct ReadToken {
  const Token* token = nullptr;          // the token; null at the end of the file
  TokenCode code = TokenCode::EndOfFile; // its code, a word's as the lexer would tell it
  Variable* variable = nullptr;          // the variable a word names
  Symbol* routine = nullptr;             // the routine a word names
};

// Reads tokens as the lexer would, from a reading position on, without moving the
// lexer and without reporting: a token the lexer would report ends the plan.
class PlanReader {
 public:
  PlanReader(Interpreter& interpreter, const Position& start) : interpreter_(interpreter) { at_.position = start; }

  ReadToken read() {
    Reading reading{interpreter_};
    const Token* token = at_.next(reading);
    if (token == nullptr) return {};
    return {token, at_.code, reading.variable, at_.code == TokenCode::RoutineName ? token->symbol : nullptr};
  }
  ReadToken peek() const { return PlanReader(*this).read(); }
  const Position& position() const { return at_.position; }
  ReportPosition report() const { return {at_.position.line, at_.position.column}; }

 private:
  // How the maker reads with the cursor: a word is told by what it names now, with
  // nothing made current, and a token the lexer would report throws CannotPlan.
  struct Reading {
    Interpreter& interpreter;      // the lexer's lines and what words name
    Variable* variable = nullptr;  // the variable the word read names

    ScriptText& script() const { return interpreter.script(); }
    std::int32_t lineCount() const { return interpreter.lineCount(); }
    static void step() {}
    TokenCode codeOf(const Token& word) { return interpreter.wordCode(*word.symbol, variable); }
    [[noreturn]] static void malformed(const TokenCursor&, const Token&) { throw CannotPlan{}; }
    [[noreturn]] static void remarkNotClosed(const TokenCursor&) { throw CannotPlan{}; }
  };

  Interpreter& interpreter_;  // the lexer's lines and what words name
  TokenCursor at_;            // where reading goes on
};

}  // namespace tarnwell
