#pragma once

// The words of the command language as the program's own tables hold them: what
// `tarnwell --list-words` prints, what the editor files are made from at build time,
// and what the language server offers and describes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/word_catalogue.h"  // WordClass, in the order --list-words prints the classes

namespace tarnwell {


// One word with what the tables tell of it.
struct LanguageWord {
  WordClass wordClass{};      // its class
  std::string word;           // as the table holds it (reserved words and natives in capitals)
  std::string signature;      // natives: the name with its parameters and result; else empty
  std::string_view summary;   // its one-line description
};

// The name --list-words gives a class: keyword, type, operator, constant, builtin, host
// or procedure.
std::string_view wordClassName(WordClass wordClass);

// Every word, by class in the order above, within a class in the order of the table
// that holds the words.
std::vector<LanguageWord> languageWords();

// One line per word, "CLASS WORD", the classes in this order: keyword (statement and
// declaration words), type, operator (AND, NOT, OR, XOR, POWER), constant (TRUE,
// FALSE, NIL), builtin (built-in functions), host (host functions), procedure (system
// procedures); within a class in the order of the table that holds the words.
std::string wordListText();

}  // namespace tarnwell
