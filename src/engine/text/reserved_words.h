#pragma once

#include <span>
#include <string_view>

#include "engine/text/token_code.h"
#include "values/value_type.h"

namespace tarnwell {

// A reserved word of the command language and its token code.
struct ReservedWord {
  std::string_view word;  // the word in capitals
  TokenCode code;         // its token code
};

// Every reserved word; several words share a code (WEND and ENDWHILE, ENDPROC, ENDFUNC
// and ENDROUTINE ...).
std::span<const ReservedWord> reservedWords();

// The code of `word` (in capitals) when it is a reserved word, else UnknownIdentifier.
TokenCode reservedWordCode(std::string_view word);

// The ValueType a type word stands for (INTEGER, STRING, TEXT ...); NoValue for any
// other token.
ValueType typeOfWord(TokenCode word);

}  // namespace tarnwell
