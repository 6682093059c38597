// The trace of a run: each statement told by the line it starts on as it starts, and
// each hook the host calls by its header's line.

#include <string_view>

#include "engine/text/command_file_lines.h"
#include "engine/run/interpreter.h"

namespace tarnwell {

namespace {

// The words that only close the list a statement list runs (and ";" between two
// statements) do nothing of their own, and get no line: an ELSE reached at the end of
// the taken branch would read as though the other one ran. The end words of loops are
// told, since each tests its loop again.
bool onlyCloses(const Token& token) {
  if (token.kind == TokenKind::Fixed) return token.code == TokenCode::Semicolon;
  if (token.kind != TokenKind::Word) return false;
  switch (token.symbol->reservedCode) {
    case TokenCode::Else:
    case TokenCode::EndIf:
    case TokenCode::EndCase:
    case TokenCode::RoutineEnd: return true;
    default: return false;
  }
}

// The first token of the statement about to start, and in `place` where it is: the next
// token the lexer reads, behind the remarks that run on into later lines (each ends
// behind the first "}" of a later line). Null at the end of the file.
const Token* statementStart(Interpreter& interpreter, Position& place) {
  const Token* token = interpreter.nextTokenAhead(place);
  while (token != nullptr && token->kind == TokenKind::RemarkOpen) {
    if (!interpreter.passRemark(place)) return nullptr;
    token = interpreter.tokenFrom(place);
  }
  return token;
}

std::string_view withoutOuterBlanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void Interpreter::budgetAtZero() {
  if (program_.tracer == nullptr || program_.budgetBehindTrace == 0) endForBudget();
  --program_.budgetBehindTrace;
  // The 1 that countStatement now takes leaves the budget at 0 for the next statement.
  program_.statementBudget = 1;
  Position place;
  const Token* first = statementStart(*this, place);
  if (first != nullptr && !onlyCloses(*first)) traceLine(place.line);
}

void Interpreter::traceLine(std::int32_t line) {
  const SourcePlace place = script_.placeOf(line, 1);
  const std::string_view file = place.file.empty() ? std::string_view(commandFilePath_) : place.file;
  program_.tracer->traceStatement({file, place.line, withoutOuterBlanks(script_.lineText(line))});
}

// The body of a routine begins behind its header, which may go on over several lines:
// its first line is the one whose first word opens the routine.
void Interpreter::traceHook(std::int32_t bodyLine) {
  std::int32_t line = bodyLine;
  while (line > 1 && readLineStart(script_.lineText(line)).kind != LineStart::Kind::RoutineHeader) --line;
  traceLine(line);
}

}  // namespace tarnwell
