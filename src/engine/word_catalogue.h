#pragma once

// The words of the command language as an engine's tables hold them, each with what it
// is to the language: for the host's list of words (tarnwell --list-words).

#include <functional>
#include <string_view>

#include "engine/host_library.h"

namespace tarnwell {

// What a word is to the command language.
enum class WordClass {
  Keyword,    // a statement or declaration word
  Type,       // a type word (INTEGER, STRING, TEXT, ARRAY ...)
  Operator,   // AND, NOT, OR, XOR, POWER
  Constant,   // TRUE, FALSE, NIL
  Builtin,    // a built-in function
  Host,       // a function of the host
  Procedure,  // a system procedure
};

// Calls `visit` with every word an engine with `host`'s functions knows, each once:
// the reserved words in the order of the word table, then the natives in the order of
// the routine table.
void forEachKnownWord(HostLibrary& host, const std::function<void(WordClass, std::string_view)>& visit);

}  // namespace tarnwell
