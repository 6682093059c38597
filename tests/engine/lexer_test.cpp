#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "tables/program_exit.h"

namespace tarnwell {
namespace {

using testing::LoadedScript;
using Token = std::pair<TokenCode, std::string>;

// The end of the file stops the loop and is not stored, so an expected list names real tokens
// only. A lexer error is not caught here: the ProgramExit leaves the function and fails the
// calling test.
std::vector<Token> tokensOf(const std::string& source) {
  LoadedScript script(source);
  std::vector<Token> tokens;
  while (script.interpreter->nextToken() != TokenCode::EndOfFile) {
    tokens.emplace_back(script.interpreter->tokenCode(), std::string(script.interpreter->tokenText()));
  }
  return tokens;
}

struct LexerCase {
  const char* source;
  std::vector<Token> tokens;
};

// The code of a name that is neither reserved nor a known routine. The cases show its text in
// capitals, whatever the case in the source.
constexpr auto Word = TokenCode::UnknownIdentifier;

TEST(Lexer, ReadsTheTokensOfEachText) {
  // Spacing decides how a word is cut: "a+1" and "a<>b" are each one word, since these operator
  // characters do not end a word once it has begun, while ":", "(", ")" and "[" do. A number ends
  // at the first letter that cannot belong to it, so "12abc" gives 12 and then ABC. Literals keep
  // their case, as in "1.5e-3", and a doubled quote inside a string stands for one.
  const LexerCase cases[] = {
      {"x:=1", {{Word, "X"}, {TokenCode::Assign, ":="}, {TokenCode::IntegerLiteral, "1"}}},
      {"x :=1", {{Word, "X"}, {TokenCode::Assign, ":="}, {TokenCode::IntegerLiteral, "1"}}},
      {"x := a+1", {{Word, "X"}, {TokenCode::Assign, ":="}, {Word, "A+1"}}},
      {"IF (a<>b)", {{TokenCode::If, "IF"}, {TokenCode::LeftParen, "("}, {Word, "A<>B"}, {TokenCode::RightParen, ")"}}},
      {"IF (a <> b)",
       {{TokenCode::If, "IF"}, {TokenCode::LeftParen, "("}, {Word, "A"}, {TokenCode::NotEqual, "<>"},
        {Word, "B"}, {TokenCode::RightParen, ")"}}},
      {"'it''s' \"it's\" ''", {{TokenCode::StringLiteral, "it's"}, {TokenCode::StringLiteral, "it's"}, {TokenCode::StringLiteral, ""}}},
      {"1.5e-3 2E+4 12 12abc -5",
       {{TokenCode::RealLiteral, "1.5e-3"}, {TokenCode::RealLiteral, "2E+4"}, {TokenCode::IntegerLiteral, "12"},
        {TokenCode::IntegerLiteral, "12"}, {Word, "ABC"}, {TokenCode::Minus, "-"}, {TokenCode::IntegerLiteral, "5"}}},
      {"{remark} x", {{Word, "X"}}},
      {"a {remark at the end}\nb", {{Word, "A"}, {Word, "B"}}},
      {"{one\ntwo\nthree} x", {{Word, "X"}}},
      {"if If iF", {{TokenCode::If, "IF"}, {TokenCode::If, "IF"}, {TokenCode::If, "IF"}}},
      {"WEND endwhile ENDPROC endfunc EndRoutine",
       {{TokenCode::WhileEnd, "WEND"}, {TokenCode::WhileEnd, "ENDWHILE"}, {TokenCode::RoutineEnd, "ENDPROC"},
        {TokenCode::RoutineEnd, "ENDFUNC"}, {TokenCode::RoutineEnd, "ENDROUTINE"}}},
      {"DO GOTO BREAK", {{Word, "DO"}, {Word, "GOTO"}, {Word, "BREAK"}}},
      {"abs Random", {{TokenCode::RoutineName, "ABS"}, {TokenCode::RoutineName, "RANDOM"}}},
      {": := = > < <> >= <=",
       {{TokenCode::Colon, ":"}, {TokenCode::Assign, ":="}, {TokenCode::Equal, "="}, {TokenCode::Greater, ">"},
        {TokenCode::Less, "<"}, {TokenCode::NotEqual, "<>"}, {TokenCode::GreaterEqual, ">="}, {TokenCode::LessEqual, "<="}}},
      {"== => =< >< >> << :< :>",
       {{TokenCode::InvalidOperator, "=="}, {TokenCode::InvalidOperator, "=>"}, {TokenCode::InvalidOperator, "=<"},
        {TokenCode::InvalidOperator, "><"}, {TokenCode::InvalidOperator, ">>"}, {TokenCode::InvalidOperator, "<<"},
        {TokenCode::InvalidOperator, ":<"}, {TokenCode::InvalidOperator, ":>"}}},
      {"%()*+,-/;[]",
       {{TokenCode::Percent, "%"}, {TokenCode::LeftParen, "("}, {TokenCode::RightParen, ")"}, {TokenCode::Star, "*"},
        {TokenCode::Plus, "+"}, {TokenCode::Comma, ","}, {TokenCode::Minus, "-"}, {TokenCode::Slash, "/"},
        {TokenCode::Semicolon, ";"}, {TokenCode::LeftBracket, "["}, {TokenCode::RightBracket, "]"}}},
      {"s[1]", {{Word, "S"}, {TokenCode::LeftBracket, "["}, {TokenCode::IntegerLiteral, "1"}, {TokenCode::RightBracket, "]"}}},
      {"a\r\nb\r\n", {{Word, "A"}, {Word, "B"}}},
  };
  for (const LexerCase& lexerCase : cases) {
    EXPECT_EQ(tokensOf(lexerCase.source), lexerCase.tokens) << "source: " << lexerCase.source;
  }
}

TEST(Lexer, NamesAreSignificantToThirtyCharacters) {
  // The declared name has exactly 30 characters, 26 letters and 4 digits; the second has XYZ
  // behind the same 30. Loading makes the first a routine, and the second is read as a routine
  // name too because the rest is not compared.
  const auto tokens = tokensOf("PROCEDURE abcdefghijklmnopqrstuvwxyz0123\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123XYZ");
  // Stops the test on a wrong count, as the lines below index into the vector.
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].first, TokenCode::RoutineName);
  EXPECT_EQ(tokens[2].first, TokenCode::RoutineName);
}

TEST(Lexer, EndOfFileIsLasting) {
  LoadedScript script("x");
  Interpreter& interpreter = *script.interpreter;
  EXPECT_EQ(interpreter.nextToken(), TokenCode::UnknownIdentifier);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(interpreter.nextToken(), TokenCode::EndOfFile);
}

// Where reading stands behind each token, and behind the end of the file once and
// again: remarks that run on into later lines end behind the first "}" of a later line.
TEST(Lexer, StandsBehindEachTokenWhereItEnds) {
  using Place = std::tuple<std::string, std::int32_t, std::uint16_t>;  // the token's text, line and column
  struct PlaceCase {
    const char* source;
    std::vector<Place> places;  // each token's, then the end of the file twice (text "")
  };
  // In the second case the remark closes at column 4 of "two}}b"; the next "}" begins the word
  // "}B" in columns 5 and 6, so reading stands at column 7. Each read at the end of the file
  // raises the line by one and leaves the column alone. Remarks do not nest: in the last case one
  // "}" closes both braces.
  const PlaceCase cases[] = {
      {"a {x} bb", {{"A", 1, 2}, {"BB", 1, 9}, {"", 2, 9}, {"", 3, 9}}},
      {"a {one\ntwo}}b\n\n", {{"A", 1, 2}, {"}B", 2, 7}, {"", 4, 1}, {"", 5, 1}}},
      {"{\n\n  x } y {\n}", {{"Y", 3, 8}, {"", 5, 2}, {"", 6, 2}}},
      {"x {\n{ still } z", {{"X", 1, 2}, {"Z", 2, 12}, {"", 3, 12}, {"", 4, 12}}},
  };
  for (const PlaceCase& placeCase : cases) {
    LoadedScript script(placeCase.source);
    Interpreter& interpreter = *script.interpreter;
    std::vector<Place> places;
    interpreter.jumpTo(1, 1);
    // The count rises only at an end of file, so the loop reads once more after the first one.
    for (int ends = 0; ends < 2;) {
      const bool end = interpreter.nextToken() == TokenCode::EndOfFile;
      ends += end ? 1 : 0;
      places.emplace_back(end ? "" : std::string(interpreter.tokenText()), interpreter.lineNumber(), interpreter.column());
    }
    EXPECT_EQ(places, placeCase.places) << "source: " << placeCase.source;
  }
}

TEST(Lexer, PeekLeavesPositionAndTokenAsTheyWere) {
  LoadedScript script("first second\nthird");
  Interpreter& interpreter = *script.interpreter;
  interpreter.nextToken();
  EXPECT_EQ(interpreter.peekToken(), TokenCode::UnknownIdentifier);
  EXPECT_EQ(interpreter.tokenText(), "FIRST");
  interpreter.nextToken();
  EXPECT_EQ(interpreter.tokenText(), "SECOND");
  interpreter.pushPosition();
  interpreter.nextToken();
  EXPECT_EQ(interpreter.tokenText(), "THIRD");
  EXPECT_EQ(interpreter.lineNumber(), 2);
  interpreter.popPosition();
  EXPECT_EQ(interpreter.tokenText(), "SECOND");
  EXPECT_EQ(interpreter.lineNumber(), 1);
  interpreter.nextToken();
  EXPECT_EQ(interpreter.tokenText(), "THIRD");
  // Column 7 is the "s" of "second", behind the five letters of "first" and a space.
  interpreter.jumpTo(1, 7);
  interpreter.nextToken();
  EXPECT_EQ(interpreter.tokenText(), "SECOND");
}

// Each lexer error is reported with the line and the column where reading stopped.
TEST(Lexer, ReportsMalformedTokens) {
  struct ErrorCase {
    const char* source;
    const char* report;
  };
  // The offset is one behind the last character read: 5 for the four characters of "'abc", and 5
  // for "1.2.3", whose second dot is at column 4. The open remark is reported at the last line's
  // end, 11 behind the ten characters of "still open".
  const ErrorCase cases[] = {
      {"'abc", "Interpreter Error on line 1 offset 5\nError recieved : String is not terminated on line\n"},
      {"1.2.3", "Interpreter Error on line 1 offset 5\nError recieved : Improper place for \".\"\n"},
      {"1e2.3", "Interpreter Error on line 1 offset 5\nError recieved : Improper place for \".\"\n"},
      {"1e2e3", "Interpreter Error on line 1 offset 5\nError recieved : Multiple E characters are not allowed\n"},
      {"x\n{ open\nstill open", "Interpreter Error on line 3 offset 11\nError recieved : Remark not closed before EOF\n"},
  };
  for (const ErrorCase& errorCase : cases) {
    LoadedScript script(errorCase.source);
    try {
      // The body is empty because reading alone must raise the error; the last case yields X
      // before it fails.
      while (script.interpreter->nextToken() != TokenCode::EndOfFile) {
      }
      ADD_FAILURE() << "no error for " << errorCase.source;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), ExitCode::ScriptError);
      EXPECT_EQ(script.console.output, errorCase.report) << errorCase.source;
    }
  }
}

TEST(Lexer, PopOnAnEmptyStackIsReported) {
  LoadedScript script("x");
  EXPECT_THROW(script.interpreter->popPosition(), ProgramExit);
  EXPECT_EQ(script.console.output, "Interpreter Error on line 1 offset 1\nError recieved : Internal : Unbalanced Push/Pop Pos\n");
}

}  // namespace
}  // namespace tarnwell
