#pragma once

// What the language server answers about one open command file: its problems as the
// check finds them, the words to complete, the description of a word, where a routine
// or a variable is declared and the outline of the file. Everything comes from the
// check of the file's text and from the word tables; nothing here reads the language
// on its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/check/checker.h"

namespace tarnwell {

// An open command file: the editor's text and what the check found in it.
struct OpenDocument {
  std::string uri;         // as the editor names it
  std::string text;        // its whole text
  CommandFileCheck check;  // the check of that text
};

// A place in a document, in the command language's terms.
struct DocumentPlace {
  std::int32_t line = 1;     // 1-based line
  std::uint32_t column = 1;  // 1-based byte column
};

// Checks `text` as --check does, with the host's functions and hooks; the problems
// name the file `name`.
CommandFileCheck checkDocument(const std::string& text, const std::string& name);

// The place that the protocol's {"line", "character"} position names.
DocumentPlace placeOfPosition(std::string_view text, const nlohmann::json& position);

// The parameters of textDocument/publishDiagnostics for the document.
nlohmann::json diagnosticsOf(const OpenDocument& document);
// The items of a completion at `place`: the language's words, the file's routines and
// the variables declared for that place.
nlohmann::json completionsAt(const OpenDocument& document, DocumentPlace place);
// The hover of the word at `place`; null when it names nothing known.
nlohmann::json hoverAt(const OpenDocument& document, DocumentPlace place);
// The location where the word at `place` is declared; null when nowhere in the file.
nlohmann::json definitionAt(const OpenDocument& document, DocumentPlace place);
// The routines of the file with their parameters and local variables, and the global
// variables, as DocumentSymbol items.
nlohmann::json documentSymbols(const OpenDocument& document);

}  // namespace tarnwell
