// Plans of the input and output statements WRITE, WRITELN, READ and READLN (Output and
// Input), so that a body, branch or arm that holds them is planned whole. An Output plan
// keeps the nodes of its arguments' values and formats in the order writeArguments reads
// them, an Input plan the variable read into; both keep the TEXT variable, if any. They
// are made only where reading would report nothing but what a node reports where reading
// stands (its closing parenthesis there, no argument that no reader reads) and no
// argument calls a routine of the command file. Their runs do what runWrite, runRead and
// runReadLn do once their tokens are read, through the same OutputTarget and
// readIntoVariable (console_transfer.h).

#include "engine/read/console_transfer.h"
#include "engine/plan/expression_maker.h"
#include "engine/plan/plan_run.h"
#include "values/text_file.h"

namespace tarnwell {

// Reads an input or output statement into its plan for PlanBook::makeTransfer.
class TransferMaker : ExpressionMaker {
 public:
  using ExpressionMaker::ExpressionMaker;

  void make() {
    const ReadToken word = read();
    plan_.firstCode = word.code;
    plan_.lineEnd = word.code == TokenCode::WriteLn || word.code == TokenCode::ReadLn;
    if (word.code == TokenCode::Write || word.code == TokenCode::WriteLn) {
      output();
    } else {
      input();
    }
    if (callsMade_ != 0) throw CannotPlan{};
    plan_.end = reader_.position();
  }

 private:
  bool isTextVariable(const ReadToken& token) const {
    return isVariable(token.code) && token.variable->type == ValueType::Text;
  }

  // WRITE ( [file ,] argument {[,] argument} ) [;] | WRITELN ( ... ) [;] | WRITELN ;
  void output() {
    plan_.kind = PlanKind::Output;
    if (plan_.lineEnd && peek().code == TokenCode::Semicolon) {
      read();
      return;
    }
    expect(TokenCode::LeftParen);
    if (isTextVariable(peek())) plan_.file = useOf(read());
    // argument [: format] {[,] argument [: format]}, as writeArguments reads them.
    do {
      const PlanKind kind = argumentKind();
      if (kind == PlanKind::Number || kind == PlanKind::Text) {
        WrittenValue& value = plan_.written.emplace_back();
        value.isNumber = kind == PlanKind::Number;
        value.value = value.isNumber ? sum() : text();
        if (peek().code == TokenCode::Colon) {
          read();
          value.hasFormat = true;
          value.format = sum();
        }
      } else if (startsArgument(peek().code)) {
        throw CannotPlan{};  // no reader reads it: reading reports it
      }
      if (peek().code == TokenCode::Comma) read();
    } while (startsArgument(peek().code));
    finish();
  }

  // What startsNumeric, then startsString, see in the next token.
  PlanKind argumentKind() {
    const ReadToken next = peek();
    switch (next.code) {
      case TokenCode::StringLiteral:
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable:
      case TokenCode::RoutineName: return comparedKind();
      case TokenCode::RealLiteral:
      case TokenCode::IntegerLiteral:
      case TokenCode::LeftParen:
      case TokenCode::Plus:
      case TokenCode::Minus: return PlanKind::Number;
      default: return PlanKind::Condition;
    }
  }

  // The tokens that let an argument list of WRITE go on.
  static bool startsArgument(TokenCode code) {
    switch (code) {
      case TokenCode::StringLiteral:
      case TokenCode::RealLiteral:
      case TokenCode::IntegerLiteral:
      case TokenCode::LeftParen:
      case TokenCode::LocalVariable:
      case TokenCode::GlobalVariable:
      case TokenCode::Plus:
      case TokenCode::Minus:
      case TokenCode::RoutineName: return true;
      default: return false;
    }
  }

  // READ ( variable ) [;] | READLN ( [file [,]] variable ) [;]
  void input() {
    plan_.kind = PlanKind::Input;
    expect(TokenCode::LeftParen);
    if (isTextVariable(peek())) {
      // READ reads no file: its TEXT variable is left to meet the ")" and be reported.
      if (!plan_.lineEnd) throw CannotPlan{};
      plan_.file = useOf(read());
      if (peek().code == TokenCode::Comma) read();
    }
    const ReadToken target = read();
    if (!isVariable(target.code) || !isReadable(target.variable->type)) throw CannotPlan{};
    plan_.target = useOf(target);
    plan_.targetType = target.variable->type;
    finish();
  }

  // ) [;]
  void finish() {
    expect(TokenCode::RightParen);
    if (peek().code == TokenCode::Semicolon) read();
  }
};

void PlanBook::makeTransfer(Interpreter& interpreter, Plan& plan, const Position& at) {
  TransferMaker(interpreter, plan, at).make();
}

namespace {

TextFile* fileOf(const Plan& plan) {
  return plan.file.name == nullptr ? nullptr : static_cast<TextFile*>(variableOf(plan.file).storage);
}

// The arguments in order, each computed and written before the next, a format staying
// in force for the arguments after it. A string's view holds while its format is
// computed: the two are nodes of their own, and no routine of the command file runs.
void writeValues(Interpreter& interpreter, Plan& plan) {
  PlanRun run(interpreter, plan);
  OutputTarget target(interpreter, fileOf(plan));
  Real format = Real::fromInteger(-1);
  for (const WrittenValue& value : plan.written) {
    if (value.isNumber) {
      const Real number = run.number(value.value);
      if (value.hasFormat) format = run.number(value.format);
      target.writeNumber(number, format);
    } else {
      const std::string_view text = run.text(value.value);
      if (value.hasFormat) format = run.number(value.format);
      target.writeText(text, format);
    }
  }
  if (plan.lineEnd) target.write("\n");
}

}  // namespace

void PlanBook::runTransfer(Interpreter& interpreter, Plan& plan) {
  if (plan.kind == PlanKind::Input) {
    return readIntoVariable(interpreter, fileOf(plan), variableOf(plan.target), static_cast<LineEnd>(plan.lineEnd));
  }
  writeValues(interpreter, plan);
}

}  // namespace tarnwell
