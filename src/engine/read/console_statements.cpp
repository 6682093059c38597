// The input and output statements WRITE, WRITELN, READ and READLN, on the console
// window or on a TEXT file. While an I/O error code is pending they do nothing: writes
// are dropped and reads give 0, an empty string or Ctrl-Z.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/read/console_transfer.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "values/text_file.h"
#include "values/storage.h"

namespace tarnwell {

namespace {

// The tokens that let an argument list of WRITE go on.
constexpr TokenSet argumentStarts = {
    TokenCode::StringLiteral, TokenCode::RealLiteral,   TokenCode::IntegerLiteral,
    TokenCode::LeftParen,     TokenCode::LocalVariable, TokenCode::GlobalVariable,
    TokenCode::Plus,          TokenCode::Minus,         TokenCode::RoutineName,
};

constexpr std::size_t longestStringRead = 255;
constexpr std::size_t longestPCharRead = 999;
// A number longer than this is no number of any type: it reads as a wrong format.
constexpr std::size_t longestNumberText = 255;

bool nextIsTextVariable(Interpreter& interpreter) {
  const TokenCode next = interpreter.peekToken();
  return (next == TokenCode::LocalVariable || next == TokenCode::GlobalVariable) &&
         interpreter.currentVariable().type == ValueType::Text;
}

// The TEXT variable that comes next, read; null (nothing read) when none does.
TextFile* readOptionalTextVariable(Interpreter& interpreter) {
  if (!nextIsTextVariable(interpreter)) return nullptr;
  interpreter.nextToken();
  return static_cast<TextFile*>(interpreter.currentVariable().storage);
}

// [: format]
void readFormat(Interpreter& interpreter, Real& format) {
  if (interpreter.peekToken() != TokenCode::Colon) return;
  interpreter.nextToken();
  format = interpreter.evalNumeric();
}

// argument [: format] {[,] argument [: format]}, a format staying in force for the
// arguments after it.
void writeArguments(Interpreter& interpreter, OutputTarget& target) {
  Real format = Real::fromInteger(-1);
  do {
    if (interpreter.startsNumeric()) {
      const Real value = interpreter.evalNumeric();
      readFormat(interpreter, format);
      target.writeNumber(value, format);
    } else if (interpreter.startsString()) {
      std::string room;
      const std::string_view text = interpreter.evalStringView(room, message::stringExpressionExpected);
      if (interpreter.peekToken() != TokenCode::Colon) {
        target.writeText(text, format);
      } else {
        // The format is evaluated first, and could change what the view shows.
        const std::string kept(text);
        readFormat(interpreter, format);
        target.writeText(kept, format);
      }
    } else if (argumentStarts.contains(interpreter.peekToken())) {
      // A BOOLEAN, POINTER or TEXT variable, or a routine giving neither a number nor
      // a string: nothing could read it, and the list would never move on.
      interpreter.reportError(message::stringOrNumericExpressionExpected);
    }
    if (interpreter.peekToken() == TokenCode::Comma) interpreter.nextToken();
  } while (argumentStarts.contains(interpreter.peekToken()));
}

// What a read gives while an I/O error code is pending: the end of input at once.
class ExhaustedSource final : public CharacterSource {
 public:
  int peekCharacter() override { return endOfInput; }
  int readCharacter() override { return endOfInput; }
};

bool isBlankOrLineEnd(int character) {
  return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// The characters up to the end of the current line, at most `longest`; the line end
// stays unread.
std::string readRestOfLine(CharacterSource& source, std::size_t longest) {
  std::string text;
  source.readLineText(text, longest);
  return text;
}

// Passes over the rest of the line and its end: a line feed, or a carriage return with
// the line feed after it. `taken` is the character a CHAR read has just taken: when that
// was the line end itself, the line is over already and the next one stays unread.
void skipLine(CharacterSource& source, int taken) {
  while (taken != endOfInput && taken != '\n' && taken != '\r') taken = source.readCharacter();
  if (taken == '\r' && source.peekCharacter() == '\n') source.readCharacter();
}

// The text of a number: blanks and line ends before it are passed over; it ends at a
// blank, a line end or the end of input. Of a text longer than any number, one
// character more than the longest is kept, enough to tell it is too long.
std::string readNumberText(CharacterSource& source) {
  while (isBlankOrLineEnd(source.peekCharacter())) source.readCharacter();
  std::string text;
  for (int next = source.peekCharacter(); next != endOfInput && !isBlankOrLineEnd(next);
       next = source.peekCharacter()) {
    source.readCharacter();
    if (text.size() <= longestNumberText) text += static_cast<char>(next);
  }
  return text;
}

// A whole number with an optional sign; its low 32 bits, as every integer type keeps
// the low bits of what is read. False when the text is no whole number.
bool convertWholeNumber(std::string_view text, std::uint32_t& bits) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  bits = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    bits = bits * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  if (negative) bits = 0 - bits;
  return true;
}

// A number read into a numeric variable; a wrong format sets 106 and stores 0. At the
// end of input there is no number at all, which stores 0 as well.
void readNumberInto(Interpreter& interpreter, CharacterSource& source, ValueType type, void* storage) {
  const std::string text = readNumberText(source);
  Real value;
  bool converted = text.empty();
  if (text.size() > longestNumberText) {
    converted = false;
  } else if (!converted && type == ValueType::Real) {
    converted = convertNumber(text, value) == 0;
  } else if (!converted) {
    std::uint32_t bits = 0;
    converted = convertWholeNumber(text, bits);
    if (converted) value = Real::fromInteger(static_cast<std::int32_t>(bits));
  }
  if (!converted) interpreter.program().pendingIoError = ioBadNumber;
  storeNumber(type, storage, converted ? value : Real{});
}

// Reads into the variable by its type. Gives the character a CHAR read took, 0 for the
// other types.
int readInto(Interpreter& interpreter, CharacterSource& source, const Variable& variable) {
  const ValueType type = variable.type;
  int taken = 0;
  switch (type) {
    case ValueType::String: {
      // The room a line is read into, kept from read to read: reading allocates nothing.
      thread_local std::string line;
      line.clear();
      source.readLineText(line, longestStringRead);
      static_cast<StringValue*>(variable.storage)->assign(line);
      break;
    }
    case ValueType::PChar:
      *static_cast<std::string*>(variable.storage) = readRestOfLine(source, longestPCharRead);
      break;
    case ValueType::Char:
      taken = source.readCharacter();
      *static_cast<std::uint8_t*>(variable.storage) = static_cast<std::uint8_t>(taken);
      break;
    default: readNumberInto(interpreter, source, type, variable.storage); break;
  }
  return taken;
}

// The variable a read stores into, read; its type checked before anything is read.
Variable& readTargetVariable(Interpreter& interpreter) {
  const TokenCode token = interpreter.nextToken();
  if (token != TokenCode::LocalVariable && token != TokenCode::GlobalVariable) {
    interpreter.reportError(message::variableExpected);
  }
  Variable& variable = interpreter.currentVariable();
  if (!isReadable(variable.type)) interpreter.reportError(message::cannotReadVariableType);
  return variable;
}

// The console or the file; while a code is pending (or arises now because the file is
// not open for reading), a source that is at its end.
CharacterSource& chooseSource(Interpreter& interpreter, TextFile* file, CharacterSource& exhausted) {
  std::uint16_t& pending = interpreter.program().pendingIoError;
  if (pending == 0 && file != nullptr && file->state() != TextFile::State::Reading) pending = ioNotOpenInput;
  if (pending != 0) return exhausted;
  if (file != nullptr) return *file;
  return interpreter.program().console;
}

// Keeps a read fault of the file as the pending code.
void noteReadFault(Interpreter& interpreter, TextFile* file) {
  if (file == nullptr) return;
  if (const std::uint16_t fault = file->takeReadError(); fault != 0) {
    interpreter.program().pendingIoError = fault;
  }
}

}  // namespace

bool isReadable(ValueType type) {
  return isNumericType(type) || type == ValueType::String || type == ValueType::PChar || type == ValueType::Char;
}

void readIntoVariable(Interpreter& interpreter, TextFile* file, const Variable& variable, LineEnd lineEnd) {
  ExhaustedSource exhausted;
  CharacterSource& source = chooseSource(interpreter, file, exhausted);
  const int taken = readInto(interpreter, source, variable);
  if (lineEnd == LineEnd::No) return;
  skipLine(source, taken);
  noteReadFault(interpreter, file);
}

namespace {

// ) [;]
void finishStatement(Interpreter& interpreter) {
  interpreter.expectToken(TokenCode::RightParen, ")");
  if (interpreter.peekToken() == TokenCode::Semicolon) interpreter.nextToken();
}

}  // namespace

void OutputTarget::write(std::string_view text) {
  if (file_ == nullptr) return interpreter_.writeConsole(text);
  ProgramState& program = interpreter_.program();
  if (program.pendingIoError != 0) return;
  program.pendingIoError = file_->write(text);
  if (program.pendingIoError == ioWriteFault) program.pendingWriteFault = file_->name();
}

// Files always get the standard form; the console the fixed form when a format is in
// force.
void OutputTarget::writeNumber(Real value, Real format) {
  if (file_ != nullptr || format.toDouble() < 0) return write(standardForm(value).view());
  writeAligned(formatFixed(value, 0), format);
}

void OutputTarget::writeText(std::string_view text, Real format) {
  if (file_ != nullptr || format.toDouble() < 0) return write(text);
  writeAligned(text, format);
}

// Blanks in front up to the field width. They go out in pieces, so that a huge width
// never needs a huge string.
void OutputTarget::writeAligned(std::string_view text, Real format) {
  static constexpr auto blankPiece = [] {
    std::array<char, 4096> piece{};
    piece.fill(' ');
    return piece;
  }();
  static constexpr std::string_view blanks(blankPiece.data(), blankPiece.size());
  const std::int64_t width = truncateToInt32(format);
  for (std::int64_t missing = width - static_cast<std::int64_t>(text.size()); missing > 0;) {
    const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(missing, blanks.size()));
    write(blanks.substr(0, piece));
    missing -= static_cast<std::int64_t>(piece);
  }
  write(text);
}

// WRITE ( [file ,] argument {[,] argument} ) [;] | WRITELN ( ... ) [;] | WRITELN ;
void Interpreter::runWrite(LineEnd lineEnd) {
  if (lineEnd == LineEnd::Yes && peekToken() == TokenCode::Semicolon) {
    nextToken();
    writeConsole("\n");
    return;
  }
  expectToken(TokenCode::LeftParen, "(");
  OutputTarget target(*this, readOptionalTextVariable(*this));
  writeArguments(*this, target);
  if (lineEnd == LineEnd::Yes) target.write("\n");
  finishStatement(*this);
}

// READ ( variable ) [;]
void Interpreter::runRead() {
  expectToken(TokenCode::LeftParen, "(");
  // READ does not read from files: a TEXT variable here is left to meet the ")".
  if (!nextIsTextVariable(*this)) readIntoVariable(*this, nullptr, readTargetVariable(*this), LineEnd::No);
  finishStatement(*this);
}

// READLN ( [file [,]] variable ) [;]
void Interpreter::runReadLn() {
  expectToken(TokenCode::LeftParen, "(");
  TextFile* file = readOptionalTextVariable(*this);
  if (file != nullptr && peekToken() == TokenCode::Comma) nextToken();
  readIntoVariable(*this, file, readTargetVariable(*this), LineEnd::Yes);
  finishStatement(*this);
}

}  // namespace tarnwell
