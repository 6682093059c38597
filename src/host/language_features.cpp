/*
 * Answers an editor's questions about one command file: its problems, completions, hover texts,
 * definitions and outline, each as JSON in the shape the Language Server Protocol expects.
 * checkDocument checks the text, and the other functions read the resulting lists of declarations,
 * routine headers and problems beside that text in the OpenDocument, so both must belong to the
 * same state of the file. A position from the editor goes through placeOfPosition first, which
 * gives the 1-based line the lookups work with. Hover and definition search in one order: the
 * routine's own declarations, globals, then routines. Apart from the word list, nothing is kept
 * between calls.
 */
#include "host/language_features.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/run/program_state.h"
#include "engine/text/reserved_words.h"
#include "engine/text/words.h"
#include "host/host_run.h"
#include "host/lsp_protocol.h"
#include "host/run.h"
#include "host/word_list.h"
#include "tables/catalogue.h"

namespace tarnwell {

namespace {

// The protocol's kinds of completion items and of symbols used here.
enum CompletionKind { functionItem = 3, variableItem = 6, keywordItem = 14, typeItem = 25 };
enum SymbolKind { functionSymbol = 12, variableSymbol = 13 };
// The protocol's number for an error; every problem of a check is sent with it.
constexpr int errorSeverity = 1;

// Compares plain ASCII ranges, so the locale has no say and a byte of a multi-byte UTF-8 character
// ends a word.
bool isWordCharacter(char letter) {
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9') ||
         letter == '_';
}

// The columns a word spans on a line: from its first character up to behind its last.
struct WordSpan {
  std::uint32_t start = 1;  // 1-based column of its first character
  std::uint32_t end = 1;    // the column behind it
  std::string_view text;    // the word
};

// The word the place stands in or just behind; empty when there is none.
WordSpan wordAt(std::string_view line, std::uint32_t column) {
  // The place lies between two characters, so the word is sought to both sides of it. In "x :=
  // ab", column 8 (behind the b) gives start 7, which moves back to 5, while end stays 7: the span
  // is columns 6 to 8 with the text "ab". A column past the line counts as its end, and column 0
  // as its beginning.
  std::size_t start = std::min<std::size_t>(column > 0 ? column - 1 : 0, line.size());
  std::size_t end = start;
  while (start > 0 && isWordCharacter(line[start - 1])) --start;
  while (end < line.size() && isWordCharacter(line[end])) ++end;
  return {static_cast<std::uint32_t>(start + 1), static_cast<std::uint32_t>(end + 1), line.substr(start, end - start)};
}

// The word list, made once: making it sets up the interpreter's tables.
const std::vector<LanguageWord>& knownWords() {
  // Callers get a reference to this one list, which stays valid until the program ends.
  static const std::vector<LanguageWord> words = languageWords();
  return words;
}

// A name as PRC and the symbols compare it: in capitals, cut to the name width.
std::string comparable(std::string_view name) { return upperCase(name).substr(0, nameWidth); }

// The routine whose lines hold `line`: from its header to its end word, or to the next
// header when it has none.
const RoutineHeaderPlace* routineHolding(const CommandFileCheck& check, std::int32_t line) {
  const std::vector<RoutineHeaderPlace>& headers = check.routineHeaders;
  for (std::size_t index = 0; index < headers.size(); ++index) {
    const RoutineHeaderPlace& header = headers[index];
    const std::int32_t last = header.endLine != 0       ? header.endLine
                              : index + 1 < headers.size() ? headers[index + 1].line - 1
                                                           : std::numeric_limits<std::int32_t>::max();
    if (line >= header.line && line <= last) return &header;
  }
  // Null for a line outside every routine. Otherwise the result points into check.routineHeaders,
  // and callers compare such pointers to tell whether two lines share a routine.
  return nullptr;
}

// Whether the declaration is seen on `line`: a global everywhere, a local or parameter
// within its routine.
bool inScope(const CommandFileCheck& check, const DeclarationPlace& declaration, std::int32_t line) {
  if (declaration.kind == DeclarationKind::Global) return true;
  // A line outside every routine sees no local or parameter, not even one declared outside too:
  // without the null test, two null results would count as the same routine.
  const RoutineHeaderPlace* routine = routineHolding(check, line);
  return routine != nullptr && routine == routineHolding(check, declaration.line);
}

// The routine the file declares last under `name` (a later one replaces an earlier).
const RoutineHeaderPlace* routineNamed(const CommandFileCheck& check, std::string_view name) {
  // Both sides go through comparable, so case does not matter, and two names that differ only
  // behind the name width are the same name.
  const std::string wanted = comparable(name);
  const RoutineHeaderPlace* found = nullptr;
  for (const RoutineHeaderPlace& header : check.routineHeaders) {
    // No early return here: the search runs on so that the last match stays.
    if (comparable(header.name) == wanted) found = &header;
  }
  return found;
}

// The declaration of `name` that `line` sees: its routine's own before a global.
const DeclarationPlace* declarationSeen(const CommandFileCheck& check, std::string_view name, std::int32_t line) {
  const std::string wanted = comparable(name);
  const DeclarationPlace* global = nullptr;
  for (const DeclarationPlace& declaration : check.declarations) {
    if (comparable(declaration.name) != wanted || !inScope(check, declaration, line)) continue;
    // A local or parameter in scope ends the search at once, wherever it stands in the list; a
    // global is only remembered, since a local that hides it may still follow.
    if (declaration.kind != DeclarationKind::Global) return &declaration;
    if (global == nullptr) global = &declaration;
  }
  return global;
}

std::string_view kindName(DeclarationKind kind) {
  switch (kind) {
    case DeclarationKind::Global: return "global variable";
    case DeclarationKind::Local: return "local variable";
    default: return "parameter";
  }
}

// "name : TYPE", the type as the word list names it.
std::string declarationText(const DeclarationPlace& declaration) {
  std::string text = declaration.name + " : ";
  for (const LanguageWord& word : knownWords()) {
    // The word list holds words and the declaration a type value, so each type word is turned into
    // its type for the comparison; the first that fits gives the name.
    if (word.wordClass == WordClass::Type && typeOfWord(reservedWordCode(word.word)) == declaration.type) {
      return text + word.word;
    }
  }
  // No type word fits: the text ends behind the colon.
  return text;
}

// The header line of a routine as the file writes it, without blanks around it.
std::string headerText(const OpenDocument& document, const RoutineHeaderPlace& header) {
  // A view into document.text, trimmed without copying; only the result is a string of its own.
  std::string_view line = lineOf(document.text, header.line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

// The code goes into a fenced block so that the editor shows it unformatted; the description
// follows as ordinary markdown, and is left out with its line break when empty.
nlohmann::json markdownHover(const std::string& code, std::string_view description) {
  std::string value = "```\n" + code + "\n```";
  if (!description.empty()) value.append("\n").append(description);
  return {{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

// Columns are 1-based and `end` is the one behind the last character, as in WordSpan.
nlohmann::json locationOf(const OpenDocument& document, std::int32_t line, std::uint32_t start, std::uint32_t end) {
  return {{"uri", document.uri}, {"range", rangeOn(document.text, line, start, end)}};
}

int completionKind(WordClass wordClass) {
  switch (wordClass) {
    case WordClass::Type: return typeItem;
    case WordClass::Builtin:
    case WordClass::Host:
    case WordClass::Procedure: return functionItem;
    default: return keywordItem;
  }
}

// The range a problem reported at `column` covers: the word or sign just before it.
nlohmann::json problemRange(std::string_view text, const ScriptDiagnostic& problem) {
  // A problem without a line, such as the one checkDocument makes for a failed check, is shown as
  // an empty range at the start of the file.
  if (problem.line <= 0) return rangeOn(text, 1, 1, 1);
  const std::string_view line = lineOf(text, problem.line);
  // A column past the end of the line is drawn back to just behind its last character, which keeps
  // the reads of line[start - 2] within the line.
  const std::uint32_t column = std::min<std::uint32_t>(problem.column, static_cast<std::uint32_t>(line.size()) + 1);
  std::uint32_t start = column;
  while (start > 1 && isWordCharacter(line[start - 2])) --start;
  // No word stands before the column, so one sign is taken: in "f(x)" with column 5 the range is 4
  // to 5, the closing bracket. Behind a blank the range stays empty.
  if (start == column && start > 1 && line[start - 2] != ' ' && line[start - 2] != '\t') --start;
  return rangeOn(text, problem.line, start, column);
}

nlohmann::json symbolOf(const OpenDocument& document, const DeclarationPlace& declaration) {
  // The protocol wants the selection range inside the full range; a variable uses its name for
  // both.
  const nlohmann::json range = rangeOn(document.text, declaration.line, declaration.nameStart, declaration.nameEnd);
  return {{"name", declaration.name}, {"detail", declarationText(declaration)}, {"kind", variableSymbol},
          {"range", range}, {"selectionRange", range}};
}

nlohmann::json routineSymbol(const OpenDocument& document, const RoutineHeaderPlace& header) {
  // Without an end word the symbol covers its header line alone, although routineHolding counts
  // further lines to the routine.
  const std::int32_t last = header.endLine != 0 ? header.endLine : header.line;
  const nlohmann::json range = {{"start", positionAt(document.text, header.line, 1)},
                                {"end", positionAt(document.text, last, static_cast<std::uint32_t>(
                                                                            lineOf(document.text, last).size() + 1))}};
  nlohmann::json children = nlohmann::json::array();
  for (const DeclarationPlace& declaration : document.check.declarations) {
    // Compared by address, so `header` must be the element of document.check.routineHeaders
    // itself; a copy would get no children.
    if (declaration.kind != DeclarationKind::Global && routineHolding(document.check, declaration.line) == &header) {
      children.push_back(symbolOf(document, declaration));
    }
  }
  return {{"name", header.name},
          {"detail", headerText(document, header)},
          {"kind", functionSymbol},
          {"range", range},
          {"selectionRange", rangeOn(document.text, header.line, header.nameStart, header.nameEnd)},
          {"children", std::move(children)}};
}

}  // namespace

CommandFileCheck checkDocument(const std::string& text, const std::string& name) {
  SilentConsole console;
  ProgramState program(console);
  HostState state;
  SilentFrontEnd frontEnd;
  try {
    return checkGivenCommandText(program, state, frontEnd, CommandText{name, text, {}});
  } catch (...) {
    // The check ran out of memory, say: the editor is told so, and the server goes on.
    CommandFileCheck failed;
    failed.problems.push_back({name, 0, 1, outcomeOfFault().report, {}});
    return failed;
  }
}

DocumentPlace placeOfPosition(std::string_view text, const nlohmann::json& position) {
  const std::int64_t line = position.value("line", std::int64_t{0});
  const std::int64_t character = position.value("character", std::int64_t{0});
  const auto number = static_cast<std::int32_t>(std::clamp<std::int64_t>(line, 0, 1 << 30) + 1);
  return {number, columnOfCharacter(lineOf(text, number), character)};
}

nlohmann::json diagnosticsOf(const OpenDocument& document) {
  // A file without problems still gives an empty array, which makes the editor remove the problems
  // it showed before.
  nlohmann::json diagnostics = nlohmann::json::array();
  for (const ScriptDiagnostic& problem : document.check.problems) {
    diagnostics.push_back({{"range", problemRange(document.text, problem)},
                           {"severity", errorSeverity},
                           {"source", "tarnwell"},
                           {"message", problem.message}});
  }
  return {{"uri", document.uri}, {"diagnostics", std::move(diagnostics)}};
}

nlohmann::json completionsAt(const OpenDocument& document, DocumentPlace place) {
  nlohmann::json items = nlohmann::json::array();
  std::set<std::string> offered;
  const auto offer = [&](const std::string& label, int kind, const std::string& detail, std::string_view summary) {
    // The first offer of a name wins, so the order of the loops below matters: what the file
    // declares comes before a language word of the same name.
    if (!offered.insert(comparable(label)).second) return;
    nlohmann::json item = {{"label", label}, {"kind", kind}, {"detail", detail}};
    if (!summary.empty()) item["documentation"] = summary;
    items.push_back(std::move(item));
  };
  for (const DeclarationPlace& declaration : document.check.declarations) {
    // Only the line of the place counts. What has been typed of the word is not used for choosing;
    // narrowing the list is left to the editor.
    if (inScope(document.check, declaration, place.line)) {
      offer(declaration.name, variableItem, declarationText(declaration), kindName(declaration.kind));
    }
  }
  for (const RoutineHeaderPlace& header : document.check.routineHeaders) {
    offer(header.name, functionItem, headerText(document, header), "routine of this file");
  }
  for (const LanguageWord& word : knownWords()) {
    const std::string detail = word.signature.empty() ? std::string(wordClassName(word.wordClass)) : word.signature;
    offer(word.word, completionKind(word.wordClass), detail, word.summary);
  }
  // The list is complete, so the editor can filter it while the user types on without asking
  // again.
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

nlohmann::json hoverAt(const OpenDocument& document, DocumentPlace place) {
  const WordSpan word = wordAt(lineOf(document.text, place.line), place.column);
  // A null pointer becomes JSON null, the protocol's answer for nothing to show.
  if (word.text.empty()) return nullptr;
  if (const DeclarationPlace* declaration = declarationSeen(document.check, word.text, place.line)) {
    return markdownHover(declarationText(*declaration), kindName(declaration->kind));
  }
  if (const RoutineHeaderPlace* header = routineNamed(document.check, word.text)) {
    return markdownHover(headerText(document, *header), "routine of this file");
  }
  // Not cut to the name width, unlike the file's own names: a language word has to match in full.
  const std::string wanted = upperCase(word.text);
  for (const LanguageWord& known : knownWords()) {
    if (known.word != wanted) continue;
    const std::string code = known.signature.empty() ? known.word : known.signature;
    return markdownHover(code, std::string(wordClassName(known.wordClass)) + ": " + std::string(known.summary));
  }
  return nullptr;
}

nlohmann::json definitionAt(const OpenDocument& document, DocumentPlace place) {
  const WordSpan word = wordAt(lineOf(document.text, place.line), place.column);
  if (word.text.empty()) return nullptr;
  // The same order as in hoverAt, so that a jump leads to the declaration the hover describes.
  // Language words are not searched, having no place in the file.
  if (const DeclarationPlace* declaration = declarationSeen(document.check, word.text, place.line)) {
    return locationOf(document, declaration->line, declaration->nameStart, declaration->nameEnd);
  }
  if (const RoutineHeaderPlace* header = routineNamed(document.check, word.text)) {
    return locationOf(document, header->line, header->nameStart, header->nameEnd);
  }
  return nullptr;
}

nlohmann::json documentSymbols(const OpenDocument& document) {
  nlohmann::json symbols = nlohmann::json::array();
  std::set<std::string> globals;
  for (const DeclarationPlace& declaration : document.check.declarations) {
    const bool outside = routineHolding(document.check, declaration.line) == nullptr;
    // A local or parameter outside every routine would be nobody's child in routineSymbol, so it
    // is listed at the top level here. Names are entered as comparable gives them: of Count and
    // COUNT only the first is listed.
    if ((declaration.kind == DeclarationKind::Global || outside) && globals.insert(comparable(declaration.name)).second) {
      symbols.push_back(symbolOf(document, declaration));
    }
  }
  // Routines come after all the variables, and are not reduced to one per name: each header gets
  // its own symbol.
  for (const RoutineHeaderPlace& header : document.check.routineHeaders) symbols.push_back(routineSymbol(document, header));
  return symbols;
}

}  // namespace tarnwell
