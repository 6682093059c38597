#pragma once

// How the check of a command file reads it: the tokens the lexer would read from a
// place on, over line ends and remarks, the place where a report made now would point,
// and the skips that pass over code that does not run. It reads the prepared tokens of
// the stored lines (script_text.h) exactly as the lexer does, but tells nothing of what
// a word names: that depends on the run, and is the check's own business.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/text/script_text.h"
#include "engine/text/token_code.h"

namespace tarnwell {

// A problem the run would report here: the lexer's line and column at the report, and
// the message.
struct CheckFailure {
  std::int32_t line = 0;     // the lexer's line number
  std::uint16_t column = 0;  // the lexer's column
  std::string message;       // as the run reports it
  bool lexical = false;      // a malformed token or an open remark: the rest of its line is never read
};

// Where a reader stands: the lexer's line and column behind the token last read.
struct ReadPlace {
  std::int32_t line = 0;     // line number; past the last line once the end was read
  std::uint16_t column = 0;  // the column behind the token last read
  friend bool operator==(const ReadPlace&, const ReadPlace&) = default;
};

// The work one check may do, in tokens read, so that no command file makes it slow: a
// check that has spent it all ends where it is.
class CheckBudget {
 public:
  // Thrown when the budget is spent.
  struct Spent {};
  // Enough for every command file of ordinary shape many times over; a file whose
  // unended blocks and malformed statements multiply the ways through it would otherwise
  // take seconds (and ten times that under the sanitizers).
  static constexpr std::uint64_t standardTokens = 2'000'000;

  explicit CheckBudget(std::uint64_t tokens) : left_(tokens) {}
  void spend() {
    if (left_ == 0) throw Spent{};
    --left_;
  }

 private:
  std::uint64_t left_;  // tokens still to be read
};

// Where the blocks that skips have passed over end: from behind the word that opens a
// block (a loop head, IF, CASE, a nested SWITCH) to behind the word that closes it, or
// to the end of the file. A skip that meets the block again goes straight there, so that
// nested blocks, each passed over from its own head, cost one reading of the file. And
// where each skip ended, for every token it passed outside the blocks within: a skip of
// the same words that begins behind one of them ends there too (the arms of a SWITCH,
// each passed over to the same ENDSWITCH).
class BlockEnds {
 public:
  // Where the block that `opener` opens, counting `code` words, was seen to end.
  const TokenCursor* find(const Token& opener, TokenCode code) const { return findIn(blocks_, &opener, code); }
  void note(const Token& opener, TokenCode code, const TokenCursor& end) { blocks_.insert_or_assign({&opener, code}, end); }
  // The number of the skips of these stop words, openers and closers.
  std::size_t kindOf(TokenSet stop, TokenSet openers, TokenSet closers);
  // Where a skip of `kind` that begins behind `token` ends.
  const TokenCursor* findSkip(const Token& token, std::size_t kind) const { return findIn(skips_, &token, kind); }
  void noteSkip(const Token& token, std::size_t kind, const TokenCursor& end) { skips_.insert_or_assign({&token, kind}, end); }
  // Room for the tokens one skip passes, emptied: skips do not nest, and one kept room
  // spares each skip growing a vector of its own.
  std::vector<const Token*>& passedRoom() {
    passed_.clear();
    return passed_;
  }

 private:
  template <typename Second>
  struct KeyHash {
    std::size_t operator()(const std::pair<const Token*, Second>& key) const {
      return std::hash<const Token*>{}(key.first) ^ static_cast<std::size_t>(key.second);
    }
  };
  template <typename Second>
  using EndsBy = std::unordered_map<std::pair<const Token*, Second>, TokenCursor, KeyHash<Second>>;
  template <typename Second>
  static const TokenCursor* findIn(const EndsBy<Second>& ends, const Token* token, Second second) {
    const auto found = ends.find({token, second});
    return found == ends.end() ? nullptr : &found->second;
  }

  EndsBy<TokenCode> blocks_;    // by the opening word and the words counted
  EndsBy<std::size_t> skips_;   // by the token a skip began behind and its kind
  std::vector<std::array<TokenSet, 3>> kinds_;  // the stop words, openers and closers of each kind
  std::vector<const Token*> passed_;            // the room passedRoom gives
};

class CheckReader {
 public:
  CheckReader(ScriptText& script, CheckBudget& budget, BlockEnds& blockEnds)
      : script_(&script), budget_(&budget), blockEnds_(&blockEnds) {}

  // Reading goes on at `column` of `line`, as the lexer's jumpTo.
  void jumpTo(std::int32_t line, std::uint16_t column);
  // Reads the next token as nextToken does; null at the end of the file. A malformed
  // token, or a remark that is never closed, throws the failure the lexer reports;
  // reading then goes on behind it.
  const Token* next();
  // The next token, read as peekToken reads it (and failing as it does); the reader
  // stays where it is. The token is read once: the next() behind a peek takes it.
  const Token* peek() const;
  // The code of the next token: a word's reserved code (UnknownIdentifier for any other
  // word), EndOfFile at the end. Enough wherever a symbol or a reserved word is asked for.
  TokenCode peekCode() const;
  // The code of the token last read, words by their reserved code; EndOfFile once the
  // end was read.
  TokenCode lastCode() const { return at_.code; }
  // The text of the current token, as the lexer keeps it: the end of the file leaves it.
  std::string_view lastText() const { return at_.text; }
  ReadPlace place() const { return {at_.position.line, at_.position.column}; }
  // Whether the next token lies on a later line than the token last read.
  bool nextIsOnLaterLine() const;
  // A failure with `message`, reported here.
  CheckFailure failure(std::string_view message) const {
    return {at_.position.line, at_.position.column, std::string(message)};
  }
  // Reads the next token and fails with `text` + message::expectedAfterToken unless its code is
  // `code`, as expectToken.
  void expect(TokenCode code, std::string_view text);
  // Passes over tokens as skipTokens does, counting `openers` and `closers`; a nested
  // SWITCH is passed over whole. Gives the code of the token that ended the skip.
  TokenCode skip(TokenSet stop, TokenSet openers, TokenSet closers);

 private:
  struct Reading;
  class BlockSkip;
  const Token* read(TokenCursor& cursor) const;

  ScriptText* script_;       // the lines read
  CheckBudget* budget_;      // spent by every token read
  BlockEnds* blockEnds_;     // where the blocks skips have passed over end
  TokenCursor at_;           // where the reader stands; its token null after a jump
  mutable TokenCursor ahead_;  // behind the next token, once peeked
  mutable const Token* aheadToken_ = nullptr;  // the next token, once peeked
  mutable bool aheadKnown_ = false;  // whether ahead_ and aheadToken_ hold it
};

}  // namespace tarnwell
