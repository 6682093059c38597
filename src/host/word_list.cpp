#include "host/word_list.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "engine/interpreter.h"
#include "engine/system_procedures.h"
#include "host/host_run.h"
#include "host/word_summaries.h"
#include "tables/table_walk.h"

namespace tarnwell {

namespace {

constexpr std::array<std::string_view, 7> classNames{
    "keyword", "type", "operator", "constant", "builtin", "host", "procedure"};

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

std::string_view wordClassName(WordClass wordClass) { return classNames[static_cast<std::size_t>(wordClass)]; }

std::vector<LanguageWord> languageWords() {
  SilentConsole console;
  ProgramState program(console);
  // The interpreter without a host knows the built-in functions only; whatever native
  // function the host's interpreter has beyond those is a host function.
  Interpreter bare(program);
  std::set<std::string, std::less<>> builtinNames;
  forEachRecord(bare.routines(), [&](const RoutineRecord& routine) {
    if (routine.kind == RoutineKind::Native) builtinNames.emplace(routine.name.view());
  });

  HostState state;
  SilentFrontEnd frontEnd;
  Run run(program, state, frontEnd);
  Interpreter hosted(program, run);
  std::vector<LanguageWord> words;
  forEachRecord(hosted.words(), [&](const WordRecord& word) {
    const WordClass wordClass = classOfReservedWord(static_cast<TokenCode>(word.tokenCode));
    words.push_back({wordClass, std::string(word.word.view()), {}, wordSummary(word.word.view())});
  });
  forEachRecord(hosted.routines(), [&](const RoutineRecord& routine) {
    const std::string_view name = routine.name.view();
    if (routine.kind != RoutineKind::SystemProcedure && routine.kind != RoutineKind::Native) return;
    const WordClass wordClass = routine.kind == RoutineKind::SystemProcedure ? WordClass::Procedure
                                : builtinNames.contains(name)                ? WordClass::Builtin
                                                                             : WordClass::Host;
    words.push_back({wordClass, std::string(name), signatureOf(hosted, routine), wordSummary(name)});
  });
  std::stable_sort(words.begin(), words.end(),
                   [](const LanguageWord& a, const LanguageWord& b) { return a.wordClass < b.wordClass; });
  return words;
}

std::string wordListText() {
  std::string text;
  for (const LanguageWord& word : languageWords()) {
    text.append(wordClassName(word.wordClass)).append(" ").append(word.word).append("\n");
  }
  return text;
}

}  // namespace tarnwell
