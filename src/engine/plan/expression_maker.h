#pragma once

// Reading an expression into the nodes of a plan: the expression readers of
// numeric_expressions.cpp, string_expressions.cpp and conditions.cpp once more, reading
// the same tokens by the same rules, but building a tree instead of computing, and
// giving up (CannotPlan) wherever the reader would do anything a plan does not do.
// The makers of statements' plans (plans.cpp) build on it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/read/expression_values.h"
#include "engine/run/interpreter.h"
#include "engine/plan/plan_reader.h"
#include "engine/plan/whole_numbers.h"

namespace tarnwell {

// Builds the nodes of expressions into a plan, reading from a position on.
class ExpressionMaker {
 public:
  ExpressionMaker(Interpreter& interpreter, Plan& plan, const Position& start)
      : interpreter_(interpreter), plan_(plan), reader_(interpreter, start) {}

 protected:
  ReadToken read() {
    const ReadToken token = reader_.read();
    if (token.token == nullptr) throw CannotPlan{};
    plan_.last = token.token;
    plan_.lastCode = token.code;
    if (token.variable != nullptr) {
      const VariableUse use{token.token->symbol, token.code == TokenCode::LocalVariable};
      const bool known = std::any_of(plan_.words.begin(), plan_.words.end(),
                                     [&](const PlanWord& word) { return word.variable.name == use.name; });
      if (!known) plan_.words.push_back({use, token.variable->type});
    }
    return token;
  }
  ReadToken peek() const { return reader_.peek(); }
  // Each level of nesting (a parenthesis, a call) is read by a call of its own: where
  // the stack budget is spent, the reader takes over, which reports the overflow.
  void enterNesting() const {
    if (interpreter_.stackExhausted()) throw CannotPlan{};
  }
  void expect(TokenCode code) {
    if (read().code != code) throw CannotPlan{};
  }

  std::uint16_t add(PlanNode node) {
    if (plan_.nodes.size() >= 0xFFFF) throw CannotPlan{};
    plan_.nodes.push_back(node);
    return static_cast<std::uint16_t>(plan_.nodes.size() - 1);
  }
  std::uint16_t add(NodeKind kind, std::uint16_t first = 0, std::uint16_t second = 0) {
    PlanNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    node.report = reader_.report();
    node.isWhole = computesWhole(node);
    return add(node);
  }
  // Whether an operation computes in whole numbers (whole_numbers.h): integer variables,
  // whole literals and + - * / % and negation of those; POWER and calls do not.
  bool computesWhole(const PlanNode& node) const {
    switch (node.kind) {
      case NodeKind::NumberVariable: return true;
      case NodeKind::Negate: return plan_.nodes[node.first].isWhole;
      case NodeKind::Add:
      case NodeKind::Subtract:
      case NodeKind::Multiply:
      case NodeKind::Divide:
      case NodeKind::Remainder: return plan_.nodes[node.first].isWhole && plan_.nodes[node.second].isWhole;
      default: return false;
    }
  }
  std::uint16_t addBuffer() {
    plan_.scratch.buffers.emplace_back();
    return static_cast<std::uint16_t>(plan_.scratch.buffers.size() - 1);
  }
  static VariableUse useOf(const ReadToken& token) {
    return {token.token->symbol, token.code == TokenCode::LocalVariable};
  }
  static bool isVariable(TokenCode code) { return code == TokenCode::LocalVariable || code == TokenCode::GlobalVariable; }

  // The PRC record of a routine named in an expression or a call: a native function, a
  // routine of the command file whose header has been read (one that has not may be
  // planned later), or a system procedure that a plan runs itself (systemCall).
  const RoutineRecord& routineFor(const ReadToken& token) {
    const RoutineRecord& routine = *interpreter_.routineOf(*token.routine);
    if (routine.kind == RoutineKind::CommandFile && routine.parameterCount == -1) throw CannotPlan{true};
    if (routine.kind == RoutineKind::SystemProcedure && plannedProcedureOf(routine.name.view()) == PlannedProcedure::None) {
      throw CannotPlan{};
    }
    return routine;
  }

  // function [( arguments )], the routine's name just read.
  std::uint16_t call(const ReadToken& name) {
    enterNesting();
    const RoutineRecord& routine = routineFor(name);
    switch (routine.kind) {
      case RoutineKind::Native: return nativeCall(name, routine);
      case RoutineKind::SystemProcedure: return systemCall(name, routine);
      default: return routineCall(name, routine);
    }
  }

  // assign ( file [,] name ) | reset|rewrite|append|close|eof ( file )
  // | inc|dec ( variable [[,] amount] ), read as the procedure reads its arguments, and
  // planned only where that reading reports nothing: the first argument a variable of the
  // type the procedure takes, and no routine of the command file called.
  std::uint16_t systemCall(const ReadToken& name, const RoutineRecord& routine) {
    PlanNode node;
    node.kind = NodeKind::SystemCall;
    node.type = toValueType(routine.resultType);
    node.procedure = plannedProcedureOf(routine.name.view());
    node.routine = name.routine;
    expect(TokenCode::LeftParen);
    const ReadToken variable = read();
    if (!isVariable(variable.code)) throw CannotPlan{};
    const bool counts = node.procedure == PlannedProcedure::Increase || node.procedure == PlannedProcedure::Decrease;
    if (counts ? !isNumericType(variable.variable->type) : variable.variable->type != ValueType::Text) {
      throw CannotPlan{};
    }
    node.variable = useOf(variable);
    const int callsBefore = callsMade_;
    if (node.procedure == PlannedProcedure::Assign || counts) {
      if (peek().code == TokenCode::Comma) read();
      if (!counts || comparedKind() == PlanKind::Number) {
        node.first = counts ? sum() : text();
        node.second = 1;
      }
    }
    if (callsMade_ != callsBefore) throw CannotPlan{};
    // Where reading stands when the sum of inc or dec fails.
    node.report = reader_.report();
    expect(TokenCode::RightParen);
    return add(node);
  }

  std::uint16_t nativeCall(const ReadToken& name, const RoutineRecord& routine) {
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(*name.routine);
    if (parameters.size() > PlannedCallRoom::capacity) throw CannotPlan{};
    if (routine.parameterCount != 0) expect(TokenCode::LeftParen);
    std::vector<PlanArgument> arguments;
    // Routines of the command file called up to the end of each STRING variable read in
    // place: one that runs in a later argument could change the variable.
    std::array<int, PlannedCallRoom::capacity> callsBehind{};
    for (const RoutineParameter& parameter : parameters) {
      PlanArgument argument;
      argument.type = parameter.type;
      argument.byReference = parameter.byReference;
      if (parameter.byReference) {
        const ReadToken variable = read();
        if (!isVariable(variable.code) || variable.variable->type != parameter.type) throw CannotPlan{};
        argument.variable = useOf(variable);
        argument.inPlace = true;
      } else {
        if (parameter.type == ValueType::PChar) throw CannotPlan{};
        argument.node = value(parameter.type);
        argument.charReport = reader_.report();
        const PlanNode& given = plan_.nodes[argument.node];
        if (parameter.type == ValueType::String && given.kind == NodeKind::TextVariable &&
            given.type == ValueType::String) {
          argument.inPlace = true;
          argument.variable = given.variable;
          callsBehind[arguments.size()] = callsMade_;
        }
        // A CHAR is left out: a literal of another length is reported in its turn.
        argument.given = (given.kind == NodeKind::Number && isNumericType(parameter.type)) ||
                         (given.kind == NodeKind::Text && parameter.type == ValueType::String);
      }
      arguments.push_back(argument);
      if (peek().code == TokenCode::Comma) read();
    }
    for (std::size_t index = 0; index < arguments.size(); ++index) {
      PlanArgument& argument = arguments[index];
      if (argument.inPlace && !argument.byReference && callsBehind[index] != callsMade_) argument.inPlace = false;
    }
    PlanNode node;
    node.kind = NodeKind::NativeCall;
    node.type = toValueType(routine.resultType);
    node.entry = routine.entry;
    node.routine = name.routine;
    node.first = static_cast<std::uint16_t>(plan_.arguments.size());
    node.second = static_cast<std::uint16_t>(arguments.size());
    if (isStringType(node.type)) node.buffer = addBuffer();
    node.call = plan_.scratch.addCall();
    node.report = reader_.report();
    plan_.arguments.insert(plan_.arguments.end(), arguments.begin(), arguments.end());
    if (routine.parameterCount != 0) expect(TokenCode::RightParen);
    return add(node);
  }

  // A routine of the command file: its arguments, then its body runs as the call
  // machinery runs it. The caller's reading position behind the call is kept for the
  // routine's end to return to.
  std::uint16_t routineCall(const ReadToken& name, const RoutineRecord& routine) {
    PlanNode node;
    node.kind = NodeKind::RoutineCall;
    node.type = toValueType(routine.resultType);
    node.routine = name.routine;
    node.report = reader_.report();
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(*name.routine);
    if (routine.parameterCount != 0) expect(TokenCode::LeftParen);
    std::vector<PlanArgument> arguments;
    for (const RoutineParameter& parameter : parameters) {
      PlanArgument argument;
      argument.type = parameter.type;
      argument.node = parameter.type == ValueType::PChar ? text() : value(parameter.type);
      argument.charReport = reader_.report();
      arguments.push_back(argument);
      if (peek().code == TokenCode::Comma) read();
    }
    if (routine.parameterCount > 0) expect(TokenCode::RightParen);
    node.first = static_cast<std::uint16_t>(plan_.arguments.size());
    node.second = static_cast<std::uint16_t>(arguments.size());
    if (isStringType(node.type)) node.buffer = addBuffer();
    node.resume = reader_.position();
    node.resumeToken = plan_.last;
    node.resumeCode = plan_.lastCode;
    plan_.arguments.insert(plan_.arguments.end(), arguments.begin(), arguments.end());
    // The routine's end leaves RoutineEnd as the current token.
    plan_.lastCode = TokenCode::RoutineEnd;
    plan_.hasCalls = true;
    ++callsMade_;
    return add(node);
  }


  // An argument of `type`, read by the reader of its type.
  std::uint16_t value(ValueType type) {
    switch (type) {
      case ValueType::String:
      case ValueType::Char: return text();
      case ValueType::Boolean: return condition();
      case ValueType::Pointer: return pointer();
      case ValueType::PChar:
      case ValueType::Text:
      case ValueType::NoValue: throw CannotPlan{};
      default: return sum();
    }
  }

  // sum = term { (+|-) term }
  std::uint16_t sum() {
    std::uint16_t value = term();
    for (;;) {
      const TokenCode next = peek().code;
      if (next != TokenCode::Plus && next != TokenCode::Minus) return value;
      read();
      value = arithmetic(next, value, term());
    }
  }
  // term = power { (*|/|%) power }
  std::uint16_t term() {
    std::uint16_t value = power();
    for (;;) {
      const TokenCode next = peek().code;
      if (next != TokenCode::Star && next != TokenCode::Slash && next != TokenCode::Percent) return value;
      read();
      value = arithmetic(next, value, power());
    }
  }
  std::uint16_t arithmetic(TokenCode operation, std::uint16_t left, std::uint16_t right) {
    switch (operation) {
      case TokenCode::Plus: return add(NodeKind::Add, left, right);
      case TokenCode::Minus: return add(NodeKind::Subtract, left, right);
      case TokenCode::Star: return add(NodeKind::Multiply, left, right);
      case TokenCode::Slash: return add(NodeKind::Divide, left, right);
      default: return add(NodeKind::Remainder, left, right);
    }
  }
  // power = signed [POWER signed]
  std::uint16_t power() {
    const std::uint16_t value = signedFactor();
    if (peek().code != TokenCode::Power) return value;
    read();
    const std::uint16_t exponent = signedFactor();
    return add(NodeKind::Power, value, exponent);
  }
  // signed = [+|-] factor
  std::uint16_t signedFactor() {
    const TokenCode next = peek().code;
    if (next != TokenCode::Plus && next != TokenCode::Minus) return factor();
    read();
    const std::uint16_t value = factor();
    return next == TokenCode::Minus ? add(NodeKind::Negate, value) : value;
  }
  // factor = ( sum ) | operand
  std::uint16_t factor() {
    if (peek().code != TokenCode::LeftParen) return operand();
    enterNesting();
    read();
    const int callsBefore = callsMade_;
    const std::uint16_t value = sum();
    expect(TokenCode::RightParen);
    return callsMade_ == callsBefore ? value : add(NodeKind::Parenthesis, value);
  }
  // operand = number | variable | function [( arguments )]
  std::uint16_t operand() {
    const ReadToken token = read();
    switch (token.code) {
      case TokenCode::RealLiteral:
      case TokenCode::IntegerLiteral: {
        if (!token.token->numberConverts) throw CannotPlan{};
        const std::uint16_t node = add(NodeKind::Number);
        const double number = token.token->number.toDouble();
        plan_.nodes[node].number = token.token->number;
        plan_.nodes[node].isWhole = number == std::trunc(number) && std::fabs(number) < 0x1p40;
        return node;
      }
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable: {
        if (!isNumericType(token.variable->type)) throw CannotPlan{};
        return variableNode(token.variable->type == ValueType::Real ? NodeKind::RealVariable : NodeKind::NumberVariable,
                            token);
      }
      case TokenCode::RoutineName: {
        if (!isNumericType(toValueType(routineFor(token).resultType))) throw CannotPlan{};
        return call(token);
      }
      default: throw CannotPlan{};
    }
  }
  std::uint16_t variableNode(NodeKind kind, const ReadToken& token) {
    const std::uint16_t node = add(kind);
    plan_.nodes[node].variable = useOf(token);
    plan_.nodes[node].type = token.variable->type;
    return node;
  }

  // string = term { + term }
  std::uint16_t text() {
    std::vector<std::uint16_t> terms{textTerm()};
    while (peek().code == TokenCode::Plus) {
      read();
      terms.push_back(textTerm());
    }
    if (terms.size() == 1) return terms.front();
    const std::uint16_t node = add(NodeKind::Concatenation, static_cast<std::uint16_t>(plan_.links.size()),
                                   static_cast<std::uint16_t>(terms.size()));
    plan_.nodes[node].buffer = addBuffer();
    plan_.links.insert(plan_.links.end(), terms.begin(), terms.end());
    return node;
  }
  // term = 'literal' | variable [ [ index ] ] | function [( arguments )]
  std::uint16_t textTerm() {
    const ReadToken next = peek();
    if (next.code == TokenCode::StringLiteral) {
      read();
      const std::uint16_t node = add(NodeKind::Text);
      plan_.nodes[node].text = next.token->text;
      return node;
    }
    if (isVariable(next.code)) {
      const ReadToken token = read();
      const ValueType type = token.variable->type;
      if (type == ValueType::String && peek().code == TokenCode::LeftBracket) {
        read();
        const std::uint16_t index = sum();
        expect(TokenCode::RightBracket);
        const std::uint16_t node = add(NodeKind::TextCharacter, index);
        plan_.nodes[node].variable = useOf(token);
        plan_.nodes[node].buffer = addBuffer();
        return node;
      }
      if (!isStringType(type)) throw CannotPlan{};
      return variableNode(NodeKind::TextVariable, token);
    }
    if (next.code == TokenCode::RoutineName) {
      const ReadToken token = read();
      const ValueType result = toValueType(routineFor(token).resultType);
      if (result != ValueType::String && result != ValueType::Char) throw CannotPlan{};
      return call(token);
    }
    throw CannotPlan{};
  }

  // pointer = variable | NIL | function [( arguments )]
  std::uint16_t pointer() {
    const ReadToken next = peek();
    if (isVariable(next.code)) {
      const ReadToken token = read();
      if (token.variable->type != ValueType::Pointer) throw CannotPlan{};
      return variableNode(NodeKind::PointerVariable, token);
    }
    if (next.code == TokenCode::Nil) {
      read();
      return add(NodeKind::Nil);
    }
    if (next.code == TokenCode::RoutineName) {
      const ReadToken token = read();
      if (toValueType(routineFor(token).resultType) != ValueType::Pointer) throw CannotPlan{};
      return call(token);
    }
    throw CannotPlan{};
  }

  // condition = ( disjunction [(=|<>) disjunction] )
  std::uint16_t condition() {
    expect(TokenCode::LeftParen);
    const int callsBefore = callsMade_;
    std::uint16_t value = disjunction();
    const TokenCode next = peek().code;
    if (next == TokenCode::Equal || next == TokenCode::NotEqual) {
      read();
      const std::uint16_t right = disjunction();
      value = add(NodeKind::SameTruth, value, right);
      plan_.nodes[value].operation = next;
    }
    expect(TokenCode::RightParen);
    return callsMade_ == callsBefore ? value : add(NodeKind::ConditionGroup, value);
  }
  // disjunction, exclusion, conjunction: a level of one operator word
  std::uint16_t level(TokenCode word, NodeKind kind, std::uint16_t (ExpressionMaker::*operand)()) {
    std::uint16_t value = (this->*operand)();
    while (peek().code == word) {
      read();
      const std::uint16_t right = (this->*operand)();
      value = add(kind, value, right);
    }
    return value;
  }
  std::uint16_t disjunction() { return level(TokenCode::Or, NodeKind::Or, &ExpressionMaker::exclusion); }
  std::uint16_t exclusion() { return level(TokenCode::Xor, NodeKind::Xor, &ExpressionMaker::conjunction); }
  std::uint16_t conjunction() { return level(TokenCode::And, NodeKind::And, &ExpressionMaker::negation); }
  // negation = [NOT] primary
  std::uint16_t negation() {
    if (peek().code != TokenCode::Not) return primary();
    read();
    return add(NodeKind::Not, primary());
  }
  // primary = ( condition ) | comparison | boolean value
  std::uint16_t primary() {
    if (peek().code != TokenCode::LeftParen) return comparison();
    enterNesting();
    read();
    const std::uint16_t value = condition();
    expect(TokenCode::RightParen);
    return value;
  }
  // What a comparison's first token begins: a number, a string, a pointer or none.
  PlanKind comparedKind() {
    const ReadToken next = peek();
    switch (next.code) {
      case TokenCode::RealLiteral:
      case TokenCode::IntegerLiteral:
      case TokenCode::LeftParen:
      case TokenCode::Plus:
      case TokenCode::Minus: return PlanKind::Number;
      case TokenCode::StringLiteral: return PlanKind::Text;
      case TokenCode::Nil: return PlanKind::Pointer;
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable: return kindOfType(next.variable->type);
      case TokenCode::RoutineName: return kindOfType(toValueType(routineFor(next).resultType));
      default: return PlanKind::Condition;
    }
  }
  static PlanKind kindOfType(ValueType type) {
    if (isNumericType(type)) return PlanKind::Number;
    if (isStringType(type)) return PlanKind::Text;
    return type == ValueType::Pointer ? PlanKind::Pointer : PlanKind::Condition;
  }
  // numbers, strings or pointers compared, else a boolean value
  std::uint16_t comparison() {
    const PlanKind kind = comparedKind();
    if (kind == PlanKind::Condition) return booleanValue();
    const std::uint16_t left = kind == PlanKind::Number ? sum() : kind == PlanKind::Text ? text() : pointer();
    const TokenCode operation = read().code;
    if (!isComparison(operation)) throw CannotPlan{};
    if (kind == PlanKind::Pointer && operation != TokenCode::Equal && operation != TokenCode::NotEqual) {
      throw CannotPlan{};
    }
    const std::uint16_t right = kind == PlanKind::Number ? sum() : kind == PlanKind::Text ? text() : pointer();
    const bool wholes = kind == PlanKind::Number && plan_.nodes[left].isWhole && plan_.nodes[right].isWhole;
    NodeKind compare = wholes                   ? NodeKind::CompareWholes
                       : kind == PlanKind::Number ? NodeKind::CompareNumbers
                       : kind == PlanKind::Text   ? NodeKind::CompareTexts
                                                  : NodeKind::ComparePointers;
    const PlanNode& first = plan_.nodes[left];
    const PlanNode& second = plan_.nodes[right];
    if (kind == PlanKind::Text && first.kind == NodeKind::TextVariable && first.type == ValueType::Char &&
        second.kind == NodeKind::Text && second.text.size() == 1) {
      compare = NodeKind::CompareCharacter;
    }
    const std::uint16_t node = add(compare, left, right);
    plan_.nodes[node].operation = operation;
    return node;
  }
  // TRUE | FALSE | BOOLEAN variable | BOOLEAN function
  std::uint16_t booleanValue() {
    const ReadToken token = read();
    switch (token.code) {
      case TokenCode::True:
      case TokenCode::False: {
        const std::uint16_t node = add(NodeKind::Truth);
        plan_.nodes[node].truth = token.code == TokenCode::True;
        return node;
      }
      case TokenCode::RoutineName:
        if (toValueType(routineFor(token).resultType) != ValueType::Boolean) throw CannotPlan{};
        return call(token);
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable:
        if (token.variable->type != ValueType::Boolean) throw CannotPlan{};
        return variableNode(NodeKind::BooleanVariable, token);
      default: throw CannotPlan{};
    }
  }

  Interpreter& interpreter_;  // whose lines and names are read
  Plan& plan_;                // the plan being made
  PlanReader reader_;         // the tokens
  int callsMade_ = 0;         // RoutineCall nodes made so far
};

}  // namespace tarnwell
