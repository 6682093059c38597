#pragma once

// The skip that passes over tokens that do not run: the lexer's skipTokens, the plan
// maker's reading of where a skip ends, and the check's skips are this one loop, each
// with its own Skipper.

#include "engine/text/script_text.h"
#include "engine/text/token_code.h"

namespace tarnwell {

// A Skipper gives `next()`, the next token read (null at the end of the file), and
// `code()`, the code of the token last read (a word by its reserved code at least).
// `passSwitch(token)` passes over a SWITCH met outside the openers, up to its ENDSWITCH
// (skipOver with only SWITCH and ENDSWITCH counted, or a skip that knows where it ends).
// `passSeenBlock(token, code)` puts reading behind the end of the block that `token`
// opens when that end is known already. `opened`, `closed` and `endOfFile(depth)` tell
// a block that begins, the innermost that ends, and the `depth` blocks the end of the
// file ends; `passed()` comes behind each token passed outside the blocks.
struct PlainSkip {
  static bool passSeenBlock(const Token&, TokenCode) { return false; }
  static void opened(const Token&, TokenCode) {}
  static void closed() {}
  static void endOfFile(int) {}
  static void passed() {}
};

// skip := { token } stop | closer | EndOfFile
// The tokens up to a stop word or a closer outside the blocks passed over: an opener
// begins a block, a closer ends the innermost. A SWITCH outside the openers is passed
// over whole, so that its ELSE and ENDCASE words are never taken for those of what is
// skipped; one that runs to the end of the file leaves the end to be read once more.
// Gives the code the skip ended with.
template <class Skipper>
TokenCode skipOver(Skipper& skipper, TokenSet stop, TokenSet openers, TokenSet closers) {
  int depth = 0;  // blocks begun and not ended
  for (;;) {
    const Token* token = skipper.next();
    if (token == nullptr) {
      skipper.endOfFile(depth);
      return TokenCode::EndOfFile;
    }
    const TokenCode code = skipper.code();
    if (openers.contains(code)) {
      if (!skipper.passSeenBlock(*token, code)) {
        ++depth;
        skipper.opened(*token, code);
      } else if (skipper.code() == TokenCode::EndOfFile) {
        skipper.endOfFile(depth);
        return TokenCode::EndOfFile;
      }
    } else if (closers.contains(code)) {
      if (depth == 0) return code;
      --depth;
      skipper.closed();
    } else if (code == TokenCode::Switch) {
      skipper.passSwitch(*token);
      if (skipper.code() == TokenCode::EndOfFile) continue;
    } else if (depth == 0 && stop.contains(code)) {
      return code;
    }
    if (depth == 0) skipper.passed();
  }
}

}  // namespace tarnwell
