#pragma once

// What the makers of plans (plans.cpp, plan_blocks.cpp) share: reading tokens as the
// lexer would, without moving it or reporting, and the reason no plan is made.

#include "engine/interpreter.h"
#include "engine/plans.h"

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
  PlanReader(Interpreter& interpreter, const Position& start) : interpreter_(interpreter), at_(start) {}

  ReadToken read() {
    ScriptText& script = interpreter_.script();
    for (;;) {
      if (at_.index < at_.run->count) {
        const Token& token = at_.run->tokens[at_.index++];
        at_.column = token.end;
        switch (token.kind) {
          case TokenKind::Fixed: return {&token, token.code};
          case TokenKind::Word: return word(token);
          case TokenKind::RemarkOpen: skipRemarkLines(script); continue;
          case TokenKind::LexError: throw CannotPlan{};
        }
      }
      at_.column = at_.run->endColumn;
      ++at_.line;
      if (at_.line > interpreter_.lineCount()) return {};
      at_ = script.positionAt(at_.line, 1);
    }
  }
  ReadToken peek() const { return PlanReader(*this).read(); }
  const Position& position() const { return at_; }
  ReportPosition report() const { return {at_.line, at_.column}; }

 private:
  ReadToken word(const Token& token) {
    ReadToken read{&token};
    read.code = interpreter_.wordCode(*token.symbol, read.variable);
    if (read.code == TokenCode::RoutineName) read.routine = token.symbol;
    return read;
  }
  void skipRemarkLines(ScriptText& script) {
    for (;;) {
      if (at_.line >= interpreter_.lineCount()) throw CannotPlan{};
      ++at_.line;
      const std::size_t close = script.firstRemarkEnd(at_.line);
      if (close != std::string_view::npos) {
        at_ = script.positionAt(at_.line, static_cast<std::uint16_t>(close + 2));
        return;
      }
    }
  }

  Interpreter& interpreter_;  // the lexer's lines and what words name
  Position at_;               // where reading goes on
};

}  // namespace tarnwell
