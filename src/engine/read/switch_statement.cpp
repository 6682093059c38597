// SWITCH: compares a numeric or string selector with the label of each arm in turn and
// runs the first arm whose label equals it, or the ELSE arm when that is reached first.
// Labels are whole expressions, read only until an arm has been taken.

#include <optional>
#include <string>

#include "engine/run/interpreter.h"
#include "engine/messages.h"

namespace tarnwell {

namespace {

// The selector's value, of the kind the labels are read with.
struct Selector {
  bool numeric = true;  // numeric selector; otherwise a string one
  Real number;          // the value of a numeric selector
  std::string text;     // the value of a string selector
};

Selector readSelector(Interpreter& interpreter) {
  Selector selector;
  if (interpreter.startsNumeric()) {
    selector.number = interpreter.evalNumeric();
  } else if (interpreter.startsString()) {
    selector.numeric = false;
    selector.text = interpreter.evalString();
  } else {
    interpreter.reportError(message::stringOrNumericExpressionExpected);
  }
  return selector;
}

// CASE label : -- numbers match when exactly equal, strings when they hold the same
// characters, capitals and small letters being different.
bool readLabelMatches(Interpreter& interpreter, const Selector& selector) {
  interpreter.expectToken(TokenCode::Case, "CASE");
  const bool matches = selector.numeric ? interpreter.evalNumeric() == selector.number
                                        : interpreter.evalString() == selector.text;
  interpreter.expectToken(TokenCode::Colon, ":");
  return matches;
}

// Whether `literal` is a label of the selector's kind that is read as it stands: a
// number literal that converts, or a string literal.
bool isLiteralLabel(const Token& literal, const Selector& selector) {
  if (literal.kind != TokenKind::Fixed) return false;
  return selector.numeric ? literal.numberConverts : literal.code == TokenCode::StringLiteral;
}

// CASE literal : -- the common label, a number or string literal alone, read at once
// from the stored tokens: whether it matches, or nothing when the label must be read as
// an expression (or the next token is no CASE, or the engine reads alone and so reads
// every label as an expression).
std::optional<bool> literalLabelMatches(Interpreter& interpreter, const Selector& selector) {
  if (interpreter.plans().readsOnly()) return std::nullopt;
  Position place;
  const Token* word = interpreter.nextTokenAhead(place);
  if (word == nullptr || place.index + 2 >= place.run->count) return std::nullopt;
  const Token& literal = place.run->tokens[place.index + 1];
  const Token& colon = place.run->tokens[place.index + 2];
  if (word->kind != TokenKind::Word || word->symbol->reservedCode != TokenCode::Case ||
      !isLiteralLabel(literal, selector) || colon.kind != TokenKind::Fixed || colon.code != TokenCode::Colon) {
    return std::nullopt;
  }
  interpreter.passTo({place.line, colon.end, place.run, place.index + 3}, colon, TokenCode::Colon);
  return selector.numeric ? literal.number == selector.number : literal.text == selector.text;
}

// Reads arms until one is taken and run, or ENDSWITCH or a stray ENDCASE comes next.
void runArms(Interpreter& interpreter, const Selector& selector) {
  for (;;) {
    if (const std::optional<bool> matches = literalLabelMatches(interpreter, selector)) {
      if (*matches) break;
      interpreter.skipTokens({TokenCode::EndCase}, {TokenCode::Case}, {TokenCode::EndCase});
      continue;
    }
    const TokenCode next = interpreter.peekToken();
    if (next == TokenCode::EndSwitch || next == TokenCode::EndCase) return;
    if (next == TokenCode::Else) {
      interpreter.nextToken();
    } else if (!readLabelMatches(interpreter, selector)) {
      interpreter.skipTokens({TokenCode::EndCase}, {TokenCode::Case}, {TokenCode::EndCase});
      continue;
    }
    break;
  }
  interpreter.runStatements({TokenCode::EndCase});
}

}  // namespace

// SWITCH selector [OF] {CASE label : statements ENDCASE} [ELSE statements ENDCASE] ENDSWITCH
void Interpreter::runSwitch() {
  const Selector selector = readSelector(*this);
  if (peekToken() == TokenCode::Of) nextToken();
  const std::int16_t levelAtStart = scopeLevel();
  runArms(*this, selector);
  endSwitch(levelAtStart);
}

// [arms] ENDSWITCH
void Interpreter::endSwitch(std::int16_t levelAtStart) {
  // RETURN in the taken arm has ended the routine: nothing of it may be read further;
  // CONTINUE in it has gone back to its loop, which reads on in its own list.
  if (scopeLevel() < levelAtStart || resumingLoop()) return;
  if (peekToken() == TokenCode::EndSwitch) {
    nextToken();
  } else {
    skipTokens({TokenCode::EndSwitch}, {TokenCode::Switch}, {TokenCode::EndSwitch});
  }
  // Arms that run or are passed over to the end of the file lack their ENDSWITCH, which
  // would otherwise swallow the rest of the file without a word.
  if (tokenCode() != TokenCode::EndSwitch) reportError(message::endSwitchExpected);
}

}  // namespace tarnwell
