#include "engine/word_catalogue.h"

#include <set>
#include <string>

#include "engine/run/interpreter.h"
#include "engine/read/system_procedures.h"
#include "tables/table_walk.h"

namespace tarnwell {

namespace {

WordClass classOfReservedWord(TokenCode code) {
  // ARRAY is a type word that declares nothing yet, so typeOfWord does not know it.
  if (typeOfWord(code) != ValueType::NoValue || code == TokenCode::ArrayType) return WordClass::Type;
  switch (code) {
    case TokenCode::And:
    case TokenCode::Not:
    case TokenCode::Or:
    case TokenCode::Xor:
    case TokenCode::Power: return WordClass::Operator;
    case TokenCode::True:
    case TokenCode::False:
    case TokenCode::Nil: return WordClass::Constant;
    default: return WordClass::Keyword;
  }
}

// The type word a declaration gives for `type`.
std::string_view typeWord(ValueType type) {
  switch (type) {
    case ValueType::Pointer: return "POINTER";
    case ValueType::String: return "STRING";
    case ValueType::PChar: return "PCHAR";
    case ValueType::Real: return "REAL";
    case ValueType::Integer: return "INTEGER";
    case ValueType::Word: return "WORD";
    case ValueType::Byte: return "BYTE";
    case ValueType::LongInt: return "LONGINT";
    case ValueType::Char: return "CHAR";
    case ValueType::Boolean: return "BOOLEAN";
    case ValueType::Text: return "TEXT";
    default: return "";
  }
}

// The parameters a system procedure reads, by the form of its arguments.
std::string_view procedureParameters(std::string_view name) {
  switch (systemProcedureForm(name).value_or(SystemProcedureForm::TextVariable)) {
    case SystemProcedureForm::FileAndName: return "(VAR TEXT, STRING)";
    case SystemProcedureForm::NumberVariable: return "(VAR number [, amount])";
    default: return "(VAR TEXT)";
  }
}

// name(TYPE, VAR TYPE, ...): RESULT, as the routine's records in `interpreter` hold it.
std::string signatureOf(Interpreter& interpreter, const RoutineRecord& routine) {
  const std::string_view name = routine.name.view();
  std::string signature(name);
  if (routine.kind == RoutineKind::SystemProcedure) {
    signature += procedureParameters(name);
  } else {
    for (int index = 1; index <= routine.parameterCount; ++index) {
      if (!interpreter.parameters().findParameter(name, static_cast<std::uint8_t>(index))) break;
      const ParameterRecord& parameter = interpreter.parameters().current();
      signature += index == 1 ? "(" : ", ";
      if (parameter.byReference != 0) signature += "VAR ";
      signature += typeWord(toValueType(parameter.valueType));
    }
    if (routine.parameterCount > 0) signature += ")";
  }
  const std::string_view result = typeWord(toValueType(routine.resultType));
  if (!result.empty()) signature.append(": ").append(result);
  return signature;
}

}  // namespace

void forEachKnownWord(HostLibrary& host, const WordVisitor& visit) {
  SilentConsole console;
  ProgramState program(console);
  // The interpreter without a host knows the built-in functions only; whatever native
  // function the host's interpreter has beyond those is a host function.
  Interpreter bare(program);
  std::set<std::string, std::less<>> builtinNames;
  forEachRecord(bare.routines(), [&](const RoutineRecord& routine) {
    if (routine.kind == RoutineKind::Native) builtinNames.emplace(routine.name.view());
  });
  Interpreter hosted(program, host);
  forEachRecord(hosted.words(), [&](const WordRecord& word) {
    visit(classOfReservedWord(static_cast<TokenCode>(word.tokenCode)), word.word.view(), {});
  });
  forEachRecord(hosted.routines(), [&](const RoutineRecord& routine) {
    const std::string_view name = routine.name.view();
    if (routine.kind == RoutineKind::SystemProcedure) {
      visit(WordClass::Procedure, name, signatureOf(hosted, routine));
    } else if (routine.kind == RoutineKind::Native) {
      visit(builtinNames.contains(name) ? WordClass::Builtin : WordClass::Host, name, signatureOf(hosted, routine));
    }
  });
}

}  // namespace tarnwell
