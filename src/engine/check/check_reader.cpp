// The check's reading of the stored lines: the lexer's cursor (script_text.h) and
// skipTokens over the same prepared tokens, with the same places.

#include "engine/check/check_reader.h"

#include <algorithm>

#include "engine/messages.h"
#include "engine/run/symbols.h"
#include "engine/text/token_skip.h"

namespace tarnwell {

namespace {

// The code a skip and a test for a reserved word see: a word by its reserved code.
TokenCode codeOf(const Token& token) {
  return token.kind == TokenKind::Word ? token.symbol->reservedCode : token.code;
}

}  // namespace

std::size_t BlockEnds::kindOf(TokenSet stop, TokenSet openers, TokenSet closers) {
  const std::array<TokenSet, 3> kind{stop, openers, closers};
  const auto found = std::find(kinds_.begin(), kinds_.end(), kind);
  if (found != kinds_.end()) return static_cast<std::size_t>(found - kinds_.begin());
  kinds_.push_back(kind);
  return kinds_.size() - 1;
}

// How the check reads with the cursor: a word by its reserved code, every token, line
// and remark line passed spent from the budget, and a malformed token or a remark that
// is never closed thrown as the failure the lexer would report there.
struct CheckReader::Reading {
  ScriptText& lines;     // the lines read
  CheckBudget& budget;   // spent by every token read

  ScriptText& script() const { return lines; }
  std::int32_t lineCount() const { return lines.lineCount(); }
  void step() const { budget.spend(); }
  static TokenCode codeOf(const Token& word) { return word.symbol->reservedCode; }
  [[noreturn]] static void malformed(const TokenCursor& at, const Token& token) {
    throw lexicalFailure(at, std::string(token.text));
  }
  [[noreturn]] static void remarkNotClosed(const TokenCursor& at) {
    throw lexicalFailure(at, std::string(message::remarkNotClosed));
  }
  static CheckFailure lexicalFailure(const TokenCursor& at, std::string message) {
    return {at.position.line, at.position.column, std::move(message), true};
  }
};

void CheckReader::jumpTo(std::int32_t line, std::uint16_t column) {
  at_.position = script_->positionAt(line, column);
  at_.last = nullptr;
  aheadKnown_ = false;
}

const Token* CheckReader::next() {
  if (!aheadKnown_) return read(at_);
  aheadKnown_ = false;
  at_ = ahead_;
  return aheadToken_;
}

const Token* CheckReader::read(TokenCursor& cursor) const {
  Reading reading{*script_, *budget_};
  return cursor.next(reading);
}

const Token* CheckReader::peek() const {
  if (!aheadKnown_) {
    TokenCursor ahead = at_;
    aheadToken_ = read(ahead);
    ahead_ = ahead;
    aheadKnown_ = true;
  }
  return aheadToken_;
}

bool CheckReader::nextIsOnLaterLine() const { return peek() != nullptr && ahead_.position.line > at_.position.line; }

TokenCode CheckReader::peekCode() const {
  const Token* token = peek();
  return token == nullptr ? TokenCode::EndOfFile : codeOf(*token);
}

void CheckReader::expect(TokenCode code, std::string_view text) {
  next();
  if (at_.code != code) throw failure(std::string(text).append(message::expectedAfterToken));
}

// How the check skips: every block passed over is noted where it ends, and passed at
// once when it is met again (at the end of the file when it had no end); a nested
// SWITCH is such a block.
class CheckReader::BlockSkip {
 public:
  BlockSkip(CheckReader& reader, std::vector<const Token*>& passed) : reader_(reader), passed_(passed) {}

  const Token* next() { return reader_.next(); }
  TokenCode code() const { return reader_.at_.code; }
  bool passSeenBlock(const Token& opener, TokenCode code) {
    const TokenCursor* end = reader_.blockEnds_->find(opener, code);
    if (end == nullptr) return false;
    reader_.at_ = *end;
    reader_.aheadKnown_ = false;
    return true;
  }
  void opened(const Token& opener, TokenCode code) { open_.push_back({&opener, code}); }
  void closed() {
    reader_.blockEnds_->note(*open_.back().first, open_.back().second, reader_.at_);
    open_.pop_back();
  }
  void endOfFile(int depth) {
    for (; depth > 0; --depth) closed();
  }
  void passed() {
    if (open_.empty() && reader_.at_.last != nullptr) passed_.push_back(reader_.at_.last);
  }
  void passSwitch(const Token& word) {
    if (passSeenBlock(word, TokenCode::Switch)) return;
    opened(word, TokenCode::Switch);
    skipOver(*this, {}, {TokenCode::Switch}, {TokenCode::EndSwitch});
    closed();
  }

 private:
  CheckReader& reader_;                                // the reader that skips
  std::vector<const Token*>& passed_;                  // the tokens passed outside the blocks
  std::vector<std::pair<const Token*, TokenCode>> open_;  // the blocks begun and not ended, innermost last
};

TokenCode CheckReader::skip(TokenSet stop, TokenSet openers, TokenSet closers) {
  if (stop.contains(at_.code) || at_.code == TokenCode::EndOfFile) return at_.code;
  const std::size_t kind = blockEnds_->kindOf(stop, openers, closers);
  std::vector<const Token*>& passed = blockEnds_->passedRoom();  // behind these a skip of this kind goes the same way
  if (at_.last != nullptr) {
    if (const TokenCursor* end = blockEnds_->findSkip(*at_.last, kind)) {
      at_ = *end;
      aheadKnown_ = false;
      return at_.code;
    }
    passed.push_back(at_.last);
  }
  BlockSkip blockSkip(*this, passed);
  const TokenCode code = skipOver(blockSkip, stop, openers, closers);
  for (const Token* token : passed) blockEnds_->noteSkip(*token, kind, at_);
  return code;
}

}  // namespace tarnwell
