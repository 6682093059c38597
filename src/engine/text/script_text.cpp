#include "engine/text/script_text.h"

#include "engine/messages.h"
#include "engine/text/reserved_words.h"
#include "engine/run/symbols.h"
#include "engine/text/words.h"

namespace tarnwell {

namespace {

constexpr CharacterSet wordDelimiters("\t (),:;[]");

bool isBlank(char character) { return character == ' ' || character == '\t'; }
bool isDigit(char character) { return character >= '0' && character <= '9'; }

TokenCode singleCharacterToken(char character) {
  switch (character) {
    case '%': return TokenCode::Percent;
    case '(': return TokenCode::LeftParen;
    case ')': return TokenCode::RightParen;
    case '*': return TokenCode::Star;
    case '+': return TokenCode::Plus;
    case ',': return TokenCode::Comma;
    case '-': return TokenCode::Minus;
    case '/': return TokenCode::Slash;
    case ';': return TokenCode::Semicolon;
    case '[': return TokenCode::LeftBracket;
    case ']': return TokenCode::RightBracket;
    default: return TokenCode::Remark;  // not a single-character token
  }
}

TokenCode operatorToken(std::string_view text) {
  if (text == ":") return TokenCode::Colon;
  if (text == ":=") return TokenCode::Assign;
  if (text == "=") return TokenCode::Equal;
  if (text == ">") return TokenCode::Greater;
  if (text == "<") return TokenCode::Less;
  if (text == "<>") return TokenCode::NotEqual;
  if (text == ">=") return TokenCode::GreaterEqual;
  if (text == "<=") return TokenCode::LessEqual;
  return TokenCode::InvalidOperator;
}

bool hasSmallLetters(std::string_view word) {
  for (const char character : word) {
    if (character >= 'a' && character <= 'z') return true;
  }
  return false;
}

Token fixedToken(TokenCode code, std::string_view text, std::size_t end) {
  Token token;
  token.code = code;
  token.text = text;
  token.end = static_cast<std::uint16_t>(end);
  return token;
}

Token errorToken(std::string_view message, std::size_t column) {
  Token token = fixedToken(TokenCode::ErrorToken, message, column);
  token.kind = TokenKind::LexError;
  return token;
}

// Digits, at most one period before any E, one E, and one sign after the E. A token that
// breaks these rules is an error token whose column is just behind the character at fault.
Token numberToken(std::string_view line, std::size_t start) {
  bool period = false;
  bool exponent = false;
  bool sign = false;
  std::size_t index = start;
  for (; index < line.size(); ++index) {
    const char character = line[index];
    if (isDigit(character)) continue;
    if (character == '.') {
      if (period || exponent) return errorToken(message::improperPlaceForPeriod, index + 2);
      period = true;
    } else if (character == 'E' || character == 'e') {
      if (exponent) return errorToken(message::multipleExponents, index + 2);
      exponent = true;
    } else if ((character == '+' || character == '-') && exponent && !sign) {
      sign = true;
    } else {
      break;
    }
  }
  const std::string_view text = line.substr(start, index - start);
  Token token = fixedToken((period || exponent) ? TokenCode::RealLiteral : TokenCode::IntegerLiteral, text, index + 1);
  token.numberConverts = convertNumber(text, token.number) == 0;
  return token;
}

}  // namespace

void ScriptText::clear() {
  lines_.clear();
  outside_.clear();
  texts_.clear();
  places_ = {};
}

void ScriptText::addLine(std::string_view text) { lines_.push_back({text, text.find('}'), nullptr, {}}); }

std::string_view ScriptText::lineText(std::int32_t line) const {
  if (line < 1 || line > lineCount()) return {};
  return lines_[static_cast<std::size_t>(line - 1)].text;
}

std::size_t ScriptText::firstRemarkEnd(std::int32_t line) const {
  if (line < 1 || line > lineCount()) return std::string_view::npos;
  return lines_[static_cast<std::size_t>(line - 1)].remarkEnd;
}

std::string_view ScriptText::keep(std::string text) { return texts_.emplace_back(std::move(text)); }

Position ScriptText::positionAt(std::int32_t line, std::uint16_t column) {
  Position position{line, column, nullptr, 0};
  if (line < 1 || line > lineCount()) {
    std::unique_ptr<TokenRun>& empty = outside_[{line, column}];
    if (!empty) empty = std::make_unique<TokenRun>(TokenRun{{}, 0, column});
    position.run = empty.get();
    return position;
  }
  Line& stored = lines_[static_cast<std::size_t>(line - 1)];
  if (!stored.fromStart) stored.fromStart = std::make_unique<TokenRun>(tokenize(stored.text, 1));
  const TokenRun& fromStart = *stored.fromStart;
  if (column == 1) {
    position.run = &fromStart;
    return position;
  }
  // A column just behind a token of the run from the start reads on as that run does.
  const auto& tokens = fromStart.tokens;
  std::size_t low = 0;
  std::size_t high = tokens.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (tokens[middle].end < column) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < tokens.size() && tokens[low].end == column && tokens[low].kind != TokenKind::LexError &&
      tokens[low].kind != TokenKind::RemarkOpen) {
    position.run = &fromStart;
    position.index = static_cast<std::uint32_t>(low + 1);
    return position;
  }
  std::unique_ptr<TokenRun>& other = stored.others[column];
  if (!other) other = std::make_unique<TokenRun>(tokenize(stored.text, column));
  position.run = other.get();
  return position;
}

// A string literal from its opening quote at `start`: the same quote closes it, and two
// of them in a row stand for one. Its text is a view into the line unless doubled quotes
// made it differ.
Token ScriptText::stringToken(std::string_view line, std::size_t start) {
  const char quote = line[start];
  std::string text;
  std::size_t index = start + 1;
  for (; index < line.size(); ++index) {
    if (line[index] != quote) {
      text += line[index];
    } else if (index + 1 < line.size() && line[index + 1] == quote) {
      text += quote;
      ++index;
    } else {
      const std::string_view inLine = line.substr(start + 1, index - start - 1);
      return fixedToken(TokenCode::StringLiteral, inLine == text ? inLine : keep(std::move(text)), index + 2);
    }
  }
  return errorToken(message::stringNotTerminated, line.size() + 1);
}

// The token that begins at `at` (no blank and no remark): a literal, an operator, a
// character of its own or a word.
Token ScriptText::tokenAt(std::string_view line, std::size_t at) {
  const char first = line[at];
  if (first == '"' || first == '\'') return stringToken(line, at);
  if (isDigit(first)) return numberToken(line, at);
  if (first == ':' || first == '<' || first == '=' || first == '>') {
    std::size_t end = at + 1;
    if (end < line.size() && (line[end] == '=' || line[end] == '>' || line[end] == '<')) ++end;
    const std::string_view text = line.substr(at, end - at);
    return fixedToken(operatorToken(text), text, end + 1);
  }
  if (const TokenCode single = singleCharacterToken(first); single != TokenCode::Remark) {
    return fixedToken(single, line.substr(at, 1), at + 2);
  }
  auto wordColumn = static_cast<std::uint16_t>(at + 1);
  const std::string_view word = readWord(line, wordColumn, wordDelimiters);
  const std::string_view text = hasSmallLetters(word) ? keep(upperCase(word)) : word;
  Token token = fixedToken(TokenCode::UnknownIdentifier, text, wordColumn);
  token.kind = TokenKind::Word;
  token.symbol = &symbols_.intern(text.substr(0, nameWidth), reservedWordCode);
  return token;
}

// Reads the tokens of `line` from `column` on, as the lexer would read them there. A
// remark closed on the line is passed over; one left open ends the line's tokens. They
// are gathered in a buffer kept for every line and the run gets them in one allocation
// of their number: growing the run's own vector token by token allocated several times
// per line, a large part of reading a command file once (the check, the fuzzer).
TokenRun ScriptText::tokenizeTokens(std::string_view line, std::uint16_t column) {
  TokenRun run;
  if (column == 0) return run;  // a line whose reading is over before it began
  std::vector<Token>& tokens = gathered_;
  tokens.clear();
  std::size_t at = column - 1u;
  for (;;) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size()) {
      run.endColumn = static_cast<std::uint16_t>(std::max<std::size_t>(column, line.size() + 1));
      break;
    }
    if (line[at] == '{') {
      const std::size_t close = line.find('}', at + 1);
      if (close != std::string_view::npos) {
        at = close + 1;
        continue;
      }
      Token open = fixedToken(TokenCode::Remark, {}, at + 2);
      open.kind = TokenKind::RemarkOpen;
      tokens.push_back(open);
      break;
    }
    const Token token = tokenAt(line, at);
    tokens.push_back(token);
    if (token.kind == TokenKind::LexError) break;
    at = token.end - 1u;
  }
  run.tokens.assign(tokens.begin(), tokens.end());
  return run;
}

// The tokens of a run are all there: their number is noted.
TokenRun ScriptText::tokenize(std::string_view line, std::uint16_t column) {
  TokenRun run = tokenizeTokens(line, column);
  run.count = static_cast<std::uint32_t>(run.tokens.size());
  return run;
}

}  // namespace tarnwell
