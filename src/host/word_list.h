#pragma once

// The words of the command language as the program's own tables hold them: what
// `tarnwell --list-words` prints, and what the editor files are made from at build time.

#include <string>

namespace tarnwell {

// One line per word, "CLASS WORD", the classes in this order: keyword (statement and
// declaration words), type, operator (AND, NOT, OR, XOR, POWER), constant (TRUE,
// FALSE, NIL), builtin (built-in functions), host (host functions), procedure (system
// procedures); within a class in the order of the table that holds the words.
std::string wordListText();

}  // namespace tarnwell
