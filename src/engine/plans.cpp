// Making plans: the expression readers of numeric_expressions.cpp,
// string_expressions.cpp and conditions.cpp once more, reading the same tokens by the
// same rules, but building a tree instead of computing, and giving up (CannotPlan)
// wherever the reader would do anything a plan does not do. Running plans is in
// plan_runs.cpp.

#include "engine/plans.h"

#include <algorithm>

#include "engine/expression_values.h"
#include "engine/interpreter.h"
#include "engine/plan_reader.h"

namespace tarnwell {

namespace {

// Plans are made for at most this many meanings of the words at one token.
constexpr int mostPlansAtOneToken = 4;

// Builds the tree of one expression.
class PlanMaker {
 public:
  PlanMaker(Interpreter& interpreter, Plan& plan, const Position& start)
      : interpreter_(interpreter), plan_(plan), reader_(interpreter, start) {}

  // Each grammar method below appends its nodes and returns the index of the topmost one, operands
  // first, so the whole expression ends up as the last node. Where the text cannot be planned they
  // throw CannotPlan, and the caller drops the half-made plan.
  void make() {
    switch (plan_.kind) {
      case PlanKind::Number: sum(); break;
      case PlanKind::Text: text(); break;
      case PlanKind::Condition: condition(); break;
      case PlanKind::Pointer: pointer(); break;
      case PlanKind::Assignment: assignment(); break;
      case PlanKind::IfHead: ifHead(); break;
      case PlanKind::Return: returnStatement(); break;
      case PlanKind::Result: resultStatement(); break;
      case PlanKind::Call: callStatement(); break;
      case PlanKind::IfBlock:
      case PlanKind::ForBody:
      case PlanKind::RoutineBody: throw CannotPlan{};  // blocks are made of statements (plan_blocks.cpp)
    }
    // The reader may look at the token behind; it must be one the lexer reads without a
    // report, or the reader would report it before the plan's last operation.
    reader_.peek();
    // Peeking reads with a copy of the reader, so the end lies right behind the last token the
    // plan took and not behind the one just looked at.
    plan_.end = reader_.position();
  }

 private:
  // Takes a token for good. The maker consumes tokens through this method, so the plan's last
  // token and its list of variables cover all it was built from, while peek leaves no trace. The
  // end of the file ends the plan here, whereas peek merely gives its code.
  ReadToken read() {
    const ReadToken token = reader_.read();
    if (token.token == nullptr) throw CannotPlan{};
    plan_.last = token.token;
    plan_.lastCode = token.code;
    if (token.variable != nullptr) {
      const VariableUse use{token.token->symbol, token.code == TokenCode::LocalVariable};
      // A name is listed once, with the type it has now: a + a * b lists a and b. The list keeps
      // what the plan assumed about its words.
      const bool known = std::any_of(plan_.words.begin(), plan_.words.end(),
                                     [&](const PlanWord& word) { return word.variable.name == use.name; });
      if (!known) plan_.words.push_back({use, token.variable->type});
    }
    return token;
  }
  ReadToken peek() const { return reader_.peek(); }
  void expect(TokenCode code) {
    if (read().code != code) throw CannotPlan{};
  }

  std::uint16_t add(PlanNode node) {
    // Nodes are named by 16-bit indexes, so the plan is given up before an index could wrap; the
    // highest one handed out is 65534.
    if (plan_.nodes.size() >= 0xFFFF) throw CannotPlan{};
    plan_.nodes.push_back(node);
    return static_cast<std::uint16_t>(plan_.nodes.size() - 1);
  }
  std::uint16_t add(NodeKind kind, std::uint16_t first = 0, std::uint16_t second = 0) {
    PlanNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    // The place for reports is where reading stands when the node is added, which for an operation
    // is behind its right operand.
    node.report = reader_.report();
    return add(node);
  }
  // Each caller gets a fresh buffer, which is what lets several strings of one plan be alive at
  // the same time.
  std::uint16_t addBuffer() {
    plan_.scratch.buffers.emplace_back();
    return static_cast<std::uint16_t>(plan_.scratch.buffers.size() - 1);
  }
  static VariableUse useOf(const ReadToken& token) {
    return {token.token->symbol, token.code == TokenCode::LocalVariable};
  }
  static bool isVariable(TokenCode code) { return code == TokenCode::LocalVariable || code == TokenCode::GlobalVariable; }

  // The PRC record of a routine named in an expression or a call: a native function or a
  // routine of the command file whose header has been read (one that has not may be
  // planned later); system procedures read their own arguments and are not planned.
  const RoutineRecord& routineFor(const ReadToken& token) {
    const RoutineRecord& routine = *interpreter_.routineOf(*token.routine);
    // A count of -1 marks a header not read yet. The passing reason keeps make from noting a
    // refusal, so the same token can be tried again later.
    if (routine.kind == RoutineKind::CommandFile && routine.parameterCount == -1) throw CannotPlan{true};
    if (routine.kind == RoutineKind::SystemProcedure) throw CannotPlan{};
    return routine;
  }

  // function [( arguments )], the routine's name just read.
  std::uint16_t call(const ReadToken& name) {
    const RoutineRecord& routine = routineFor(name);
    return routine.kind == RoutineKind::Native ? nativeCall(name, routine) : routineCall(name, routine);
  }

  std::uint16_t nativeCall(const ReadToken& name, const RoutineRecord& routine) {
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(*name.routine);
    // A run keeps room for three argument values per native call.
    if (parameters.size() > 3) throw CannotPlan{};
    // With a count of 0 neither parenthesis is read, here or at the end.
    if (routine.parameterCount != 0) expect(TokenCode::LeftParen);
    // Arguments are gathered here and added to the plan at the end, because an argument may itself
    // be a call that adds its own in the meantime. In f(g(1), 2) the argument of g takes place 0
    // and those of f take 1 and 2, so each call's arguments lie side by side.
    std::vector<PlanArgument> arguments;
    for (const RoutineParameter& parameter : parameters) {
      PlanArgument argument;
      argument.type = parameter.type;
      argument.byReference = parameter.byReference;
      if (parameter.byReference) {
        const ReadToken variable = read();
        // The function will get the address of the variable's storage, so the type has to match
        // exactly; an expression or a number of another type cannot stand here.
        if (!isVariable(variable.code) || variable.variable->type != parameter.type) throw CannotPlan{};
        argument.variable = useOf(variable);
      } else {
        if (parameter.type == ValueType::PChar) throw CannotPlan{};
        argument.node = value(parameter.type);
        // Taken before the comma is read, so a wrong CHAR value is reported right behind the
        // argument.
        argument.charReport = reader_.report();
      }
      arguments.push_back(argument);
      // The comma is taken if it is there but not demanded, so a missing one does not end the
      // plan.
      if (peek().code == TokenCode::Comma) read();
    }
    PlanNode node;
    node.kind = NodeKind::NativeCall;
    node.type = toValueType(routine.resultType);
    node.entry = routine.entry;
    node.routine = name.routine;
    // Read after the arguments are made, when nested calls have already added theirs. Taken
    // earlier, it would point at the arguments of a nested call.
    node.first = static_cast<std::uint16_t>(plan_.arguments.size());
    node.second = static_cast<std::uint16_t>(arguments.size());
    if (isStringType(node.type)) node.buffer = addBuffer();
    node.call = static_cast<std::uint16_t>(plan_.scratch.entries.size());
    // Set before the closing parenthesis is read, which places a failure of the function behind
    // its last argument.
    node.report = reader_.report();
    plan_.arguments.insert(plan_.arguments.end(), arguments.begin(), arguments.end());
    // Entries and values grow together, so the one index kept in the node's call field finds both.
    plan_.scratch.entries.emplace_back();
    plan_.scratch.values.emplace_back();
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
    // Nothing behind the name has been read yet, so this place is right behind the routine's name,
    // unlike that of a native call.
    node.report = reader_.report();
    const std::vector<RoutineParameter>& parameters = interpreter_.parametersOf(*name.routine);
    if (routine.parameterCount != 0) expect(TokenCode::LeftParen);
    std::vector<PlanArgument> arguments;
    for (const RoutineParameter& parameter : parameters) {
      PlanArgument argument;
      argument.type = parameter.type;
      // PCHAR is read as a string directly, because value refuses that type.
      argument.node = parameter.type == ValueType::PChar ? text() : value(parameter.type);
      argument.charReport = reader_.report();
      arguments.push_back(argument);
      if (peek().code == TokenCode::Comma) read();
    }
    if (routine.parameterCount > 0) expect(TokenCode::RightParen);
    node.first = static_cast<std::uint16_t>(plan_.arguments.size());
    node.second = static_cast<std::uint16_t>(arguments.size());
    if (isStringType(node.type)) node.buffer = addBuffer();
    // Taken with the closing parenthesis already read, so the caller goes on behind the whole
    // call.
    node.resume = reader_.position();
    node.resumeToken = plan_.last;
    // Kept before lastCode is replaced below, since the caller needs the code its own last token
    // had.
    node.resumeCode = plan_.lastCode;
    plan_.arguments.insert(plan_.arguments.end(), arguments.begin(), arguments.end());
    // The routine's end leaves RoutineEnd as the current token.
    plan_.lastCode = TokenCode::RoutineEnd;
    plan_.hasCalls = true;
    // The count lets factor and condition see whether a call was made inside their parentheses.
    ++callsMade_;
    return add(node);
  }

  // variable := value [;]
  void assignment() {
    const ReadToken target = read();
    // A target must be a variable, and one of type Text has no value that could be planned.
    if (!isVariable(target.code) || target.variable->type == ValueType::Text) throw CannotPlan{};
    plan_.firstCode = target.code;
    plan_.target = useOf(target);
    plan_.targetType = target.variable->type;
    expect(TokenCode::Assign);
    storedValue(plan_.targetType);
    // The semicolon belongs to the plan if present. It is read after storedValue has noted the end
    // of the value, so a report about the value lies in front of it.
    if (peek().code == TokenCode::Semicolon) read();
  }

  // A value read by the reader of `type` (PCHAR as a string), as the store rule reads it.
  void storedValue(ValueType type) {
    // The kind is kept in the plan along with the value, so that whoever runs it knows which sort
    // of value the root gives.
    plan_.valueKind = kindOfType(type);
    switch (plan_.valueKind) {
      case PlanKind::Number: sum(); break;
      case PlanKind::Text: text(); break;
      case PlanKind::Pointer: pointer(); break;
      // What is neither number, string nor pointer is read as a condition, which has to begin with
      // a parenthesis.
      default: condition(); break;
    }
    plan_.valueEnd = reader_.report();
  }

  // RETURN [value]: a value of the current FUNCTION's result type; a routine without
  // result reads none. The routine's end follows.
  void returnStatement() {
    plan_.firstCode = read().code;
    // Without a current routine there is no result type to plan for, so the statement is left to
    // the reader.
    const CallFrame* frame = interpreter_.currentFrame();
    if (frame == nullptr) throw CannotPlan{};
    plan_.checksFrame = true;
    plan_.targetType = frame->resultType;
    // Without a value no node is made, so such a plan has no root; hasValue has to be looked at
    // before the root is asked for.
    plan_.hasValue = plan_.targetType != ValueType::NoValue && plan_.targetType != ValueType::Text;
    if (plan_.hasValue) storedValue(plan_.targetType);
  }

  // name := value, the FUNCTION's own name: its result.
  void resultStatement() {
    const ReadToken name = read();
    // The frame is used without a test because routineStatementKind picks this kind just when
    // there is a current frame and its routine has this name.
    const CallFrame* frame = interpreter_.currentFrame();
    plan_.firstCode = name.code;
    plan_.checksFrame = true;
    plan_.resultOf = name.token->symbol;
    plan_.targetType = frame->resultType;
    expect(TokenCode::Assign);
    plan_.hasValue = plan_.targetType != ValueType::NoValue && plan_.targetType != ValueType::Text;
    if (plan_.hasValue) storedValue(plan_.targetType);
  }

  // routine [( arguments )]
  void callStatement() {
    const ReadToken name = read();
    plan_.firstCode = name.code;
    plan_.checksFrame = true;
    plan_.resultOf = name.routine;
    // A name followed by := is a FUNCTION's own result elsewhere; leave that to the reader.
    if (peek().code == TokenCode::Assign) throw CannotPlan{};
    // The type of the result is not looked at here, whereas the expression methods check it before
    // they make a call.
    call(name);
  }

  // IF (condition) [THEN] [BEGIN]
  void ifHead() {
    plan_.firstCode = read().code;
    if (plan_.firstCode != TokenCode::If) throw CannotPlan{};
    condition();
    // THEN and BEGIN are both optional and add no node. Taking them into the plan lets it end at
    // the first statement of the branch.
    if (peek().code == TokenCode::Then) read();
    if (peek().code == TokenCode::Begin) read();
  }

  // An argument of `type`, read by the reader of its type.
  std::uint16_t value(ValueType type) {
    // Picks the reader by the type the parameter wants and not by what the tokens look like, so a
    // string given for a number makes the number reader give up.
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
    // The result so far becomes the left operand of the next operation, so 10 - 4 - 3 is built as
    // (10 - 4) - 3 and gives 3.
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
    // Terms are finished before sum sees them, which gives * precedence over +. For 2 + 3 * 4 the
    // numbers become nodes 0, 1 and 2, the product of 1 and 2 becomes node 3, and the sum of 0 and
    // 3 becomes node 4, the root.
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
      // Just the percent sign is left here, as sum and term pass no other operators.
      default: return add(NodeKind::Remainder, left, right);
    }
  }
  // power = signed [POWER signed]
  std::uint16_t power() {
    // The sign is part of the operand, so -2 POWER 2 raises -2 and not 2. One POWER is taken at
    // this level; a second one is left unread.
    const std::uint16_t value = signedFactor();
    if (peek().code != TokenCode::Power) return value;
    read();
    const std::uint16_t exponent = signedFactor();
    return add(NodeKind::Power, value, exponent);
  }
  // signed = [+|-] factor
  std::uint16_t signedFactor() {
    // One sign is accepted: 2 - -3 can be planned, but --3 cannot, because factor finds the second
    // sign where an operand should be. A plus adds no node since it changes nothing.
    const TokenCode next = peek().code;
    if (next != TokenCode::Plus && next != TokenCode::Minus) return factor();
    read();
    const std::uint16_t value = factor();
    return next == TokenCode::Minus ? add(NodeKind::Negate, value) : value;
  }
  // factor = ( sum ) | operand
  std::uint16_t factor() {
    if (peek().code != TokenCode::LeftParen) return operand();
    read();
    const int callsBefore = callsMade_;
    const std::uint16_t value = sum();
    expect(TokenCode::RightParen);
    // The shape of the tree already holds the grouping, so plain parentheses cost no node: (a + b)
    // * c is a product whose left operand is the sum. With a routine call inside, a node marks
    // where the parentheses end.
    return callsMade_ == callsBefore ? value : add(NodeKind::Parenthesis, value);
  }
  // operand = number | variable | function [( arguments )]
  std::uint16_t operand() {
    const ReadToken token = read();
    switch (token.code) {
      case TokenCode::RealLiteral:
      case TokenCode::IntegerLiteral: {
        // A number that does not convert is left to the reader, which deals with it as the text is
        // run.
        if (!token.token->numberConverts) throw CannotPlan{};
        const std::uint16_t node = add(NodeKind::Number);
        // The node is reached by its index, as adding nodes may move the list and leave an older
        // reference to one of them invalid.
        plan_.nodes[node].number = token.token->number;
        return node;
      }
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable: {
        if (!isNumericType(token.variable->type)) throw CannotPlan{};
        // REAL gets a kind of its own, so that running the plan can take the number straight from
        // the variable without choosing by type.
        return variableNode(token.variable->type == ValueType::Real ? NodeKind::RealVariable : NodeKind::NumberVariable,
                            token);
      }
      case TokenCode::RoutineName: {
        // The result type is checked before the arguments are read, so a function of the wrong
        // type ends the plan at its name.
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
    // A single term stands for itself, which saves a buffer and a copy.
    if (terms.size() == 1) return terms.front();
    // A concatenation is one node with a run of links, not a chain of pairs, so it needs a single
    // buffer. The terms are gathered first because a term may hold a concatenation of its own:
    // with links empty, 'a' + s + 'b' gives first 0 and second 3.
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
      // Just a STRING can be indexed; for other string types the bracket stays unread and is not
      // part of the term.
      if (type == ValueType::String && peek().code == TokenCode::LeftBracket) {
        read();
        // The index is a full numeric expression, so it may hold calls and further operations.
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
      // A PCHAR result is refused, although a PCHAR variable is accepted as a term above.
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
      // The type is checked here because any variable gets this far; one that is no pointer ends
      // the plan.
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
    // An equals sign found here compares two truth values, since one between numbers, strings or
    // pointers was already taken by comparison. In (n > 1 = done) the number 1 ends in front of
    // the sign, and the truth of n > 1 is compared with done.
    if (next == TokenCode::Equal || next == TokenCode::NotEqual) {
      read();
      const std::uint16_t right = disjunction();
      value = add(NodeKind::SameTruth, value, right);
      plan_.nodes[value].operation = next;
    }
    expect(TokenCode::RightParen);
    // As with factor, a group node is added just when a routine call was made inside; otherwise
    // the value stands for itself.
    return callsMade_ == callsBefore ? value : add(NodeKind::ConditionGroup, value);
  }
  // disjunction, exclusion, conjunction: a level of one operator word
  std::uint16_t level(TokenCode word, NodeKind kind, std::uint16_t (PlanMaker::*operand)()) {
    // The operand is the method of the next tighter level, which sets the order: OR binds loosest,
    // then XOR, then AND. So a OR b AND c becomes Or(a, And(b, c)), and equal operators group from
    // the left.
    std::uint16_t value = (this->*operand)();
    while (peek().code == word) {
      read();
      const std::uint16_t right = (this->*operand)();
      value = add(kind, value, right);
    }
    return value;
  }
  std::uint16_t disjunction() { return level(TokenCode::Or, NodeKind::Or, &PlanMaker::exclusion); }
  std::uint16_t exclusion() { return level(TokenCode::Xor, NodeKind::Xor, &PlanMaker::conjunction); }
  std::uint16_t conjunction() { return level(TokenCode::And, NodeKind::And, &PlanMaker::negation); }
  // negation = [NOT] primary
  std::uint16_t negation() {
    if (peek().code != TokenCode::Not) return primary();
    read();
    // NOT takes in a whole comparison, so NOT a = b negates the result of a = b. A second NOT
    // directly behind the first is not accepted by primary, and the plan is given up.
    return add(NodeKind::Not, primary());
  }
  // primary = ( condition ) | comparison | boolean value
  std::uint16_t primary() {
    if (peek().code != TokenCode::LeftParen) return comparison();
    read();
    // condition reads a pair of parentheses of its own inside the pair taken here.
    const std::uint16_t value = condition();
    expect(TokenCode::RightParen);
    return value;
  }
  // What a comparison's first token begins: a number, a string, a pointer or none.
  PlanKind comparedKind() {
    // Decides by looking at one token without taking it, so the method chosen afterwards reads the
    // operand from its start.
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
      // Asking for the routine may already end the plan, for good or until its header has been
      // read.
      case TokenCode::RoutineName: return kindOfType(toValueType(routineFor(next).resultType));
      default: return PlanKind::Condition;
    }
  }
  static PlanKind kindOfType(ValueType type) {
    if (isNumericType(type)) return PlanKind::Number;
    if (isStringType(type)) return PlanKind::Text;
    // Types that are neither number, string nor pointer end up as conditions; booleanValue later
    // refuses those that are not BOOLEAN.
    return type == ValueType::Pointer ? PlanKind::Pointer : PlanKind::Condition;
  }
  // numbers, strings or pointers compared, else a boolean value
  std::uint16_t comparison() {
    const PlanKind kind = comparedKind();
    if (kind == PlanKind::Condition) return booleanValue();
    // The first token of the left side settles the kind for both sides. With a number on the left,
    // a string literal on the right makes sum give up.
    const std::uint16_t left = kind == PlanKind::Number ? sum() : kind == PlanKind::Text ? text() : pointer();
    const TokenCode operation = read().code;
    if (!isComparison(operation)) throw CannotPlan{};
    // Pointers can be tested for being equal or unequal, but have no order.
    if (kind == PlanKind::Pointer && operation != TokenCode::Equal && operation != TokenCode::NotEqual) {
      throw CannotPlan{};
    }
    const std::uint16_t right = kind == PlanKind::Number ? sum() : kind == PlanKind::Text ? text() : pointer();
    const NodeKind compare = kind == PlanKind::Number ? NodeKind::CompareNumbers
                             : kind == PlanKind::Text ? NodeKind::CompareTexts
                                                      : NodeKind::ComparePointers;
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
        // Variables of other types that comparedKind could not place are turned away here.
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

// A statement that begins with a routine's name: the FUNCTION's result when it is the
// current FUNCTION's own name followed by :=, else a call.
PlanKind routineStatementKind(Interpreter& interpreter, const Token& first) {
  const CallFrame* frame = interpreter.currentFrame();
  // A name other than that of the running routine cannot set a result. The running one's name
  // needs a look at the next token, since without := it is a call of the routine to itself.
  if (frame == nullptr || frame->routine != first.symbol) return PlanKind::Call;
  try {
    PlanReader reader(interpreter, interpreter.position());
    reader.read();
    return reader.peek().code == TokenCode::Assign ? PlanKind::Result : PlanKind::Call;
  } catch (const CannotPlan&) {
    // A token that cannot be read settles nothing here; making the call plan meets it again and
    // decides.
    return PlanKind::Call;
  }
}

// Each kind has one bit in the token's refusals, kind value 3 having the bit 8. The result holds
// 16 bits, so kind values have to stay below 16.
std::uint16_t refusalBit(PlanKind kind) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind)); }

}  // namespace

Plan* PlanBook::find(Interpreter& interpreter, PlanKind kind) {
  const Position at = interpreter.position();
  // No token is left at this place of the line, so there is nothing a plan could hang on.
  if (at.index >= at.run->count) return nullptr;
  const Token& first = at.run->tokens[at.index];
  // A token can carry several plans, one for each kind or meaning its words have had. The first of
  // the right kind that still holds is used, and a new one is made when none does.
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    if (plan->kind == kind && holds(interpreter, *plan)) return plan;
  }
  return make(interpreter, first, kind, at);
}

// A block fits the current activation when each of its steps does; a loop body is that of
// the innermost loop of this activation.
bool PlanBook::blockFrameHolds(Interpreter& interpreter, const Plan& block) const {
  if (block.kind == PlanKind::ForBody) {
    const ActiveLoop* loop = interpreter.loops().find(interpreter.loopCounter());
    // The innermost loop has to be a FOR that starts at the very token the block was made for. It
    // must also have been opened in this activation: if the routine was called at loop counter 2,
    // loop 2 is the caller's and loop 3 the routine's own. Outside a routine the limit is 0.
    if (loop == nullptr || loop->kind != TokenCode::For || loop->start.run != block.start.run ||
        loop->start.index != block.start.index ||
        interpreter.loopCounter() <= (frame_ == nullptr ? 0 : frame_->loopCounterAtCall)) {
      return false;
    }
  }
  // A block without steps to check fits any activation, as all_of is true for an empty list.
  return std::all_of(block.frameChecks.begin(), block.frameChecks.end(),
                     [&](const Plan* step) { return frameFits(*step, frame_); });
}

// Makes or finds the plan for the statement at the interpreter's own position, with blocks
// allowed.
Plan* PlanBook::makeStatement(Interpreter& interpreter, const Token& first) {
  return statementAt(interpreter, first, interpreter.position(), true);
}

Plan* PlanBook::statementAt(Interpreter& interpreter, const Token& first, const Position& at, bool blocks) {
  for (Plan* plan = first.plan; plan != nullptr; plan = plan->next) {
    // Relies on the order of the kinds: statements start at Assignment, and blocks at IfBlock
    // behind them. With blocks false, a block already hanging on the token is passed over.
    if (plan->kind >= PlanKind::Assignment && holds(interpreter, *plan) && (blocks || plan->kind < PlanKind::IfBlock)) {
      return plan;
    }
  }
  // Of the reserved words only IF, RETURN and ENDFOR begin a statement with a plan.
  const TokenCode reserved = first.symbol->reservedCode;
  if (reserved != TokenCode::UnknownIdentifier && reserved != TokenCode::If && reserved != TokenCode::Return &&
      reserved != TokenCode::EndFor) {
    return nullptr;
  }
  Variable* variable = nullptr;
  const TokenCode code = interpreter.wordCode(*first.symbol, variable);
  switch (code) {
    case TokenCode::LocalVariable:
    case TokenCode::GlobalVariable: return make(interpreter, first, PlanKind::Assignment, at);
    case TokenCode::If: {
      // The whole block is tried first, and if there is none the IF is planned by its head alone.
      if (Plan* ifBlock = blocks ? block(interpreter, first, PlanKind::IfBlock, at) : nullptr) return ifBlock;
      return make(interpreter, first, PlanKind::IfHead, at);
    }
    // ENDFOR has no plan as a single statement, so without blocks it gives none.
    case TokenCode::EndFor: return blocks ? block(interpreter, first, PlanKind::ForBody, at) : nullptr;
    case TokenCode::Return: return make(interpreter, first, PlanKind::Return, at);
    case TokenCode::RoutineName: return make(interpreter, first, routineStatementKind(interpreter, first), at);
    default: return nullptr;
  }
}

Plan* PlanBook::make(Interpreter& interpreter, const Token& first, PlanKind kind, const Position& at) {
  int plans = 0;
  for (const Plan* plan = first.plan; plan != nullptr; plan = plan->next) ++plans;
  // The limit of 4 counts plans of all kinds at this token. It bounds the search through the list
  // when a word keeps changing its meaning, and a kind refused for good is not tried again.
  if ((first.planRefusals & refusalBit(kind)) != 0 || plans >= mostPlansAtOneToken) return nullptr;
  auto plan = std::make_unique<Plan>();
  plan->kind = kind;
  try {
    // The maker fills a plan that hangs on no token yet, so when it gives up the half-made plan is
    // simply destroyed.
    PlanMaker(interpreter, *plan, at).make();
  } catch (const CannotPlan& cannot) {
    if (!cannot.passing) first.planRefusals |= refusalBit(kind);
    return nullptr;
  }
  // The newest plan goes to the front, so the meaning the words have now is found first.
  plan->next = first.plan;
  first.plan = plan.get();
  // The token holds a plain pointer and the book owns the plan. Moving the owner does not move the
  // plan itself, so the pointer stays good.
  plans_.push_back(std::move(plan));
  return first.plan;
}

void PlanBook::keepSkip(const Token& first, const KnownSkip& skip) {
  // The token will point at this stored copy, so skips_ must not move its elements as it grows.
  KnownSkip& kept = skips_.emplace_back(skip);
  // Set on the copy, replacing whatever next the given skip carried, so that earlier skips at this
  // token stay reachable.
  kept.next = first.skips;
  first.skips = &kept;
}

// Tokens keep their plain pointers to what is destroyed here, so their plans and skips must not be
// followed afterwards.
void PlanBook::clear() {
  plans_.clear();
  skips_.clear();
}

}  // namespace tarnwell
