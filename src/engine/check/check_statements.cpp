// The check of statements: the engine's dispatcher, read along every path an IF or a
// SWITCH can take, with what holds at the end of each path, and how the check goes on
// behind a statement that holds a problem or that it cannot judge.

#include <algorithm>
#include <string>

#include "engine/check/check_context.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

namespace {

bool isReadableType(ValueType type) {
  return isNumericType(type) || type == ValueType::String || type == ValueType::PChar || type == ValueType::Char;
}

}  // namespace

// A problem ends the run there; the check goes on as if it were mended, which would let
// the routine return.
void RoutineChecker::report(const CheckFailure& problem) {
  if (!flow_.live || (problem.line == inDoubt_.line && problem.column == inDoubt_.column)) return;
  context_.noteProblem(problem);
  ++flow_.problems;
  returns_ = true;
}

void RoutineChecker::reportStructure(const CheckFailure& problem) {
  if (!flow_.damaged) report(problem);
}

RoutineChecker::ListEnd RoutineChecker::checkStatements(TokenSet stop) {
  nest();
  // Behind a statement given up, the word that begins the next one may be where the run
  // reads on in that statement (a value's reader takes any word for its operand), and
  // fails behind that word with the message of the type the check did not know.
  bool behindUnsure = false;
  for (;;) {
    if (!flow_.live && !canBecomeLive()) return ListEnd::Over;
    noteLoopExitsReached();
    TokenCode firstCode = TokenCode::EndOfFile;
    ReadPlace start;
    try {
      const Token* first = reader_.next();
      if (first == nullptr) return ListEnd::EndOfFile;
      firstCode = reader_.lastCode();
      start = reader_.place();
      inDoubt_ = behindUnsure ? start : ReadPlace{};
      behindUnsure = false;
      // The routine's end word ends its activation, and with it every list running.
      if (firstCode == TokenCode::RoutineEnd) {
        returns_ = returns_ || flow_.live;
        flow_.live = false;
      }
      if (stop.contains(firstCode)) return ListEnd::Stop;
      checkStatement(*first);
    } catch (const CheckFailure& problem) {
      noteCompoundGivenUp(firstCode);
      recover(problem, start);
    } catch (const CheckUnsure&) {
      noteCompoundGivenUp(firstCode);
      resynchronize();
      behindUnsure = true;
    }
  }
}

// An IF or a SWITCH given up leaves its branches to be read as statements of the list,
// and its end words with them: the structure is in doubt from then on.
void RoutineChecker::noteCompoundGivenUp(TokenCode first) {
  if (flow_.live && (first == TokenCode::If || first == TokenCode::Switch)) flow_.damaged = true;
}

// After a problem the check goes on as if the statement had been mended: behind it, at
// the next word that begins a statement, or at a word that begins a later line.
void RoutineChecker::recover(const CheckFailure& problem, const ReadPlace& statementStart) {
  report(problem);
  noteDamage(problem, statementStart);
  resynchronize({}, true);
}

// When a problem took a word that begins a statement (beyond the statement's own first
// word), or left the rest of its line unread, an end word may be lost: the structure is
// in doubt from then on.
void RoutineChecker::noteDamage(const CheckFailure& problem, const ReadPlace& statementStart) {
  const bool tookStatementWord = statementWords.contains(reader_.lastCode()) && reader_.place() != statementStart;
  if (flow_.live && (problem.lexical || tookStatementWord)) flow_.damaged = true;
}

// Passes over the rest of a statement given up, up to the next word that begins a
// statement or ends a list, or one of `alsoAt`; with `atLaterLine`, also up to a word
// that begins a later line. A malformed token there is read by the run in any case.
void RoutineChecker::resynchronize(TokenSet alsoAt, bool atLaterLine) {
  for (;;) {
    try {
      const TokenCode code = reader_.peekCode();
      if (code == TokenCode::EndOfFile || statementWords.contains(code) || alsoAt.contains(code)) return;
      const Token* next = reader_.peek();
      if (atLaterLine && next->kind == TokenKind::Word && reader_.nextIsOnLaterLine()) return;
      reader_.next();
    } catch (const CheckFailure& problem) {
      noteMalformedToken(problem);
      try {
        reader_.next();
      } catch (const CheckFailure&) {
      }
    }
  }
}

// A malformed token is reported where code that runs reads it; the rest of its line is
// never read, and an end word there is lost.
void RoutineChecker::noteMalformedToken(const CheckFailure& problem) {
  report(problem);
  if (flow_.live) flow_.damaged = true;
}

void RoutineChecker::checkStatement(const Token& first) {
  switch (reader_.lastCode()) {
    case TokenCode::Else:
    case TokenCode::EndIf:
    case TokenCode::EndCase:
    case TokenCode::Semicolon:
    case TokenCode::RoutineEnd: return;
    case TokenCode::Global: return checkDeclarations(true);
    case TokenCode::LocalWord: return checkDeclarations(false);
    case TokenCode::Return: return checkReturn();
    case TokenCode::If: return checkIf();
    case TokenCode::While: return checkWhile();
    case TokenCode::WhileEnd: return endLoop(TokenCode::While, message::lastWasNotWhile);
    case TokenCode::For: return checkFor();
    case TokenCode::EndFor: return endLoop(TokenCode::For, message::lastWasNotFor);
    case TokenCode::Repeat: return checkRepeat();
    case TokenCode::Until: return checkUntil();
    case TokenCode::Continue: return checkContinue();
    case TokenCode::Switch: return checkSwitch();
    case TokenCode::Write: return checkWrite(false);
    case TokenCode::WriteLn: return checkWrite(true);
    case TokenCode::Read: return checkRead(false);
    case TokenCode::ReadLn: return checkRead(true);
    case TokenCode::ProcedureWord:
    case TokenCode::Function:
      // The body has run into the next routine's header: the loader refuses that ("Can
      // not nest routines !") unless the end word stands where only the loader sees it.
      flow_.live = false;
      return;
    default: break;
  }
  if (first.kind == TokenKind::Word && first.symbol->reservedCode == TokenCode::UnknownIdentifier) {
    return checkWordStatement(first);
  }
  // A reserved word out of place may be what a problem before it left behind.
  if (first.kind == TokenKind::Word && flow_.damaged) throw CheckUnsure{};
  fail(illegalStatement());
}

std::string RoutineChecker::illegalStatement() const {
  const ReadPlace place = reader_.place();
  return illegalStatementMessage(context_.script().placeOf(place.line, place.column));
}

// variable := value | name := value (in the FUNCTION name) | call
void RoutineChecker::checkWordStatement(const Token& first) {
  const WordMeaning meaning = context_.meaningOf(first);
  switch (meaning.kind) {
    case WordMeaning::Kind::Variable: return checkAssignment(meaning.type);
    case WordMeaning::Kind::Routine: return checkRoutineStatement(*meaning.routine);
    default:
      // A word no declaration names: a misspelt name, a routine defined nowhere.
      fail(illegalStatement());
  }
}

// variable := value [;]
void RoutineChecker::checkAssignment(ValueType type) {
  reader_.expect(TokenCode::Assign, ":=");
  checkValueOfType(type, message::assignedCharExpected, message::stringExpressionExpected,
                   message::pointerExpressionExpected);
  if (reader_.peekCode() == TokenCode::Semicolon) reader_.next();
}

// name := value inside the FUNCTION name; any other routine name is a call. Behind the
// name of the routine whose body this is, the run looks for the :=, and a word there
// that names a routine is the routine it calls.
void RoutineChecker::checkRoutineStatement(CheckedRoutine& routine) {
  if (&routine != &routine_) return checkCall(routine);
  if (reader_.peekCode() == TokenCode::Assign) {
    reader_.next();
    return checkResultValue();
  }
  if (const Token* behind = reader_.peek(); behind != nullptr && behind->kind == TokenKind::Word) {
    const WordMeaning meaning = context_.meaningOf(*behind);
    if (meaning.kind == WordMeaning::Kind::Routine) return checkCall(*meaning.routine);
  }
  checkCall(routine);
}

// RETURN [value]: nothing behind it runs, also when its value holds a problem.
void RoutineChecker::checkReturn() {
  returns_ = returns_ || flow_.live;
  const ReadPlace start = reader_.place();
  try {
    checkResultValue();
  } catch (const CheckFailure& problem) {
    recover(problem, start);
  }
  flow_.live = false;
}

// The value of RETURN or of a result assignment, read by the reader of the routine's
// result type; a routine without result reads nothing.
void RoutineChecker::checkResultValue() {
  const ValueType type = routine_.result;
  if (type == ValueType::NoValue || type == ValueType::Text) return;
  checkValueOfType(type, message::charValueExpected, message::stringExpressionExpected,
                   message::pointerExpressionExpected);
}

// GLOBAL|LOCAL|VAR { name : type [= value] [;] } ENDVAR. A problem ends the block, which
// holds no end word of other statements: the check goes on behind its ENDVAR.
void RoutineChecker::checkDeclarations(bool global) {
  const ReadPlace start = reader_.place();
  try {
    while (reader_.peekCode() != TokenCode::EndVar) {
      checkDeclaration(global);
      if (reader_.peekCode() == TokenCode::Semicolon) reader_.next();
    }
    reader_.next();
    return;
  } catch (const CheckFailure& problem) {
    report(problem);
    noteDamage(problem, start);
  } catch (const CheckUnsure&) {
  }
  resynchronize({TokenCode::EndVar});
  if (reader_.peekCode() == TokenCode::EndVar) reader_.next();
}

// name : type [= value]
void RoutineChecker::checkDeclaration(bool global) {
  const Token* name = reader_.next();
  if (name == nullptr || name->kind != TokenKind::Word || name->symbol->reservedCode != TokenCode::UnknownIdentifier ||
      context_.findRoutine(*name->symbol) != nullptr) {
    fail(message::endVarExpected);
  }
  const DeclaredName declared{name->symbol, global};
  if (std::find(flow_.declared.begin(), flow_.declared.end(), declared) != flow_.declared.end()) {
    fail(std::string(name->text).append(message::alreadyDefined));
  }
  reader_.expect(TokenCode::Colon, ":");
  // ARRAY declares nothing; the word is then met as the next name.
  if (reader_.peekCode() == TokenCode::ArrayType) return;
  reader_.next();
  const ValueType type = typeOfWord(reader_.lastCode());
  if (type == ValueType::NoValue) fail(message::unknownType);
  if (reader_.peekCode() == TokenCode::Equal) {
    reader_.next();
    if (type == ValueType::Text) {
      checkString(message::errorInValue);
    } else {
      checkValueOfType(type, message::initialCharExpected, message::errorInValue, message::errorInPointerValue);
    }
  }
  flow_.declared.push(declared);
}

// WRITE ( [file ,] argument [: format] {[,] argument [: format]} ) [;] | WRITELN ( ... ) [;] | WRITELN ;
void RoutineChecker::checkWrite(bool lineEnd) {
  if (lineEnd && reader_.peekCode() == TokenCode::Semicolon) {
    reader_.next();
    return;
  }
  reader_.expect(TokenCode::LeftParen, "(");
  const WordMeaning target = meaningOfNext();
  if (target.kind == WordMeaning::Kind::Variable && target.type == ValueType::Text) reader_.next();
  // [: format] behind an argument.
  const auto checkFormat = [this] {
    if (reader_.peekCode() != TokenCode::Colon) return;
    reader_.next();
    checkNumeric();
  };
  do {
    if (startsNumeric()) {
      checkNumeric();
      checkFormat();
    } else if (startsString()) {
      checkString();
      checkFormat();
    } else if (startsArgument()) {
      // A BOOLEAN, POINTER or TEXT variable, or a routine giving neither a number nor a text.
      fail(message::stringOrNumericExpressionExpected);
    }
    if (reader_.peekCode() == TokenCode::Comma) reader_.next();
  } while (startsArgument());
  reader_.expect(TokenCode::RightParen, ")");
  if (reader_.peekCode() == TokenCode::Semicolon) reader_.next();
}

// READ ( variable ) [;] | READLN ( [file [,]] variable ) [;]
void RoutineChecker::checkRead(bool wholeLine) {
  reader_.expect(TokenCode::LeftParen, "(");
  const WordMeaning first = meaningOfNext();
  const bool fromFile = first.kind == WordMeaning::Kind::Variable && first.type == ValueType::Text;
  // READ does not read from files: a TEXT variable is left to meet the ")".
  if (wholeLine || !fromFile) {
    if (fromFile) {
      reader_.next();
      if (reader_.peekCode() == TokenCode::Comma) reader_.next();
    }
    const WordMeaning target = meaningOfNext();
    reader_.next();
    if (target.kind != WordMeaning::Kind::Variable) fail(message::variableExpected);
    if (!isReadableType(target.type)) fail(message::cannotReadVariableType);
  }
  reader_.expect(TokenCode::RightParen, ")");
  if (reader_.peekCode() == TokenCode::Semicolon) reader_.next();
}

// The condition of IF, WHILE or UNTIL. When it holds a problem or cannot be judged, the
// statement goes on behind the parenthesis that closes the condition's own; without one,
// at the next word that begins a statement.
std::optional<bool> RoutineChecker::checkConditionOfStatement() {
  const CheckReader start = reader_;
  try {
    return checkCondition();
  } catch (const CheckFailure& problem) {
    report(problem);
  } catch (const CheckUnsure&) {
  }
  reader_ = start;
  if (!skipParenthesized()) {
    if (flow_.live) flow_.damaged = true;
    reader_ = start;
    resynchronize();
  }
  return std::nullopt;
}

// Reads a parenthesis and what it holds, up to the one that closes it; false when a word
// that begins a statement, or the end of the file, comes first.
bool RoutineChecker::skipParenthesized() {
  try {
    if (reader_.peekCode() != TokenCode::LeftParen) return false;
    int depth = 0;
    for (;;) {
      const TokenCode code = reader_.peekCode();
      if (code == TokenCode::EndOfFile || statementWords.contains(code)) return false;
      reader_.next();
      if (code == TokenCode::LeftParen) ++depth;
      if (code == TokenCode::RightParen && --depth == 0) return true;
    }
  } catch (const CheckFailure&) {
    return false;
  }
}

// Passes over code that does not run on this path, as skipTokens does; behind a
// malformed token the skip goes on with the next line.
TokenCode RoutineChecker::skipOver(CheckReader& reader, TokenSet stop, TokenSet openers, TokenSet closers) {
  for (;;) {
    try {
      return reader.skip(stop, openers, closers);
    } catch (const CheckFailure& problem) {
      noteMalformedToken(problem);
    }
  }
}

}  // namespace tarnwell
