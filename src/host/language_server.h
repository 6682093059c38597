#pragma once

// tarnwell --lsp: a language server for editors, speaking the Language Server Protocol
// on standard input and output. It keeps the text of each command file the editor has
// open, checks it on every change as --check does and publishes the problems, and
// answers completion, hover, go to definition and the outline of the file.

#include <istream>
#include <ostream>

namespace tarnwell {

// Serves the editor on `input` and `output` until it sends "exit" or the input ends;
// the exit code is 0 when a "shutdown" request came first, else 1.
int serveLanguage(std::istream& input, std::ostream& output);

}  // namespace tarnwell
