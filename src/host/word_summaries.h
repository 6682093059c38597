#pragma once

// The one-line description of each word of the command language, for an editor that
// shows a word's meaning where it is used (tarnwell --lsp).

#include <string_view>

namespace tarnwell {

// The description of `word` (in any case); empty for a word the language does not have.
std::string_view wordSummary(std::string_view word);

}  // namespace tarnwell
