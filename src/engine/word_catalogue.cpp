#include "engine/word_catalogue.h"

#include <set>
#include <string>

#include "engine/interpreter.h"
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

}  // namespace

void forEachKnownWord(HostLibrary& host, const std::function<void(WordClass, std::string_view)>& visit) {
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
    visit(classOfReservedWord(static_cast<TokenCode>(word.tokenCode)), word.word.view());
  });
  forEachRecord(hosted.routines(), [&](const RoutineRecord& routine) {
    if (routine.kind == RoutineKind::SystemProcedure) {
      visit(WordClass::Procedure, routine.name.view());
    } else if (routine.kind == RoutineKind::Native) {
      visit(builtinNames.contains(routine.name.view()) ? WordClass::Builtin : WordClass::Host, routine.name.view());
    }
  });
}

}  // namespace tarnwell
