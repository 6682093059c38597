#pragma once

// How the check of a command file reads it: the tokens the lexer would read from a
// place on, over line ends and remarks, the place where a report made now would point,
// and the skips that pass over code that does not run. It reads the prepared tokens of
// the stored lines (script_text.h) exactly as the lexer does, but tells nothing of what
// a word names: that depends on the run, and is the check's own business.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/script_text.h"
#include "engine/token_code.h"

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

class CheckReader {
 public:
  CheckReader(ScriptText& script, CheckBudget& budget) : script_(&script), budget_(&budget) {}

  // Reading goes on at `column` of `line`, as the lexer's jumpTo.
  void jumpTo(std::int32_t line, std::uint16_t column);
  // Reads the next token as nextToken does; null at the end of the file. A malformed
  // token, or a remark that is never closed, throws the failure the lexer reports;
  // reading then goes on behind it.
  const Token* next();
  // The next token, read by a copy as peekToken reads it (and failing as it does); the
  // reader stays where it is.
  const Token* peek() const;
  // The code of the next token: a word's reserved code (UnknownIdentifier for any other
  // word), EndOfFile at the end. Enough wherever a symbol or a reserved word is asked for.
  TokenCode peekCode() const;
  // The code of the token last read, words by their reserved code; EndOfFile once the
  // end was read.
  TokenCode lastCode() const { return lastCode_; }
  // The text of the current token, as the lexer keeps it: the end of the file leaves it.
  std::string_view lastText() const { return lastText_; }
  ReadPlace place() const { return {line_, column_}; }
  // Whether the next token lies on a later line than the token last read.
  bool nextIsOnLaterLine() const;
  // A failure with `message`, reported here.
  CheckFailure failure(std::string message) const { return {line_, column_, std::move(message)}; }
  // Reads the next token and fails with `text` + " Expected!" unless its code is
  // `code`, as expectToken.
  void expect(TokenCode code, std::string_view text);
  // Passes over tokens as skipTokens does, counting `openers` and `closers`; a nested
  // SWITCH is passed over whole. Gives the code of the token that ended the skip.
  TokenCode skip(TokenSet stop, TokenSet openers, TokenSet closers);

 private:
  void skipRemarkLines();
  CheckFailure lexicalFailure(std::string message) const;
  TokenCode skipOnce(TokenSet stop, TokenSet openers, TokenSet closers);

  ScriptText* script_;       // the lines read
  CheckBudget* budget_;      // spent by every token read
  std::int32_t line_ = 0;    // the current line
  std::uint16_t column_ = 0; // the column behind the token last read
  const TokenRun* run_ = nullptr;  // the tokens being read
  std::uint32_t index_ = 0;  // the next token of run_
  TokenCode lastCode_ = TokenCode::EndOfFile;  // the token last read
  std::string_view lastText_;  // its text
};

}  // namespace tarnwell
