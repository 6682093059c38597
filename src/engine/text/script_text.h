#pragma once

// The command file as the lexer reads it. Every stored line is taken apart into tokens
// once, the first time it is read: symbols, literals with their values, operators, and
// words with the name they stand for. Reading a line again is then a walk along an
// array. What can only be told when a token is read stays with the lexer: what a word
// names (that changes as declarations run), remarks that go on into later lines, and the
// errors of malformed tokens, which are reported when (and only when) they are read.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/source_map.h"
#include "engine/text/token_code.h"
#include "values/real.h"

namespace tarnwell {

struct Symbol;
class SymbolTable;
struct Plan;
struct KnownSkip;

// How the lexer turns a prepared token into the current token.
enum class TokenKind : std::uint8_t {
  Fixed,       // a symbol, literal or operator: its code is known
  Word,        // a word: a reserved word, routine, variable or unknown, told when read
  RemarkOpen,  // a "{" whose "}" is not on its line: the remark goes on below
  LexError,    // a string without its closing quote or a malformed number
};

// One token of a line, prepared when the line was first read.
struct Token {
  TokenKind kind = TokenKind::Fixed;  // how it is read
  bool numberConverts = false;        // number literal: whether its text converts to a REAL
  TokenCode code{};                   // Fixed: the token's code
  std::uint16_t end = 0;              // the lexer's column behind it (LexError: of the report)
  std::string_view text;              // the token's text; LexError: the message
  Symbol* symbol = nullptr;           // Word: the name it stands for
  Real number;                        // number literal: its value (zero when it does not convert)
  mutable Plan* plan = nullptr;       // plans of expressions that begin here
  mutable KnownSkip* skips = nullptr; // where skips that begin here have ended
  mutable std::uint32_t planRefusals = 0;  // by plan kind (a bit each): no plan can be made here
};

// The tokens the lexer reads from one column of a line on, up to the end of the line (or
// a remark that runs on, or a malformed token).
struct TokenRun {
  std::vector<Token> tokens;     // in reading order
  std::uint32_t count = 0;       // the number of tokens
  std::uint16_t endColumn = 0;   // the lexer's column once the run's tokens are read
  // The tokens of the next line from its start, once asked for: reading goes on there.
  mutable const TokenRun* nextLine = nullptr;
};

// A reading position: a line, the lexer's column, and the same as a place in a run.
struct Position {
  std::int32_t line = 0;          // line number, 1 for the first
  std::uint16_t column = 0;       // the lexer's column
  const TokenRun* run = nullptr;  // the tokens read from there on
  std::uint32_t index = 0;        // the next token of `run`
};

class ScriptText;

// The whole reading state of a reader: where it stands and the token it read last. It is
// one value, saved by copying it and restored by assigning the copy. The lexer, the plan
// maker and the check all read with it, so that they meet the same tokens at the same
// columns; they differ only in their `Reader`: what a word's code is, and what a
// malformed token or a remark that is never closed does.
//
//   next       := token                  -- the run's next token: reading stands behind it
//               | RemarkOpen skipRemark next
//               | line end next           -- the next line's tokens, from column 1
//               | EndOfFile               -- behind the last line: one line further each time
//   skipRemark := line* closing-line      -- reading goes on behind the first "}" of the line
//               | line* end of file       -- never closed: the column behind the last line
//
// A Reader gives `script()` and `lineCount()`, the lines read; `step()`, called for each
// token, line and remark line passed (the check's budget); `codeOf(word)`, a word's code;
// and `malformed(cursor, token)` and `remarkNotClosed(cursor)`, which do not return. The
// end of the file leaves the current token's text and token as they were.
struct TokenCursor {
  Position position;                      // where reading goes on
  TokenCode code = TokenCode::EndOfFile;  // the token last read, as the reader tells it
  std::string_view text;                  // its text
  const Token* last = nullptr;            // the token last read; null behind a remark that ran on

  // The reading position, reading going on at `at`, and the whole state. They copy
  // field by field: the fields are written one at a time as tokens are read, and one
  // wide load of fields just stored one by one would wait for those stores.
  Position here() const { return {position.line, position.column, position.run, position.index}; }
  TokenCursor copy() const { return {here(), code, text, last}; }
  void moveTo(const Position& at) {
    position.line = at.line;
    position.column = at.column;
    position.run = at.run;
    position.index = at.index;
  }
  // The next token of the run, not yet read; null at the end of the run.
  const Token* upcoming() const {
    return position.index < position.run->count ? &position.run->tokens[position.index] : nullptr;
  }
  // Reads `token`, the upcoming one, whose code is `tokenCode`.
  void take(const Token& token, TokenCode tokenCode) {
    ++position.index;
    position.column = token.end;
    text = token.text;
    last = &token;
    code = tokenCode;
  }
  // Stands at `at` behind `token`, read last with `tokenCode` as its code.
  void standBehind(const Position& at, const Token& token, TokenCode tokenCode) {
    moveTo(at);
    code = tokenCode;
    text = token.text;
    last = &token;
  }
  // Reads the next token (see above); null at the end of the file.
  template <class Reader>
  const Token* next(Reader& reader);
  // Passes over a remark that runs on below the line reading stands on; false when no
  // later line closes it.
  template <class Reader>
  bool skipRemark(Reader& reader);
  // The next token where it lies, on the line of `place` or the first later line with
  // one, without reading it: `place` is moved to it. Null at the end of the file; a
  // remark that runs on and a malformed token are given as they stand.
  template <class Reader>
  static const Token* tokenFrom(Position& place, Reader& reader);
};

class ScriptText {
 public:
  explicit ScriptText(SymbolTable& symbols) : symbols_(symbols) {}
  ScriptText(const ScriptText&) = delete;
  ScriptText& operator=(const ScriptText&) = delete;

  // Forgets every line and every prepared token.
  void clear();
  // Adds the next line; its text must stay valid as long as the lines are kept.
  void addLine(std::string_view text);
  // Makes room for the lines of `contents`, so that adding them allocates once.
  void reserveLinesOf(std::string_view contents) {
    lines_.reserve(lines_.size() + static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
  }
  std::int32_t lineCount() const { return static_cast<std::int32_t>(lines_.size()); }
  // The text of a line; empty for a number outside the file.
  std::string_view lineText(std::int32_t line) const;
  // Where the first "}" of a line is (0-based), or npos.
  std::size_t firstRemarkEnd(std::int32_t line) const;
  // The reading position at `column` of `line`, as the lexer reads on from there. A line
  // outside the file has no tokens.
  Position positionAt(std::int32_t line, std::uint16_t column);
  // Where the lines came from, when the host put them together from pieces; kept until
  // the lines are forgotten.
  void setPlaces(SourceMap places) { places_ = std::move(places); }
  // The place in the user's text that a report at `line` and `column` stands for.
  SourcePlace placeOf(std::int32_t line, std::uint16_t column) const { return places_.placeOf(line, column); }
  // The tokens of the line after `line` (which `run` was read from), from its start.
  const TokenRun& runAfter(const TokenRun& run, std::int32_t line) {
    if (run.nextLine == nullptr) run.nextLine = positionAt(line + 1, 1).run;
    return *run.nextLine;
  }

 private:
  // One stored line and the runs prepared from it.
  struct Line {
    std::string_view text;                                     // the line as stored
    std::size_t remarkEnd;                                     // first "}", or npos
    std::unique_ptr<TokenRun> fromStart;                       // tokens from column 1
    std::map<std::uint16_t, std::unique_ptr<TokenRun>> others;  // tokens from other columns
  };

  TokenRun tokenize(std::string_view text, std::uint16_t column);
  TokenRun tokenizeTokens(std::string_view text, std::uint16_t column);
  std::string_view keep(std::string text);
  Token tokenAt(std::string_view line, std::size_t at);
  Token stringToken(std::string_view line, std::size_t start);

  SymbolTable& symbols_;                                  // where words find their names
  std::vector<Line> lines_;                               // line n at index n - 1
  std::map<std::pair<std::int32_t, std::uint16_t>, std::unique_ptr<TokenRun>> outside_;  // runs outside the file
  std::deque<std::string> texts_;                         // token texts not found in a line
  std::vector<Token> gathered_;                           // the tokens of the run being made
  SourceMap places_;                                      // where the lines came from; empty: from the file
};

template <class Reader>
const Token* TokenCursor::next(Reader& reader) {
  for (;;) {
    reader.step();
    if (position.index < position.run->count) {
      const Token& token = position.run->tokens[position.index++];
      position.column = token.end;
      switch (token.kind) {
        case TokenKind::Fixed:
          text = token.text;
          last = &token;
          code = token.code;
          return &token;
        case TokenKind::Word:
          text = token.text;
          last = &token;
          code = reader.codeOf(token);
          return &token;
        case TokenKind::RemarkOpen:
          if (!skipRemark(reader)) reader.remarkNotClosed(*this);
          continue;
        case TokenKind::LexError: reader.malformed(*this, token);
      }
    }
    position.column = position.run->endColumn;
    if (position.line >= reader.lineCount()) {
      ++position.line;
      code = TokenCode::EndOfFile;
      return nullptr;
    }
    position.run = &reader.script().runAfter(*position.run, position.line);
    ++position.line;
    position.column = 1;
    position.index = 0;
  }
}

template <class Reader>
bool TokenCursor::skipRemark(Reader& reader) {
  ScriptText& script = reader.script();
  for (;;) {
    reader.step();
    if (position.line >= reader.lineCount()) {
      position.column = static_cast<std::uint16_t>(script.lineText(position.line).size() + 1);
      return false;
    }
    ++position.line;
    const std::size_t close = script.firstRemarkEnd(position.line);
    if (close != std::string_view::npos) {
      position = script.positionAt(position.line, static_cast<std::uint16_t>(close + 2));
      last = nullptr;
      return true;
    }
  }
}

template <class Reader>
const Token* TokenCursor::tokenFrom(Position& place, Reader& reader) {
  for (; place.index >= place.run->count && place.line < reader.lineCount(); ++place.line) {
    place.run = &reader.script().runAfter(*place.run, place.line);
    place.index = 0;
  }
  return place.index < place.run->count ? &place.run->tokens[place.index] : nullptr;
}

}  // namespace tarnwell
