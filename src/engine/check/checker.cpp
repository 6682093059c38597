// The check of a command file: its lines read as the loader reads them, the routines the
// loader notes and the natives of an interpreter, the names the declarations give, and
// the bodies of the routines that run, each checked once.

#include "engine/check/checker.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/check/check_context.h"
#include "engine/text/command_file_lines.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "engine/text/reserved_words.h"
#include "engine/text/words.h"
#include "tables/table_walk.h"
#include "values/quoted_name.h"

namespace tarnwell {

namespace {

constexpr std::uint32_t typeBit(ValueType type) { return std::uint32_t{1} << static_cast<unsigned>(type); }

// The native functions and system procedures of an interpreter that `host` fills, in the
// order of its routine table, each by its name as a word of the command file names it.
NativeRoutines listNatives(HostLibrary& host) {
  SilentConsole console;
  ProgramState program(console);
  Interpreter natives(program, host);
  NativeRoutines listed;
  forEachRecord(natives.routines(), [&](const RoutineRecord& record) {
    CheckedRoutine& routine = listed.routines.emplace_back();
    listed.names.emplace_back(record.name.view().substr(0, nameWidth));
    routine.kind = record.kind;
    routine.parameterCount = record.parameterCount;
    routine.result = toValueType(record.resultType);
    if (record.kind == RoutineKind::SystemProcedure) routine.form = systemProcedureForm(record.name.view());
    for (int index = 1; record.kind == RoutineKind::Native && index <= record.parameterCount; ++index) {
      if (!natives.parameters().findParameter(record.name.view(), static_cast<std::uint8_t>(index))) break;
      const ParameterRecord& parameter = natives.parameters().current();
      routine.parameters.push_back({toValueType(parameter.valueType), parameter.byReference != 0, nullptr, {}});
    }
  });
  // A later routine of the same name replaces an earlier one, as in PRC.
  for (std::size_t index = 0; index < listed.names.size(); ++index) listed.byName[listed.names[index]] = index;
  return listed;
}

// The natives of the hosts that name theirs (HostLibrary::nativesKey), each listed once:
// building an interpreter to list them was most of the cost of checking a short file.
const NativeRoutines& nativesOf(HostLibrary& host, NativeRoutines& unnamed) {
  const void* key = host.nativesKey();
  if (key == nullptr) return unnamed = listNatives(host);
  static std::mutex guard;
  static std::map<const void*, const NativeRoutines> listed;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = listed.find(key);
  if (found == listed.end()) found = listed.emplace(key, listNatives(host)).first;
  // An entry of the map stays where it is and is never changed once made.
  return found->second;
}

// Where the header on `text` names its routine, with the name as written.
RoutineHeaderPlace headerPlace(std::string_view text, std::int32_t line, const LineStart& start) {
  const std::size_t length = start.routineName.size();
  const auto nameStart = static_cast<std::uint16_t>(start.nameEnd - length);
  std::string name(text.substr(std::min<std::size_t>(nameStart - 1, text.size()), length));
  name = name.substr(0, nameWidth);
  return {std::move(name), start.firstWord, line, nameStart, start.nameEnd, 0};
}

// The loader's pre-pass: routine headers and end words at the starts of lines, with its
// two errors. The loader stops at the first; the check goes on as if it had been mended.
void notePrePass(CheckContext& context, CommandFileCheck& result) {
  ScriptText& script = context.script();
  std::string open;
  for (std::int32_t line = 1; line <= script.lineCount(); ++line) {
    const LineStart start = readLineStart(script.lineText(line));
    if (start.kind == LineStart::Kind::RoutineEnd) {
      if (open.empty()) context.noteProblem({line, start.wordEnd, std::string(message::routineEndWithoutRoutine)});
      if (!open.empty()) result.routineHeaders.back().endLine = line;
      open.clear();
    } else if (start.kind == LineStart::Kind::RoutineHeader) {
      if (!open.empty()) context.noteProblem({line, start.wordEnd, std::string(message::nestedRoutine)});
      open = start.routineName.substr(0, nameWidth);
      CheckedRoutine routine;
      routine.name = &context.intern(open);
      routine.parameterCount = -1;
      routine.headerLine = line;
      context.addRoutine(std::move(routine));
      result.routineHeaders.push_back(headerPlace(script.lineText(line), line, start));
      std::vector<std::string>& routines = result.routines;
      if (std::find(routines.begin(), routines.end(), open) == routines.end()) routines.push_back(open);
    }
  }
}

// The names that declaration blocks give, with their types, read as the run reads a
// block from behind its GLOBAL, LOCAL or VAR: name : type [= value] [;] up to the ENDVAR
// or to where the run fails. A "name : type" anywhere else (in a value, a WRITE's format,
// a loop's head, the arguments of a call) declares nothing in any run.
class DeclarationFinder {
 public:
  DeclarationFinder(CheckContext& context, std::vector<DeclarationPlace>& places)
      : context_(context), places_(places) {}
  // A reader of the file that spends no budget and keeps no skips.
  CheckReader reader() { return CheckReader(context_.script(), unbounded_, noSkips_); }
  // The block whose word `behindWord` has just read; with `keepAs`, where its names stand
  // is kept as names of that kind.
  void readBlock(CheckReader behindWord, std::optional<DeclarationKind> keepAs);
  // The same behind the block word that ends at `column` of `line`.
  void readBlockAt(std::int32_t line, std::uint16_t column) {
    CheckReader behindWord = reader();
    behindWord.jumpTo(line, column);
    readBlock(behindWord, std::nullopt);
  }
  // Notes the name that `token` read at `behind` gives, of `type`.
  void note(const Token& token, const ReadPlace& behind, ValueType type, std::optional<DeclarationKind> keepAs);

 private:
  bool passValue(CheckReader& reader);

  CheckContext& context_;
  std::vector<DeclarationPlace>& places_;  // where the names stand, as the file read from its first line holds them
  CheckBudget unbounded_{std::numeric_limits<std::uint64_t>::max()};  // this reading is not counted
  BlockEnds noSkips_;                      // it skips nothing
  std::unordered_set<std::uint64_t> namesRead_;  // the places of the names read (line above column)
};

// What the names of the block that `token` begins are; none for a token that begins no block.
std::optional<DeclarationKind> blockOf(const Token& token) {
  if (token.kind != TokenKind::Word) return std::nullopt;
  if (token.symbol->reservedCode == TokenCode::Global) return DeclarationKind::Global;
  if (token.symbol->reservedCode == TokenCode::LocalWord) return DeclarationKind::Local;
  return std::nullopt;
}

// { name : type [= value] [;] } ENDVAR. A name read before goes on as it went then.
void DeclarationFinder::readBlock(CheckReader reader, std::optional<DeclarationKind> keepAs) {
  try {
    while (reader.peekCode() != TokenCode::EndVar) {
      const Token* name = reader.next();
      if (name == nullptr || name->kind != TokenKind::Word || name->symbol->reservedCode != TokenCode::UnknownIdentifier ||
          context_.findRoutine(*name->symbol) != nullptr) {
        return;
      }
      const ReadPlace behind = reader.place();
      const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(behind.line)) << 16 | behind.column;
      if (!namesRead_.insert(key).second) return;
      reader.expect(TokenCode::Colon, ":");
      // ARRAY declares nothing, and the run then refuses the word as the next name.
      reader.next();
      const ValueType type = typeOfWord(reader.lastCode());
      if (type == ValueType::NoValue) return;
      note(*name, behind, type, keepAs);
      if (reader.peekCode() == TokenCode::Equal) {
        reader.next();
        if (!passValue(reader)) return;
      }
      if (reader.peekCode() == TokenCode::Semicolon) reader.next();
    }
  } catch (const CheckFailure&) {
    // A malformed token, or a ":" missing: the run fails there.
  }
}

constexpr TokenSet prefixOperators = {TokenCode::Minus, TokenCode::Plus, TokenCode::Not};
constexpr TokenSet infixOperators = {
    TokenCode::Plus,  TokenCode::Minus,    TokenCode::Star,         TokenCode::Slash,    TokenCode::Percent,
    TokenCode::Power, TokenCode::And,      TokenCode::Or,           TokenCode::Xor,      TokenCode::Equal,
    TokenCode::Less,  TokenCode::Greater,  TokenCode::GreaterEqual, TokenCode::LessEqual, TokenCode::NotEqual,
};
constexpr TokenSet operandWords = {TokenCode::UnknownIdentifier, TokenCode::True, TokenCode::False, TokenCode::Nil};
constexpr TokenSet literals = {TokenCode::IntegerLiteral, TokenCode::RealLiteral, TokenCode::StringLiteral};

// Passes over an initial value at least as far as the reader of its type reads it:
// operands joined by operators, with what brackets hold. False where no reader goes on
// (an operator without its operand): the run fails there. Where this reads on beyond
// the reader's end, the run fails at that end, on a token that is no name.
bool DeclarationFinder::passValue(CheckReader& reader) {
  int depth = 0;          // brackets open
  bool operand = true;    // an operand is wanted next
  for (;;) {
    const Token* token = reader.peek();
    if (token == nullptr) return !operand;
    const TokenCode code = reader.peekCode();
    const bool isOperand =
        token->kind == TokenKind::Word ? operandWords.contains(code) : literals.contains(code);
    const bool opens = code == TokenCode::LeftParen || code == TokenCode::LeftBracket;
    const bool closes = depth > 0 && (code == TokenCode::RightParen || code == TokenCode::RightBracket);
    if (opens) {
      ++depth;
      operand = true;
    } else if (closes) {
      --depth;
      operand = false;
    } else if (operand && isOperand) {
      operand = false;
    } else if (!(operand ? prefixOperators.contains(code)
                         : infixOperators.contains(code) || (depth > 0 && code == TokenCode::Comma))) {
      return !operand && depth == 0;
    } else {
      operand = true;
    }
    reader.next();
  }
}

void DeclarationFinder::note(const Token& token, const ReadPlace& behind, ValueType type,
                             std::optional<DeclarationKind> keepAs) {
  context_.noteDeclaration(*token.symbol, type);
  if (!keepAs || context_.findRoutine(*token.symbol) != nullptr) return;
  const auto length = static_cast<std::uint16_t>(token.text.size());
  const auto start = static_cast<std::uint16_t>(behind.column > length ? behind.column - length : 1);
  // The name as the line writes it: the token holds it in capitals.
  const std::string_view line = context_.script().lineText(behind.line);
  const std::string_view name = line.substr(std::min<std::size_t>(start - 1u, line.size()), length);
  places_.push_back({std::string(name), type, *keepAs, behind.line, start, behind.column});
}

// The names that declaration blocks and routine headers give, with their types. Where a
// block word stands depends on remarks that span lines, and so on where reading began:
// the file is read as the lexer reads it from its first line, and every line from its
// start and from behind its first "}" as well, and each block is read from every block
// word found, so that no reading the run may make declares a name the check does not
// know. A header is read from its line's start, as the run reads it. This reading is as
// long as the file whatever its shape (a name is read once, however many readings reach
// it), so it is not counted against the budget, which bounds the ways through it.
void noteDeclarations(CheckContext& context, const std::vector<RoutineHeaderPlace>& headers,
                      std::vector<DeclarationPlace>& places) {
  ScriptText& script = context.script();
  DeclarationFinder finder(context, places);
  CheckReader reader = finder.reader();
  reader.jumpTo(1, 1);
  for (;;) {
    try {
      const Token* token = reader.next();
      if (token == nullptr) break;
      if (const std::optional<DeclarationKind> kind = blockOf(*token)) finder.readBlock(reader, kind);
    } catch (const CheckFailure&) {
    }
  }
  for (const RoutineHeaderPlace& header : headers) {
    CheckedRoutine* routine = context.findRoutine(context.intern(upperCase(header.name)));
    if (routine == nullptr || routine->headerLine != header.line) continue;  // a later one of its name is kept
    context.prepareHeader(*routine, false);
    for (const CheckedRoutine::Parameter& parameter : routine->parameters) {
      if (parameter.name != nullptr) finder.note(*parameter.name, parameter.behindName, parameter.type, DeclarationKind::Parameter);
    }
  }
  const auto readBlocksOfLine = [&](std::int32_t line, const Position& position) {
    const TokenRun& run = *position.run;
    for (std::size_t index = position.index; index < run.count; ++index) {
      if (blockOf(run.tokens[index])) finder.readBlockAt(line, run.tokens[index].end);
    }
  };
  for (std::int32_t line = 1; line <= script.lineCount(); ++line) {
    readBlocksOfLine(line, script.positionAt(line, 1));
    const std::size_t close = script.firstRemarkEnd(line);
    if (close != std::string_view::npos) readBlocksOfLine(line, script.positionAt(line, static_cast<std::uint16_t>(close + 2)));
  }
  std::stable_sort(places.begin(), places.end(), [](const DeclarationPlace& a, const DeclarationPlace& b) {
    return a.line != b.line ? a.line < b.line : a.nameStart < b.nameStart;
  });
}

bool comesBefore(const CheckFailure& a, const CheckFailure& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

Symbol& CheckContext::intern(std::string_view name) { return symbols_.intern(name.substr(0, nameWidth), reservedWordCode); }

CheckedRoutine& CheckContext::addRoutine(CheckedRoutine routine) {
  const Symbol* name = routine.name;
  return routines_.insert_or_assign(name, std::move(routine)).first->second;
}

CheckedRoutine* CheckContext::findRoutine(const Symbol& name) {
  const auto found = routines_.find(&name);
  if (found != routines_.end()) return &found->second;
  // A native enters the routines when a word first names it: entering all of them for
  // every check interned hundreds of names that most command files never use.
  const auto native = natives_.byName.find(name.name.view());
  if (native == natives_.byName.end()) return nullptr;
  CheckedRoutine routine = natives_.routines[native->second];
  routine.name = &name;
  return &routines_.emplace(&name, std::move(routine)).first->second;
}

void CheckContext::noteDeclaration(const Symbol& name, ValueType type) { declaredTypes_[&name] |= typeBit(type); }

WordMeaning CheckContext::meaningOf(const Token& token) {
  const Symbol& symbol = *token.symbol;
  if (symbol.reservedCode != TokenCode::UnknownIdentifier) return {WordMeaning::Kind::Reserved};
  if (CheckedRoutine* routine = findRoutine(symbol)) return {WordMeaning::Kind::Routine, routine};
  const auto declared = declaredTypes_.find(&symbol);
  if (declared == declaredTypes_.end()) return {WordMeaning::Kind::Unknown};
  const std::uint32_t types = declared->second;
  const auto first = static_cast<ValueType>(std::countr_zero(types));
  if (std::has_single_bit(types)) return {WordMeaning::Kind::Variable, nullptr, first};
  for (std::uint32_t rest = types; rest != 0; rest &= rest - 1) {
    if (!isNumericType(static_cast<ValueType>(std::countr_zero(rest)))) throw CheckUnsure{};
  }
  return {WordMeaning::Kind::Variable, nullptr, first, false};
}

bool CheckContext::prepareHeader(CheckedRoutine& routine, bool noteProblem) {
  if (routine.kind != RoutineKind::CommandFile) return true;
  if (routine.header == CheckedRoutine::Header::Unread) readHeader(routine);
  if (routine.header == CheckedRoutine::Header::Read) return true;
  if (noteProblem) this->noteProblem(routine.headerProblem);
  return false;
}

// PROCEDURE|FUNCTION|ROUTINE name [( name : type {, name : type} )] [: type] [;] [BEGIN]
void CheckContext::readHeader(CheckedRoutine& routine) {
  CheckReader reader = this->reader();
  reader.jumpTo(routine.headerLine, 1);
  // A type word of a parameter or result: TEXT and words that are no type are refused.
  const auto readType = [&reader] {
    reader.next();
    const ValueType type = typeOfWord(reader.lastCode());
    if (type == ValueType::NoValue || type == ValueType::Text) throw reader.failure(message::unknownType);
    return type;
  };
  try {
    reader.next();
    const TokenCode headerWord = reader.lastCode();
    reader.next();
    if (reader.peekCode() == TokenCode::LeftParen) {
      reader.next();
      do {
        if (reader.peekCode() == TokenCode::Comma) reader.next();
        const Token* name = reader.next();
        const ReadPlace behindName = reader.place();
        reader.expect(TokenCode::Colon, ":");
        const ValueType type = readType();
        const bool named = name != nullptr && name->kind == TokenKind::Word;
        routine.parameters.push_back({type, false, named ? name : nullptr, behindName});
      } while (reader.peekCode() == TokenCode::Comma);
      reader.expect(TokenCode::RightParen, ")");
    }
    if (headerWord == TokenCode::Function) {
      reader.expect(TokenCode::Colon, ":");
      routine.result = readType();
    }
    if (reader.peekCode() == TokenCode::Semicolon) reader.next();
    if (reader.peekCode() == TokenCode::Begin) reader.next();
    routine.parameterCount = static_cast<std::int16_t>(routine.parameters.size());
    routine.body = reader.place();
    routine.header = CheckedRoutine::Header::Read;
  } catch (const CheckFailure& failure) {
    routine.headerProblem = failure;
    routine.header = CheckedRoutine::Header::Refused;
  }
}

void CheckContext::queue(CheckedRoutine& routine) {
  if (routine.kind != RoutineKind::CommandFile || routine.queued) return;
  routine.queued = true;
  queued_.push_back(&routine);
}

CheckedRoutine* CheckContext::nextQueued() {
  if (queued_.empty()) return nullptr;
  CheckedRoutine* routine = queued_.front();
  queued_.pop_front();
  return routine;
}

void CheckContext::noteProblem(const CheckFailure& problem) {
  std::string key = std::to_string(problem.line) + ":" + std::to_string(problem.column) + ":" + problem.message;
  if (problemKeys_.insert(std::move(key)).second) problems_.push_back(problem);
}

bool RoutineChecker::check() {
  if (!context_.prepareHeader(routine_, true)) return true;
  reader_.jumpTo(routine_.body.line, routine_.body.column);
  // A routine without its end word runs to the end of the file.
  if (checkStatements({TokenCode::RoutineEnd}) == ListEnd::EndOfFile && flow_.live) returns_ = true;
  return returns_;
}

bool CommandFileCheck::hasRoutine(std::string_view name) const {
  const std::string upper = upperCase(name).substr(0, nameWidth);
  return std::find(routines.begin(), routines.end(), upper) != routines.end();
}

CommandFileCheck checkCommandText(std::string_view contents, const std::string& file, const CheckHost& host,
                                  SourceMap places) {
  SymbolTable symbols;
  ScriptText script(symbols);
  std::size_t offset = 0;
  script.reserveLinesOf(contents);
  for (std::string_view line; takeLine(contents, offset, line);) script.addLine(line);
  script.setPlaces(std::move(places));
  NativeRoutines unnamed;
  CheckContext context(script, symbols, nativesOf(host.library, unnamed), host.tokenBudget, host.stackBudget);
  for (const std::string_view name : host.endingRoutines) {
    if (CheckedRoutine* routine = context.findRoutine(context.intern(upperCase(name)))) routine->endsProgram = true;
  }
  CommandFileCheck result;
  notePrePass(context, result);
  try {
    noteDeclarations(context, result.routineHeaders, result.declarations);
    // The hooks in the order the host calls them, each with the routines it calls; the
    // hooks behind one that never returns (it always ends in HALT, say) never run.
    for (const std::string_view name : host.entryRoutines) {
      CheckedRoutine* hook = context.findRoutine(context.intern(upperCase(name)));
      if (hook == nullptr || hook->kind != RoutineKind::CommandFile || hook->queued) continue;
      hook->queued = true;
      const bool returns = RoutineChecker(context, *hook).check();
      while (CheckedRoutine* routine = context.nextQueued()) RoutineChecker(context, *routine).check();
      if (!returns) break;
    }
  } catch (const CheckBudget::Spent&) {
    result.complete = false;
  } catch (const CheckTooDeep&) {
    result.complete = false;
    result.tooDeep = true;
  }
  std::vector<CheckFailure> problems = context.problems();
  std::stable_sort(problems.begin(), problems.end(), comesBefore);
  for (CheckFailure& problem : problems) {
    result.problems.push_back(diagnosticAt(script, file, problem.line, problem.column, std::move(problem.message)));
  }
  return result;
}

CommandFileCheck unreadableCommandFile(const std::string& file) {
  CommandFileCheck unreadable;
  unreadable.readable = false;
  unreadable.problems.push_back({file, 0, 1, unreadableFileMessage(quotedName(file)), {}});
  return unreadable;
}

CommandFileCheck checkCommandFile(const std::string& path, const CheckHost& host) {
  std::string contents;
  if (!readCommandFile(path, contents)) return unreadableCommandFile(path);
  return checkCommandText(contents, path, host);
}

}  // namespace tarnwell
