// The check's reading of the stored lines: the lexer's readToken, skipRemarkLines and
// skipTokens over the same prepared tokens, with the same places.

#include "engine/check_reader.h"

#include "engine/symbols.h"

namespace tarnwell {

namespace {

// The code a skip and a test for a reserved word see: a word by its reserved code.
TokenCode codeOf(const Token& token) {
  return token.kind == TokenKind::Word ? token.symbol->reservedCode : token.code;
}

}  // namespace

void CheckReader::jumpTo(std::int32_t line, std::uint16_t column) {
  const Position position = script_->positionAt(line, column);
  line_ = position.line;
  column_ = position.column;
  run_ = position.run;
  index_ = position.index;
}

const Token* CheckReader::next() {
  for (;;) {
    // Each turn of the loop costs budget, so a change of line is paid for as well as a token.
    budget_->spend();
    if (index_ < run_->count) {
      const Token& token = run_->tokens[index_++];
      // Index and column move before the kind is looked at, so a failure thrown below points
      // behind the malformed token and the next call goes on after it.
      column_ = token.end;
      switch (token.kind) {
        case TokenKind::Fixed:
        case TokenKind::Word:
          lastCode_ = codeOf(token);
          lastText_ = token.text;
          return &token;
        case TokenKind::RemarkOpen:
          skipRemarkLines();
          continue;
        case TokenKind::LexError: throw lexicalFailure(std::string(token.text));
      }
    }
    column_ = run_->endColumn;
    if (line_ >= script_->lineCount()) {
      // The run stays used up, so a further call gives null again, with line_ one higher.
      ++line_;
      lastCode_ = TokenCode::EndOfFile;
      return nullptr;
    }
    run_ = &script_->runAfter(*run_, line_);
    ++line_;
    column_ = 1;
    index_ = 0;
  }
}

// A remark whose "}" is not on its own line ends just behind the first "}" of a later
// line.
void CheckReader::skipRemarkLines() {
  for (;;) {
    budget_->spend();
    if (line_ >= script_->lineCount()) {
      column_ = static_cast<std::uint16_t>(script_->lineText(line_).size() + 1);
      throw lexicalFailure("Remark not closed before EOF");
    }
    ++line_;
    const std::size_t close = script_->firstRemarkEnd(line_);
    if (close != std::string_view::npos) {
      // The index found counts from 0 and columns from 1: a "}" at index 4 is column 5, and
      // reading goes on at column 6.
      jumpTo(line_, static_cast<std::uint16_t>(close + 2));
      return;
    }
  }
}

const Token* CheckReader::peek() const {
  // The copy shares the budget, so peeking spends from it too; a failure leaves this reader's
  // place untouched.
  CheckReader ahead = *this;
  return ahead.next();
}

bool CheckReader::nextIsOnLaterLine() const {
  CheckReader ahead = *this;
  // The end of the file also raises line_, so null is ruled out first.
  return ahead.next() != nullptr && ahead.line_ > line_;
}

CheckFailure CheckReader::lexicalFailure(std::string message) const {
  CheckFailure problem = failure(std::move(message));
  problem.lexical = true;
  return problem;
}

TokenCode CheckReader::peekCode() const {
  const Token* token = peek();
  return token == nullptr ? TokenCode::EndOfFile : codeOf(*token);
}

void CheckReader::expect(TokenCode code, std::string_view text) {
  next();
  if (lastCode_ != code) throw failure(std::string(text) + " Expected!");
}

TokenCode CheckReader::skip(TokenSet stop, TokenSet openers, TokenSet closers) {
  // The token last read counts too: when it is already a stop code, nothing is read.
  if (stop.contains(lastCode_) || lastCode_ == TokenCode::EndOfFile) return lastCode_;
  return skipOnce(stop, openers, closers);
}

TokenCode CheckReader::skipOnce(TokenSet stop, TokenSet openers, TokenSet closers) {
  int depth = 0;
  for (;;) {
    if (next() == nullptr) return TokenCode::EndOfFile;
    const TokenCode code = lastCode_;
    if (openers.contains(code)) {
      ++depth;
    } else if (closers.contains(code)) {
      // Closers are tested before stops, and stops count only at depth 0. With WHILE as opener and
      // WEND as both closer and stop, an inner WHILE raises depth to 1, its WEND lowers it to 0,
      // and the next WEND ends the skip.
      if (depth == 0) return code;
      --depth;
    } else if (code == TokenCode::Switch) {
      // The inner skip has SWITCH as an opener, so deeper ones are counted there without further
      // recursion. If it meets the end of the file, the next read here gives null again.
      skip({}, {TokenCode::Switch}, {TokenCode::EndSwitch});
    } else if (depth == 0 && stop.contains(code)) {
      return code;
    }
  }
}

}  // namespace tarnwell
