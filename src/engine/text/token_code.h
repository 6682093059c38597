#pragma once

#include <cstdint>
#include <initializer_list>

namespace tarnwell {

// The code of a token kind. Reserved words get theirs from CMD; symbols, literals and
// identifiers get theirs from the lexer.
enum class TokenCode : std::int16_t {
  EndOfFile = 0,          // no line left to read
  ErrorToken = 2,         // a malformed token, reported when it is read
  If = 3,
  Assign = 4,             // :=
  Write = 5,
  Equal = 6,              // =
  Then = 7,
  Else = 8,
  Begin = 9,
  Remark = 12,            // only inside the lexer
  StringLiteral = 13,
  RealLiteral = 14,
  IntegerLiteral = 15,
  Greater = 16,           // >
  Less = 17,              // <
  NotEqual = 18,          // <>
  GreaterEqual = 19,      // >=
  LessEqual = 20,         // <=
  Comma = 21,
  LeftParen = 22,
  RightParen = 23,
  Semicolon = 24,
  For = 25,
  While = 26,
  EndIf = 27,
  WhileEnd = 28,          // WEND, ENDWHILE
  ProcedureWord = 29,     // PROCEDURE, ROUTINE
  LocalVariable = 30,
  GlobalVariable = 31,
  Plus = 32,
  Minus = 33,
  Slash = 34,
  Star = 35,
  Percent = 36,
  Power = 37,
  RoutineName = 38,
  Global = 39,
  UnknownIdentifier = 40,
  Colon = 41,
  LongIntType = 42,
  IntegerType = 43,
  ByteType = 44,
  RealType = 45,
  WordType = 46,
  ArrayType = 47,
  LeftBracket = 48,
  RightBracket = 49,
  LocalWord = 50,         // LOCAL, VAR
  Function = 51,
  StringType = 52,
  PCharType = 53,
  Return = 54,
  WriteLn = 55,
  RoutineEnd = 56,        // ENDPROC, ENDFUNC, ENDROUTINE
  BooleanType = 57,
  And = 58,
  Not = 59,
  Or = 60,
  Xor = 61,
  True = 62,
  False = 63,
  To = 64,
  Step = 65,
  EndFor = 66,
  DownTo = 67,
  Repeat = 68,
  Until = 69,
  EndVar = 70,
  TextType = 71,
  Read = 72,
  ReadLn = 73,
  Continue = 74,
  Case = 75,
  Of = 76,
  EndCase = 77,
  Switch = 78,
  EndSwitch = 79,
  CharType = 80,
  PointerType = 81,
  Nil = 82,
  // Two characters that begin like an operator but form none (==, =>, ><, ...). No
  // parser expects this code, so it meets the ordinary syntax error of its place.
  InvalidOperator = 83,
};

// A set of token codes (0 to 127), as given to runStatements and skipTokens.
class TokenSet {
 public:
  constexpr TokenSet() = default;
  constexpr TokenSet(std::initializer_list<TokenCode> codes) {
    for (TokenCode code : codes) add(code);
  }
  constexpr void add(TokenCode code) {
    const auto bit = static_cast<unsigned>(code);
    bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  constexpr bool contains(TokenCode code) const {
    const auto bit = static_cast<unsigned>(code);
    return bit < 128 && (bits_[bit / 64] >> (bit % 64) & 1U) != 0;
  }
  friend constexpr bool operator==(const TokenSet& a, const TokenSet& b) {
    return a.bits_[0] == b.bits_[0] && a.bits_[1] == b.bits_[1];
  }

 private:
  std::uint64_t bits_[2] = {0, 0};
};

}  // namespace tarnwell
