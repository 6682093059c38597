// The check's reading of the stored lines: the lexer's cursor (script_text.h) and
// skipTokens over the same prepared tokens, with the same places.

#include "engine/check_reader.h"

#include <algorithm>

#include "engine/messages.h"
#include "engine/symbols.h"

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

TokenCode CheckReader::skip(TokenSet stop, TokenSet openers, TokenSet closers) {
  if (stop.contains(at_.code) || at_.code == TokenCode::EndOfFile) return at_.code;
  const std::size_t kind = blockEnds_->kindOf(stop, openers, closers);
  std::vector<const Token*> passed;  // the tokens behind which a skip of this kind goes the same way
  if (at_.last != nullptr) {
    if (const TokenCursor* end = blockEnds_->findSkip(*at_.last, kind)) {
      at_ = *end;
      aheadKnown_ = false;
      return at_.code;
    }
    passed.push_back(at_.last);
  }
  const TokenCode code = skipOnce(stop, openers, closers, passed);
  for (const Token* token : passed) blockEnds_->noteSkip(*token, kind, at_);
  return code;
}

// Counts the blocks it passes over on a stack of its own, and notes where each ends; a
// block seen before is passed at once. Within a nested SWITCH only SWITCH and ENDSWITCH
// count, as the run's skip passes it over by a skip of its own.
TokenCode CheckReader::skipOnce(TokenSet stop, TokenSet openers, TokenSet closers,
                                std::vector<const Token*>& passed) {
  std::vector<SkippedBlock> blocks;  // innermost last
  bool inNestedSwitch = false;       // a nested SWITCH is among them
  for (;;) {
    const Token* token = next();
    if (token == nullptr) return endSkipAtEndOfFile(blocks, inNestedSwitch);
    const TokenCode code = at_.code;
    const bool opens = inNestedSwitch ? code == TokenCode::Switch : openers.contains(code);
    const bool closes = inNestedSwitch ? code == TokenCode::EndSwitch : closers.contains(code);
    const bool nestedSwitch = !inNestedSwitch && !opens && !closes && code == TokenCode::Switch;
    if (opens || nestedSwitch) {
      if (!passBlockSeenBefore(*token, code)) {
        blocks.push_back({token, code, nestedSwitch});
        inNestedSwitch = inNestedSwitch || nestedSwitch;
      } else if (at_.code == TokenCode::EndOfFile) {
        return endSkipAtEndOfFile(blocks, inNestedSwitch || nestedSwitch);
      }
    } else if (closes) {
      if (blocks.empty()) return code;
      blockEnds_->note(*blocks.back().opener, blocks.back().code, at_);
      if (blocks.back().nestedSwitch) inNestedSwitch = false;
      blocks.pop_back();
    } else if (blocks.empty() && stop.contains(code)) {
      return code;
    }
    if (blocks.empty() && at_.last != nullptr) passed.push_back(at_.last);
  }
}

// Goes on behind the end of a block a skip passed over before (at the end of the file
// when it had no end).
bool CheckReader::passBlockSeenBefore(const Token& opener, TokenCode code) {
  const TokenCursor* end = blockEnds_->find(opener, code);
  if (end == nullptr) return false;
  at_ = *end;
  aheadKnown_ = false;
  return true;
}

// The blocks still open end at the end of the file. The run's skip of a nested SWITCH
// reads the end there, and the skip around it reads it once more: the blocks around the
// nested SWITCH end where that second reading leaves the reader.
TokenCode CheckReader::endSkipAtEndOfFile(const std::vector<SkippedBlock>& blocks, bool inNestedSwitch) {
  const auto nestedSwitch = std::find_if(blocks.begin(), blocks.end(), [](const SkippedBlock& block) {
    return block.nestedSwitch;
  });
  for (auto block = nestedSwitch; block != blocks.end(); ++block) blockEnds_->note(*block->opener, block->code, at_);
  if (inNestedSwitch) next();
  for (auto block = blocks.begin(); block != nestedSwitch; ++block) blockEnds_->note(*block->opener, block->code, at_);
  return TokenCode::EndOfFile;
}

}  // namespace tarnwell
