// The lexer: reads the prepared tokens of the stored lines (script_text.h), tells what
// each word names from its symbol, and moves the reading position along the lines.
// Reading past the last line gives EndOfFile, again and again; a remark that goes on
// below its line is passed over, and a malformed token is reported when it is read, as
// the cursor reads (script_text.h).

#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

// How the lexer reads with the cursor: a word is told by what it names now (and what it
// names becomes current), and a malformed token or a remark that is never closed is
// reported where the cursor stands, which is the lexer's own.
struct Interpreter::Reading {
  Interpreter& interpreter;  // the lexer's lines and what words name

  ScriptText& script() const { return interpreter.script_; }
  std::int32_t lineCount() const { return interpreter.lineCount_; }
  static void step() {}
  TokenCode codeOf(const Token& word) const { return interpreter.classify(*word.symbol); }
  [[noreturn]] void malformed(const TokenCursor&, const Token& token) const { interpreter.reportError(token.text); }
  [[noreturn]] void remarkNotClosed(const TokenCursor&) const { interpreter.reportError(message::remarkNotClosed); }
};

void Interpreter::jumpTo(std::int32_t line, std::uint16_t column) { jumpTo(script_.positionAt(line, column)); }

// Reads one token from the reading position into the current token.
TokenCode Interpreter::nextToken() {
  Reading reading{*this};
  cursor_.next(reading);
  return cursor_.code;
}

const Token* Interpreter::nextTokenOnLaterLine() {
  Position place;
  return nextTokenAhead(place);
}

const Token* Interpreter::nextTokenAhead(Position& place) {
  place = position();
  return tokenFrom(place);
}

const Token* Interpreter::tokenFrom(Position& place) {
  Reading reading{*this};
  return TokenCursor::tokenFrom(place, reading);
}

bool Interpreter::passRemark(Position& place) {
  Reading reading{*this};
  TokenCursor cursor;
  cursor.position = place;
  if (!cursor.skipRemark(reading)) return false;
  place = cursor.position;
  return true;
}

TokenCode Interpreter::peekTokenSlowly() {
  // The next token is looked at where it lies, on this line or the first of the lines
  // after it that has a token.
  if (const Token* token = nextTokenAhead(); token != nullptr) {
    if (token->kind == TokenKind::Fixed) return token->code;
    if (token->kind == TokenKind::Word) return classify(*token->symbol);
  }
  // Behind a remark that runs on, or a malformed token: read, and then back.
  const TokenCursor saved = cursor_.copy();
  const TokenCode code = nextToken();
  cursor_ = saved;
  return code;
}

void Interpreter::reportExpected(std::string_view text) {
  reportError(std::string(text).append(message::expectedAfterToken));
}

void Interpreter::pushPosition() { positionStack_.push_back({cursor_.copy(), scopeLevel_}); }

void Interpreter::reportUnbalancedPop() { reportError(message::unbalancedPushPop); }

// The word's code: a reserved word, then a routine, then a variable of the current
// scope level, then a global.
TokenCode Interpreter::wordCode(Symbol& symbol, Variable*& variable) {
  if (symbol.reservedCode != TokenCode::UnknownIdentifier) return symbol.reservedCode;
  if (routineOf(symbol) != nullptr) return TokenCode::RoutineName;
  if (Variable* local = symbol.innermost; local != nullptr && local->level == scopeLevel_) {
    variable = local;
    return TokenCode::LocalVariable;
  }
  if (symbol.global != nullptr) {
    variable = symbol.global;
    return TokenCode::GlobalVariable;
  }
  return TokenCode::UnknownIdentifier;
}

// As wordCode; a routine or variable found becomes the current one.
TokenCode Interpreter::classify(Symbol& symbol) {
  const TokenCode code = wordCode(symbol, currentVariable_);
  if (code == TokenCode::RoutineName) currentRoutine_ = &symbol;
  return code;
}

// The variable and routine a word names are made current for the reader that reads the
// word, which takes them at once; no reader looks at them after another token, so a plan
// leaves them as they are, and needs no last look at the token behind it.

// PRC's record of the symbol's name, read again because PRC has changed since.
void Interpreter::readRoutineOf(Symbol& symbol) {
  symbol.isRoutine = routines_.findByName(symbol.name.view());
  if (symbol.isRoutine) symbol.routine = routines_.current();
  symbol.routineVersion = routines_.version();
}

}  // namespace tarnwell
