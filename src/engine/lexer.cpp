// The lexer: reads the stored lines token by token. A token's text is a view into the
// current line where it can be; uppercased words and string literals with doubled quotes
// are built in a buffer of the interpreter.

#include <string>

#include "engine/interpreter.h"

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

// The word uppercased: a view into the line when it has no small letters, else a copy
// in `buffer`.
std::string_view upperCaseWord(std::string_view word, char* buffer) {
  std::size_t index = 0;
  while (index < word.size() && !(word[index] >= 'a' && word[index] <= 'z')) ++index;
  if (index == word.size()) return word;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char character = word[i];
    buffer[i] = (character >= 'a' && character <= 'z') ? static_cast<char>(character - 'a' + 'A') : character;
  }
  return {buffer, word.size()};
}

}  // namespace

void Interpreter::loadLine(std::int32_t line) {
  lineText_ = code_.findLine(line) ? code_.current().text.view() : std::string_view{};
}

void Interpreter::jumpTo(std::int32_t line, std::uint16_t column) {
  lineNumber_ = line;
  column_ = column;
  loadLine(line);
}

TokenCode Interpreter::nextToken() {
  if (errorFlag_) return tokenCode_ = TokenCode::ErrorToken;
  readOneToken(tokenCode_, tokenText_, tokenBuffer_);
  return tokenCode_;
}

TokenCode Interpreter::peekToken() {
  if (errorFlag_) return TokenCode::ErrorToken;
  const std::int32_t line = lineNumber_;
  const std::uint16_t column = column_;
  const std::string_view text = lineText_;
  TokenCode code = tokenCode_;
  std::string_view peekedText;
  readOneToken(code, peekedText, peekBuffer_);
  lineNumber_ = line;
  column_ = column;
  lineText_ = text;
  return code;
}

void Interpreter::expectToken(TokenCode code, std::string_view text) {
  if (nextToken() != code) reportError(std::string(text) + " Expected!");
}

void Interpreter::pushPosition() {
  SavedPosition& saved = positionStack_.emplace_back();
  saved.lineNumber = lineNumber_;
  saved.tokenCode = tokenCode_;
  saved.tokenText.assign(tokenText_);
  saved.scopeLevel = scopeLevel_;
  saved.column = column_;
}

void Interpreter::popPosition() {
  if (positionStack_.empty()) reportError("Internal : Unbalanced Push/Pop Pos");
  const SavedPosition& saved = positionStack_.back();
  lineNumber_ = saved.lineNumber;
  tokenCode_ = saved.tokenCode;
  std::copy_n(saved.tokenText.text, saved.tokenText.length, tokenBuffer_);
  tokenText_ = std::string_view(tokenBuffer_, saved.tokenText.length);
  scopeLevel_ = saved.scopeLevel;
  column_ = saved.column;
  positionStack_.pop_back();
  loadLine(lineNumber_);
}

// Passes over a remark from behind its "{" to just behind the first "}", across lines.
void Interpreter::skipRemark() {
  ++column_;
  for (;;) {
    const std::size_t close = lineText_.find('}', column_ - 1u);
    if (column_ - 1u <= lineText_.size() && close != std::string_view::npos) {
      column_ = static_cast<std::uint16_t>(close + 2);
      return;
    }
    if (lineNumber_ >= lineCount_) {
      column_ = static_cast<std::uint16_t>(lineText_.size() + 1);
      reportError("Remark not closed before EOF");
    }
    ++lineNumber_;
    column_ = 1;
    loadLine(lineNumber_);
  }
}

// The word's code: a reserved word, then a routine, then a variable of the current
// scope level, then a global. A word found leaves its record current in its table.
TokenCode Interpreter::lookupWord(std::string_view word) {
  const std::string_view key = word.substr(0, nameWidth);
  std::uint32_t hash = 2166136261u;
  for (const char character : key) hash = (hash ^ static_cast<unsigned char>(character)) * 16777619u;
  KnownWord& known = knownWords_[hash % knownWords_.size()];
  if (known.word.view() == key && knownWordHolds(known)) {
    switch (known.code) {
      case TokenCode::RoutineName: routines_.current() = known.routine; break;
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable: variables_->current() = known.variable; break;
      case TokenCode::UnknownIdentifier: break;
      default: words_.current() = known.reservedWord; break;
    }
    return known.code;
  }
  const TokenCode code = searchWord(word);
  known.word.assign(key);
  known.scopeLevel = scopeLevel_;
  known.code = code;
  known.wordsVersion = words_.version();
  known.routinesVersion = routines_.version();
  known.variablesVersion = variables_->version();
  known.reservedWord = words_.current();
  known.routine = routines_.current();
  known.variable = variables_->current();
  return code;
}

// Whether a lookup now would find what `known` found: a reserved word depends on CMD
// alone, a routine on CMD and PRC, a variable or an unknown word also on VAR and the
// scope level.
bool Interpreter::knownWordHolds(const KnownWord& known) const {
  if (known.wordsVersion != words_.version()) return false;
  switch (known.code) {
    case TokenCode::RoutineName: return known.routinesVersion == routines_.version();
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable:
    case TokenCode::UnknownIdentifier:
      return known.routinesVersion == routines_.version() && known.variablesVersion == variables_->version() &&
             known.scopeLevel == scopeLevel_;
    default: return known.scopeLevel != -2;
  }
}

TokenCode Interpreter::searchWord(std::string_view word) {
  if (words_.findByName(word)) return static_cast<TokenCode>(words_.current().tokenCode);
  if (routines_.findByName(word)) return TokenCode::RoutineName;
  if (variables_->findVariable(scopeLevel_, word)) return TokenCode::LocalVariable;
  if (variables_->findVariable(-1, word)) return TokenCode::GlobalVariable;
  return TokenCode::UnknownIdentifier;
}

// Reads one token from the reading position into `code` and `text`; text that cannot
// be a view into the line is built in `buffer`.
void Interpreter::readOneToken(TokenCode& code, std::string_view& text, char* buffer) {
  for (;;) {
    while (column_ - 1u < lineText_.size() && isBlank(lineText_[column_ - 1u])) ++column_;
    if (column_ == 0 || column_ - 1u >= lineText_.size()) {
      ++lineNumber_;
      if (lineNumber_ > lineCount_) {
        code = TokenCode::EndOfFile;
        return;
      }
      column_ = 1;
      loadLine(lineNumber_);
      continue;
    }
    if (lineText_[column_ - 1u] == '{') {
      skipRemark();
      continue;
    }
    break;
  }
  const std::size_t start = column_ - 1u;
  const char first = lineText_[start];
  if (first == '"' || first == '\'') {
    readStringLiteral(code, text, buffer);
  } else if (isDigit(first)) {
    readNumberLiteral(code, text);
  } else if (first == ':' || first == '<' || first == '=' || first == '>') {
    std::size_t end = start + 1;
    if (end < lineText_.size() && (lineText_[end] == '=' || lineText_[end] == '>' || lineText_[end] == '<')) ++end;
    text = lineText_.substr(start, end - start);
    code = operatorToken(text);
    column_ = static_cast<std::uint16_t>(end + 1);
  } else if (const TokenCode single = singleCharacterToken(first); single != TokenCode::Remark) {
    text = lineText_.substr(start, 1);
    code = single;
    ++column_;
  } else {
    text = upperCaseWord(readWord(lineText_, column_, wordDelimiters), buffer);
    code = lookupWord(text);
  }
}

// "text" or 'text': two quote marks in a row stand for one.
void Interpreter::readStringLiteral(TokenCode& code, std::string_view& text, char* buffer) {
  const std::size_t start = column_ - 1u;
  const char quote = lineText_[start];
  std::size_t length = 0;
  bool copied = false;
  for (std::size_t index = start + 1; index < lineText_.size(); ++index) {
    if (lineText_[index] != quote) {
      if (copied) buffer[length] = lineText_[index];
      ++length;
      continue;
    }
    if (index + 1 < lineText_.size() && lineText_[index + 1] == quote) {
      if (!copied) {
        std::copy_n(lineText_.data() + start + 1, length, buffer);
        copied = true;
      }
      buffer[length++] = quote;
      ++index;
      continue;
    }
    text = copied ? std::string_view(buffer, length) : lineText_.substr(start + 1, length);
    code = TokenCode::StringLiteral;
    column_ = static_cast<std::uint16_t>(index + 2);
    return;
  }
  column_ = static_cast<std::uint16_t>(lineText_.size() + 1);
  reportError("String is not terminated on line");
}

// Digits, at most one period before any E, one E, and one sign after the E.
void Interpreter::readNumberLiteral(TokenCode& code, std::string_view& text) {
  const std::size_t start = column_ - 1u;
  bool period = false;
  bool exponent = false;
  bool sign = false;
  std::size_t index = start;
  for (; index < lineText_.size(); ++index) {
    const char character = lineText_[index];
    if (isDigit(character)) continue;
    if (character == '.') {
      if (period || exponent) {
        column_ = static_cast<std::uint16_t>(index + 2);
        reportError("Improper place for \".\"");
      }
      period = true;
    } else if (character == 'E' || character == 'e') {
      if (exponent) {
        column_ = static_cast<std::uint16_t>(index + 2);
        reportError("Multiple E characters are not allowed");
      }
      exponent = true;
    } else if ((character == '+' || character == '-') && exponent && !sign) {
      sign = true;
    } else {
      break;
    }
  }
  text = lineText_.substr(start, index - start);
  code = (period || exponent) ? TokenCode::RealLiteral : TokenCode::IntegerLiteral;
  column_ = static_cast<std::uint16_t>(index + 1);
}

}  // namespace tarnwell
