// The check of expressions and calls: the engine's readers of numbers, strings, pointers
// and conditions, and of the arguments of every kind of routine. A value made of
// literals alone is computed with the engine's own arithmetic, so that what fails in
// every run (1 / 0, a CHAR given 'ab') is found, and a constant condition tells which
// way an IF or a loop goes.

#include <string>

#include "engine/check/check_context.h"
#include "engine/read/expression_values.h"
#include "engine/messages.h"

namespace tarnwell {

namespace {

// A text joined to a text: known where both parts are.
TextFacts joined(const TextFacts& left, const TextFacts& right) {
  TextFacts both;
  if (left.text && right.text) both.text = *left.text + *right.text;
  if (left.length && right.length) both.length = *left.length + *right.length;
  return both;
}

bool isFixed(const Token* token, TokenCode code) {
  return token != nullptr && token->kind == TokenKind::Fixed && token->code == code;
}

// A number, a parenthesis or a sign: what begins a numeric expression but a word.
bool beginsNumber(TokenCode code) {
  return code == TokenCode::RealLiteral || code == TokenCode::IntegerLiteral || code == TokenCode::LeftParen ||
         code == TokenCode::Plus || code == TokenCode::Minus;
}

bool isReservedWord(const Token* token, TokenCode code) {
  return token != nullptr && token->kind == TokenKind::Word && token->symbol->reservedCode == code;
}

}  // namespace

WordMeaning RoutineChecker::meaningOfNext() {
  const Token* next = reader_.peek();
  if (next == nullptr || next->kind != TokenKind::Word) return {WordMeaning::Kind::Unknown};
  return context_.meaningOf(*next);
}

// The header is read first; a header the run refuses is its own problem, and the
// statement that named the routine is given up.
ValueType RoutineChecker::resultOf(CheckedRoutine& routine) {
  if (!context_.prepareHeader(routine, flow_.live)) throw CheckUnsure{};
  return routine.result;
}

// --- Numbers -------------------------------------------------------------------------------

std::optional<Real> RoutineChecker::checkNumeric() {
  try {
    return checkSum();
  } catch (const RealError& error) {
    fail(error.what());
  }
}

// sum = term { (+|-) term }
std::optional<Real> RoutineChecker::checkSum() {
  std::optional<Real> value = checkTerm();
  for (;;) {
    const TokenCode next = reader_.peekCode();
    if (next != TokenCode::Plus && next != TokenCode::Minus) return value;
    reader_.next();
    const std::optional<Real> right = checkTerm();
    value = value && right ? std::optional(applyOperator(next, *value, *right)) : std::nullopt;
  }
}

// term = power { (*|/|%) power }
std::optional<Real> RoutineChecker::checkTerm() {
  std::optional<Real> value = checkPower();
  for (;;) {
    const TokenCode next = reader_.peekCode();
    if (next != TokenCode::Star && next != TokenCode::Slash && next != TokenCode::Percent) return value;
    reader_.next();
    const std::optional<Real> right = checkPower();
    value = value && right ? std::optional(applyOperator(next, *value, *right)) : std::nullopt;
  }
}

// power = signed [POWER signed]
std::optional<Real> RoutineChecker::checkPower() {
  const std::optional<Real> value = checkSignedFactor();
  if (reader_.peekCode() != TokenCode::Power) return value;
  reader_.next();
  const std::optional<Real> exponent = checkSignedFactor();
  return value && exponent ? std::optional(powerOf(*value, *exponent)) : std::nullopt;
}

// signed = [+|-] factor
std::optional<Real> RoutineChecker::checkSignedFactor() {
  const TokenCode next = reader_.peekCode();
  if (next != TokenCode::Plus && next != TokenCode::Minus) return checkFactor();
  reader_.next();
  const std::optional<Real> value = checkFactor();
  return value && next == TokenCode::Minus ? std::optional(-*value) : value;
}

// factor = ( sum ) | operand
std::optional<Real> RoutineChecker::checkFactor() {
  if (reader_.peekCode() != TokenCode::LeftParen) return checkOperand();
  nest();
  reader_.next();
  const std::optional<Real> value = checkSum();
  reader_.next();
  if (reader_.lastCode() != TokenCode::RightParen) fail(message::expectingClosingParenthesis);
  return value;
}

// operand = number | variable | function [( arguments )]
std::optional<Real> RoutineChecker::checkOperand() {
  const Token* token = reader_.next();
  // The message names the token read, which the reader still stands behind when it fails.
  const auto mismatch = [this] { return std::string(message::typeMismatchBeforeToken).append(reader_.lastText()); };
  if (token == nullptr) fail(mismatch());
  if (token->kind == TokenKind::Fixed) {
    if (token->code != TokenCode::RealLiteral && token->code != TokenCode::IntegerLiteral) fail(mismatch());
    if (!token->numberConverts) fail(message::typeMismatchExpectingNumeric);
    return token->number;
  }
  const WordMeaning meaning = context_.meaningOf(*token);
  if (meaning.kind == WordMeaning::Kind::Variable) {
    if (!isNumericType(meaning.type)) fail(message::variableTypeMismatch);
    return std::nullopt;
  }
  if (meaning.kind != WordMeaning::Kind::Routine) fail(mismatch());
  if (!isNumericType(resultOf(*meaning.routine))) fail(message::functionTypeMismatch);
  checkCall(*meaning.routine);
  return std::nullopt;
}

// --- Strings and pointers ------------------------------------------------------------------

// string = term { + term }
TextFacts RoutineChecker::checkString(std::string_view whenNoString) {
  TextFacts value = checkStringTerm(whenNoString);
  while (reader_.peekCode() == TokenCode::Plus) {
    reader_.next();
    value = joined(value, checkStringTerm(whenNoString));
  }
  return value;
}

// term = 'literal' | variable [ [ index ] ] | function [( arguments )]
TextFacts RoutineChecker::checkStringTerm(std::string_view whenNoString) {
  const Token* next = reader_.peek();
  if (isFixed(next, TokenCode::StringLiteral)) {
    reader_.next();
    return {std::string(next->text), next->text.size()};
  }
  const WordMeaning meaning = meaningOfNext();
  if (meaning.kind == WordMeaning::Kind::Variable) {
    reader_.next();
    switch (meaning.type) {
      case ValueType::String:
        if (reader_.peekCode() != TokenCode::LeftBracket) return {};
        reader_.next();
        checkNumeric();
        reader_.expect(TokenCode::RightBracket, "]");
        return {std::nullopt, 1};
      case ValueType::PChar: return {};
      case ValueType::Char: return {std::nullopt, 1};
      default: fail(message::variableTypeMismatch);
    }
  }
  if (meaning.kind != WordMeaning::Kind::Routine) fail(std::string(whenNoString));
  reader_.next();
  const ValueType type = resultOf(*meaning.routine);
  if (!isStringType(type)) fail(message::functionTypeMismatch);
  checkCall(*meaning.routine);
  return type == ValueType::Char ? TextFacts{std::nullopt, 1} : TextFacts{};
}

// pointer = variable | NIL | function [( arguments )]
void RoutineChecker::checkPointer(std::string_view whenNoPointer) {
  if (isReservedWord(reader_.peek(), TokenCode::Nil)) {
    reader_.next();
    return;
  }
  const WordMeaning meaning = meaningOfNext();
  if (meaning.kind == WordMeaning::Kind::Variable) {
    reader_.next();
    if (meaning.type != ValueType::Pointer) fail(message::variableTypeMismatch);
    return;
  }
  if (meaning.kind != WordMeaning::Kind::Routine) fail(std::string(whenNoPointer));
  reader_.next();
  if (resultOf(*meaning.routine) != ValueType::Pointer) fail(message::functionTypeMismatch);
  checkCall(*meaning.routine);
}

bool RoutineChecker::startsNumeric() {
  const Token* next = reader_.peek();
  if (next == nullptr) return false;
  if (next->kind == TokenKind::Fixed) return beginsNumber(next->code);
  const WordMeaning meaning = context_.meaningOf(*next);
  if (meaning.kind == WordMeaning::Kind::Variable) return isNumericType(meaning.type);
  return meaning.kind == WordMeaning::Kind::Routine && isNumericType(resultOf(*meaning.routine));
}

bool RoutineChecker::startsString() {
  const Token* next = reader_.peek();
  if (isFixed(next, TokenCode::StringLiteral)) return true;
  const WordMeaning meaning = meaningOfNext();
  if (meaning.kind == WordMeaning::Kind::Variable) return isStringType(meaning.type);
  return meaning.kind == WordMeaning::Kind::Routine && isStringType(resultOf(*meaning.routine));
}

bool RoutineChecker::startsPointer() {
  if (isReservedWord(reader_.peek(), TokenCode::Nil)) return true;
  const WordMeaning meaning = meaningOfNext();
  if (meaning.kind == WordMeaning::Kind::Variable) return meaning.type == ValueType::Pointer;
  return meaning.kind == WordMeaning::Kind::Routine && resultOf(*meaning.routine) == ValueType::Pointer;
}

// Whether the next token lets an argument list of WRITE go on.
bool RoutineChecker::startsArgument() {
  const Token* next = reader_.peek();
  if (next == nullptr) return false;
  if (next->kind == TokenKind::Fixed) return next->code == TokenCode::StringLiteral || beginsNumber(next->code);
  const WordMeaning::Kind kind = context_.meaningOf(*next).kind;
  return kind == WordMeaning::Kind::Variable || kind == WordMeaning::Kind::Routine;
}

// --- Conditions ----------------------------------------------------------------------------

// condition = ( disjunction [(=|<>) disjunction] )
std::optional<bool> RoutineChecker::checkCondition() {
  reader_.expect(TokenCode::LeftParen, "(");
  std::optional<bool> value = checkDisjunction();
  const TokenCode next = reader_.peekCode();
  if (next == TokenCode::Equal || next == TokenCode::NotEqual) {
    reader_.next();
    const std::optional<bool> right = checkDisjunction();
    value = value && right ? std::optional((*value == *right) == (next == TokenCode::Equal)) : std::nullopt;
  }
  reader_.expect(TokenCode::RightParen, ")");
  return value;
}

// disjunction = exclusion { OR exclusion }: both sides are always read.
std::optional<bool> RoutineChecker::checkDisjunction() {
  return checkJoined(TokenCode::Or, &RoutineChecker::checkExclusion, [](std::optional<bool> a, std::optional<bool> b) {
    return a == true || b == true ? std::optional(true) : a && b ? std::optional(false) : std::nullopt;
  });
}

// exclusion = conjunction { XOR conjunction }
std::optional<bool> RoutineChecker::checkExclusion() {
  return checkJoined(TokenCode::Xor, &RoutineChecker::checkConjunction, [](std::optional<bool> a, std::optional<bool> b) {
    return a && b ? std::optional(*a != *b) : std::nullopt;
  });
}

// conjunction = negation { AND negation }
std::optional<bool> RoutineChecker::checkConjunction() {
  return checkJoined(TokenCode::And, &RoutineChecker::checkNegation, [](std::optional<bool> a, std::optional<bool> b) {
    return a == false || b == false ? std::optional(false) : a && b ? std::optional(true) : std::nullopt;
  });
}

// operand { operation operand }, the values combined where they are known.
std::optional<bool> RoutineChecker::checkJoined(TokenCode operation, std::optional<bool> (RoutineChecker::*operand)(),
                                                std::optional<bool> (*combine)(std::optional<bool>, std::optional<bool>)) {
  std::optional<bool> value = (this->*operand)();
  while (reader_.peekCode() == operation) {
    reader_.next();
    value = combine(value, (this->*operand)());
  }
  return value;
}

// negation = [NOT] primary
std::optional<bool> RoutineChecker::checkNegation() {
  if (reader_.peekCode() != TokenCode::Not) return checkPrimary();
  reader_.next();
  const std::optional<bool> value = checkPrimary();
  return value ? std::optional(!*value) : std::nullopt;
}

// primary = ( condition ) | comparison | boolean value
std::optional<bool> RoutineChecker::checkPrimary() {
  if (reader_.peekCode() != TokenCode::LeftParen) return checkComparison();
  nest();
  reader_.next();
  const std::optional<bool> value = checkCondition();
  reader_.expect(TokenCode::RightParen, ")");
  return value;
}

// numbers, strings or pointers compared, else a boolean value.
std::optional<bool> RoutineChecker::checkComparison() {
  if (startsNumeric()) {
    const std::optional<Real> left = checkNumeric();
    reader_.next();
    const TokenCode operation = reader_.lastCode();
    if (!isComparison(operation)) fail(message::operatorExpected);
    const std::optional<Real> right = checkNumeric();
    return left && right ? std::optional(compareValues(*left, operation, *right)) : std::nullopt;
  }
  if (startsString()) {
    const std::optional<std::string> left = checkString().text;
    reader_.next();
    const TokenCode operation = reader_.lastCode();
    if (!isComparison(operation)) fail(message::operatorExpected);
    const std::optional<std::string> right = checkString().text;
    return left && right ? std::optional(compareValues(*left, operation, *right)) : std::nullopt;
  }
  if (startsPointer()) {
    checkPointer();
    reader_.next();
    if (reader_.lastCode() != TokenCode::Equal && reader_.lastCode() != TokenCode::NotEqual) {
      fail(message::pointerOperatorExpected);
    }
    checkPointer();
    return std::nullopt;
  }
  return checkBooleanValue();
}

// TRUE | FALSE | BOOLEAN variable | BOOLEAN function
std::optional<bool> RoutineChecker::checkBooleanValue() {
  const Token* token = reader_.next();
  if (isReservedWord(token, TokenCode::True)) return true;
  if (isReservedWord(token, TokenCode::False)) return false;
  const WordMeaning meaning =
      token != nullptr && token->kind == TokenKind::Word ? context_.meaningOf(*token) : WordMeaning{};
  if (meaning.kind == WordMeaning::Kind::Routine) {
    if (resultOf(*meaning.routine) != ValueType::Boolean) fail(message::functionTypeMismatch);
    checkCall(*meaning.routine);
    return std::nullopt;
  }
  if (meaning.kind != WordMeaning::Kind::Variable) fail(message::expectingBooleanExpression);
  if (meaning.type != ValueType::Boolean) fail(message::varaibleTypeMismatch);
  return std::nullopt;
}

// --- Values for a store, and calls ---------------------------------------------------------

void RoutineChecker::checkValueOfType(ValueType type, std::string_view wrongCharLength,
                                      std::string_view whenNoString, std::string_view whenNoPointer) {
  switch (type) {
    case ValueType::NoValue:
    case ValueType::Text: return;
    case ValueType::Pointer: return checkPointer(whenNoPointer);
    case ValueType::String:
    case ValueType::PChar: checkString(whenNoString); return;
    case ValueType::Char: {
      const TextFacts text = checkString(whenNoString);
      if (text.length && *text.length != 1) fail(std::string(wrongCharLength));
      return;
    }
    case ValueType::Boolean: checkCondition(); return;
    default: checkNumeric(); return;
  }
}

// name [( arguments )]: as many arguments as the routine has parameters, each read by
// the reader of its type; commas between them may be left out.
void RoutineChecker::checkCall(CheckedRoutine& routine) {
  nest();
  if (!context_.prepareHeader(routine, flow_.live)) throw CheckUnsure{};
  if (routine.parameterCount != 0) reader_.expect(TokenCode::LeftParen, "(");
  for (const CheckedRoutine::Parameter& parameter : routine.parameters) {
    if (parameter.byReference) {
      checkReferenceArgument(parameter.type);
    } else {
      checkValueOfType(parameter.type, message::charValueExpected, message::stringExpressionExpected,
                       message::pointerExpressionExpected);
    }
    if (reader_.peekCode() == TokenCode::Comma) reader_.next();
  }
  if (routine.kind == RoutineKind::SystemProcedure && routine.form) checkSystemProcedure(*routine.form);
  if (routine.parameterCount > 0) reader_.expect(TokenCode::RightParen, ")");
  // The routine's body runs: it is checked in its turn.
  if (flow_.live) context_.queue(routine);
  if (routine.endsProgram) flow_.live = false;
}

// A by-reference argument: a variable of exactly the parameter's type. Anything else is
// reported before it is read, another type behind the variable.
void RoutineChecker::checkReferenceArgument(ValueType type) {
  const WordMeaning meaning = meaningOfNext();
  if (meaning.kind != WordMeaning::Kind::Variable) fail(message::varaibleExpected);
  reader_.next();
  if (!meaning.exact && isNumericType(type)) throw CheckUnsure{};
  if (meaning.type != type) fail(message::typeMismatch);
}

// The arguments of a system procedure, which reads them itself.
void RoutineChecker::checkSystemProcedure(SystemProcedureForm form) {
  const WordMeaning variable = meaningOfNext();
  const bool isVariable = variable.kind == WordMeaning::Kind::Variable;
  switch (form) {
    case SystemProcedureForm::FileAndName:  // assign ( file [,] name )
      reader_.next();
      if (!isVariable) fail(message::fileVaraibleExpected);
      if (reader_.peekCode() == TokenCode::Comma) reader_.next();
      checkString();
      if (variable.type != ValueType::Text) fail(message::fileVaraibleExpected);
      return;
    case SystemProcedureForm::FileToOpen:  // reset | rewrite | append ( file )
      reader_.next();
      if (!isVariable) fail(message::fileVariableExpected);
      if (variable.type != ValueType::Text) fail(message::fileVaraibleExpected);
      return;
    case SystemProcedureForm::TextVariable:  // close | eof ( file ): looked at before it is read
      if (!isVariable || variable.type != ValueType::Text) fail(message::fileVariableExpected);
      reader_.next();
      return;
    case SystemProcedureForm::NumberVariable:  // inc | dec ( variable [[,] amount] )
      reader_.next();
      if (!isVariable) fail(message::variableExpected);
      if (!isNumericType(variable.type)) fail(message::typeMismatch);
      if (reader_.peekCode() == TokenCode::Comma) reader_.next();
      if (startsNumeric()) checkNumeric();
      return;
  }
}

}  // namespace tarnwell
