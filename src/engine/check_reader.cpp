// The check's reading of the stored lines: the lexer's readToken, skipRemarkLines and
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

void CheckReader::jumpTo(std::int32_t line, std::uint16_t column) {
  const Position position = script_->positionAt(line, column);
  at_.line = position.line;
  at_.column = position.column;
  at_.run = position.run;
  at_.index = position.index;
  at_.lastToken = nullptr;
  aheadKnown_ = false;
}

const Token* CheckReader::next() {
  if (!aheadKnown_) return read();
  aheadKnown_ = false;
  at_ = ahead_;
  return aheadToken_;
}

const Token* CheckReader::read() {
  for (;;) {
    budget_->spend();
    if (at_.index < at_.run->count) {
      const Token& token = at_.run->tokens[at_.index++];
      at_.column = token.end;
      switch (token.kind) {
        case TokenKind::Fixed:
        case TokenKind::Word:
          at_.lastCode = codeOf(token);
          at_.lastText = token.text;
          at_.lastToken = &token;
          return &token;
        case TokenKind::RemarkOpen:
          skipRemarkLines();
          continue;
        case TokenKind::LexError: throw lexicalFailure(std::string(token.text));
      }
    }
    at_.column = at_.run->endColumn;
    if (at_.line >= script_->lineCount()) {
      ++at_.line;
      at_.lastCode = TokenCode::EndOfFile;
      at_.lastToken = nullptr;
      return nullptr;
    }
    at_.run = &script_->runAfter(*at_.run, at_.line);
    ++at_.line;
    at_.column = 1;
    at_.index = 0;
  }
}

// A remark whose "}" is not on its own line ends just behind the first "}" of a later
// line.
void CheckReader::skipRemarkLines() {
  for (;;) {
    budget_->spend();
    if (at_.line >= script_->lineCount()) {
      at_.column = static_cast<std::uint16_t>(script_->lineText(at_.line).size() + 1);
      throw lexicalFailure(std::string(message::remarkNotClosed));
    }
    ++at_.line;
    const std::size_t close = script_->firstRemarkEnd(at_.line);
    if (close != std::string_view::npos) {
      jumpTo(at_.line, static_cast<std::uint16_t>(close + 2));
      return;
    }
  }
}

const Token* CheckReader::peek() const {
  if (!aheadKnown_) {
    CheckReader ahead = *this;
    aheadToken_ = ahead.read();
    ahead_ = ahead.at_;
    aheadKnown_ = true;
  }
  return aheadToken_;
}

bool CheckReader::nextIsOnLaterLine() const { return peek() != nullptr && ahead_.line > at_.line; }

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
  if (at_.lastCode != code) throw failure(std::string(text).append(message::expectedAfterToken));
}

TokenCode CheckReader::skip(TokenSet stop, TokenSet openers, TokenSet closers) {
  if (stop.contains(at_.lastCode) || at_.lastCode == TokenCode::EndOfFile) return at_.lastCode;
  const std::size_t kind = blockEnds_->kindOf(stop, openers, closers);
  std::vector<const Token*> passed;  // the tokens behind which a skip of this kind goes the same way
  if (at_.lastToken != nullptr) {
    if (const ReaderState* end = blockEnds_->findSkip(*at_.lastToken, kind)) {
      at_ = *end;
      aheadKnown_ = false;
      return at_.lastCode;
    }
    passed.push_back(at_.lastToken);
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
    const TokenCode code = at_.lastCode;
    const bool opens = inNestedSwitch ? code == TokenCode::Switch : openers.contains(code);
    const bool closes = inNestedSwitch ? code == TokenCode::EndSwitch : closers.contains(code);
    const bool nestedSwitch = !inNestedSwitch && !opens && !closes && code == TokenCode::Switch;
    if (opens || nestedSwitch) {
      if (!passBlockSeenBefore(*token, code)) {
        blocks.push_back({token, code, nestedSwitch});
        inNestedSwitch = inNestedSwitch || nestedSwitch;
      } else if (at_.lastCode == TokenCode::EndOfFile) {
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
    if (blocks.empty() && at_.lastToken != nullptr) passed.push_back(at_.lastToken);
  }
}

// Goes on behind the end of a block a skip passed over before (at the end of the file
// when it had no end).
bool CheckReader::passBlockSeenBefore(const Token& opener, TokenCode code) {
  const ReaderState* end = blockEnds_->find(opener, code);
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
