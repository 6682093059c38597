#include "host/word_list.h"

#include <array>
#include <functional>
#include <set>
#include <string_view>

#include "engine/interpreter.h"
#include "host/host_run.h"
#include "tables/table_walk.h"

namespace tarnwell {

namespace {


// The classes in the order they are printed.
enum WordClass { keywordClass, typeClass, operatorClass, constantClass, builtinClass, hostClass,
                 procedureClass, classCount };

constexpr std::array<std::string_view, classCount> classNames{
    "keyword", "type", "operator", "constant", "builtin", "host", "procedure"};

WordClass classOfReservedWord(TokenCode code) {
  // ARRAY is a type word that declares nothing yet, so typeOfWord does not know it.
  if (typeOfWord(code) != ValueType::NoValue || code == TokenCode::ArrayType) return typeClass;
  switch (code) {
    case TokenCode::And:
    case TokenCode::Not:
    case TokenCode::Or:
    case TokenCode::Xor:
    case TokenCode::Power: return operatorClass;
    case TokenCode::True:
    case TokenCode::False:
    case TokenCode::Nil: return constantClass;
    default: return keywordClass;
  }
}

}  // namespace

std::string wordListText() {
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
  std::array<std::string, classCount> lines;
  const auto add = [&](WordClass wordClass, std::string_view word) {
    lines[wordClass].append(classNames[wordClass]).append(" ").append(word).append("\n");
  };
  forEachRecord(hosted.words(), [&](const WordRecord& word) {
    add(classOfReservedWord(static_cast<TokenCode>(word.tokenCode)), word.word.view());
  });
  forEachRecord(hosted.routines(), [&](const RoutineRecord& routine) {
    if (routine.kind == RoutineKind::SystemProcedure) {
      add(procedureClass, routine.name.view());
    } else if (routine.kind == RoutineKind::Native) {
      add(builtinNames.contains(routine.name.view()) ? builtinClass : hostClass, routine.name.view());
    }
  });
  std::string text;
  for (const std::string& classLines : lines) text += classLines;
  return text;
}

}  // namespace tarnwell
