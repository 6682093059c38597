// The lexer: reads the prepared tokens of the stored lines (script_text.h), tells what
// each word names from its symbol, and moves the reading position along the lines.
// Reading past the last line gives EndOfFile, again and again; a remark that goes on
// below its line is passed over here, and a malformed token is reported when it is read.

#include <string>

#include "engine/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

void Interpreter::jumpTo(std::int32_t line, std::uint16_t column) { jumpTo(script_.positionAt(line, column)); }


void Interpreter::enterLine(std::int32_t line, std::uint16_t column) { jumpTo(script_.positionAt(line, column)); }

TokenCode Interpreter::nextToken() { return readToken(tokenCode_, tokenText_); }

const Token* Interpreter::nextTokenOnLaterLine() {
  Position place;
  return nextTokenAhead(place);
}

const Token* Interpreter::nextTokenAhead(Position& place) {
  place = position();
  return tokenFrom(place);
}

const Token* Interpreter::tokenFrom(Position& place) {
  for (; place.index >= place.run->count && place.line < lineCount_; ++place.line) {
    place.run = &script_.runAfter(*place.run, place.line);
    place.index = 0;
  }
  return place.index < place.run->count ? &place.run->tokens[place.index] : nullptr;
}

TokenCode Interpreter::peekTokenSlowly() {
  // The next token is looked at where it lies, on this line or the first of the lines
  // after it that has a token.
  if (const Token* token = nextTokenAhead(); token != nullptr) {
    if (token->kind == TokenKind::Fixed) return token->code;
    if (token->kind == TokenKind::Word) return classify(*token->symbol);
  }
  const Position saved = position();
  TokenCode code = tokenCode_;
  std::string_view text;
  readToken(code, text);
  jumpTo(saved);
  return code;
}

void Interpreter::reportExpected(std::string_view text) {
  reportError(std::string(text).append(message::expectedAfterToken));
}

void Interpreter::pushPosition() { positionStack_.push_back({position(), tokenCode_, tokenText_, scopeLevel_}); }

void Interpreter::reportUnbalancedPop() { reportError(message::unbalancedPushPop); }

// Reads one token from the reading position into `code` and `text`.
TokenCode Interpreter::readToken(TokenCode& code, std::string_view& text) {
  for (;;) {
    if (index_ < run_->count) {
      const Token& token = run_->tokens[index_++];
      column_ = token.end;
      switch (token.kind) {
        case TokenKind::Fixed:
          text = token.text;
          lastToken_ = &token;
          return code = token.code;
        case TokenKind::Word:
          text = token.text;
          lastToken_ = &token;
          return code = classify(*token.symbol);
        case TokenKind::RemarkOpen:
          skipRemarkLines();
          continue;
        case TokenKind::LexError: reportError(token.text);
      }
    }
    column_ = run_->endColumn;
    if (lineNumber_ >= lineCount_) {
      ++lineNumber_;
      return code = TokenCode::EndOfFile;
    }
    run_ = &script_.runAfter(*run_, lineNumber_);
    ++lineNumber_;
    column_ = 1;
    index_ = 0;
  }
}

// A remark whose "}" is not on its own line ends just behind the first "}" of a later
// line; reading goes on there.
void Interpreter::skipRemarkLines() {
  for (;;) {
    if (lineNumber_ >= lineCount_) {
      column_ = static_cast<std::uint16_t>(script_.lineText(lineNumber_).size() + 1);
      reportError(message::remarkNotClosed);
    }
    ++lineNumber_;
    const std::size_t close = script_.firstRemarkEnd(lineNumber_);
    if (close != std::string_view::npos) {
      enterLine(lineNumber_, static_cast<std::uint16_t>(close + 2));
      return;
    }
  }
}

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
