#pragma once

// The words of the command language as an engine's tables hold them, each with what it
// is to the language: for the host's list of words (tarnwell --list-words).

#include <functional>
#include <string>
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

// Takes a word with its class and, for a native or a system procedure, its signature:
// the name with its parameters and result, "COPY(STRING, BYTE, BYTE): STRING" (empty for
// the reserved words).
using WordVisitor = std::function<void(WordClass, std::string_view word, const std::string& signature)>;

// Calls `visit` with every word an engine with `host`'s functions knows, each once:
// the reserved words in the order of the word table, then the natives in the order of
// the routine table.
void forEachKnownWord(HostLibrary& host, const WordVisitor& visit);

}  // namespace tarnwell
