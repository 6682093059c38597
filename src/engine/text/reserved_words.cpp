/*
 * Keeps the command language's fixed vocabulary in one constant list and gives it out in three
 * ways: as a view of the list, as a lookup from word to code, and as records inserted into the
 * interpreter's words_ table. The lookup goes through a hash map built from the list on the first
 * call; the loader's pre-pass and the tokenizer's interning of words both rely on it. Since all
 * three draw on the same list, a changed entry reaches them together.
 */
#include "engine/text/reserved_words.h"

#include <string_view>
#include <unordered_map>

#include "engine/run/interpreter.h"

namespace tarnwell {

namespace {

// Every reserved word of the command language; several words share a code.
constexpr ReservedWord reservedWordList[] = {
    {"IF", TokenCode::If},
    {"WRITE", TokenCode::Write},
    {"THEN", TokenCode::Then},
    {"ELSE", TokenCode::Else},
    {"BEGIN", TokenCode::Begin},
    {"FOR", TokenCode::For},
    {"WHILE", TokenCode::While},
    {"ENDIF", TokenCode::EndIf},
    {"WEND", TokenCode::WhileEnd},
    {"ENDWHILE", TokenCode::WhileEnd},
    {"PROCEDURE", TokenCode::ProcedureWord},
    {"ROUTINE", TokenCode::ProcedureWord},
    {"POWER", TokenCode::Power},
    {"GLOBAL", TokenCode::Global},
    {"LONGINT", TokenCode::LongIntType},
    {"INTEGER", TokenCode::IntegerType},
    {"BYTE", TokenCode::ByteType},
    {"REAL", TokenCode::RealType},
    {"WORD", TokenCode::WordType},
    {"ARRAY", TokenCode::ArrayType},
    {"LOCAL", TokenCode::LocalWord},
    {"VAR", TokenCode::LocalWord},
    {"FUNCTION", TokenCode::Function},
    {"STRING", TokenCode::StringType},
    {"PCHAR", TokenCode::PCharType},
    {"RETURN", TokenCode::Return},
    {"WRITELN", TokenCode::WriteLn},
    {"ENDPROC", TokenCode::RoutineEnd},
    {"ENDFUNC", TokenCode::RoutineEnd},
    {"ENDROUTINE", TokenCode::RoutineEnd},
    {"BOOLEAN", TokenCode::BooleanType},
    {"AND", TokenCode::And},
    {"NOT", TokenCode::Not},
    {"OR", TokenCode::Or},
    {"XOR", TokenCode::Xor},
    {"TRUE", TokenCode::True},
    {"FALSE", TokenCode::False},
    {"TO", TokenCode::To},
    {"STEP", TokenCode::Step},
    {"ENDFOR", TokenCode::EndFor},
    {"DOWNTO", TokenCode::DownTo},
    {"REPEAT", TokenCode::Repeat},
    {"UNTIL", TokenCode::Until},
    {"ENDVAR", TokenCode::EndVar},
    {"TEXT", TokenCode::TextType},
    {"READ", TokenCode::Read},
    {"READLN", TokenCode::ReadLn},
    {"CONTINUE", TokenCode::Continue},
    {"CASE", TokenCode::Case},
    {"OF", TokenCode::Of},
    {"ENDCASE", TokenCode::EndCase},
    {"SWITCH", TokenCode::Switch},
    {"ENDSWITCH", TokenCode::EndSwitch},
    {"CHAR", TokenCode::CharType},
    {"POINTER", TokenCode::PointerType},
    {"NIL", TokenCode::Nil},
};

// The count is written by hand, so adding or removing an entry stops the build until this number
// is changed too.
static_assert(std::size(reservedWordList) == 56);

}  // namespace

std::span<const ReservedWord> reservedWords() { return reservedWordList; }

// The match is exact: "WEND" and "ENDWHILE" both give WhileEnd, but "wend" gives
// UnknownIdentifier, so callers convert to capitals first, as readLineStart does.
TokenCode reservedWordCode(std::string_view word) {
  // Every new name and every line's first word is looked up: by a table made once rather
  // than by comparing the word with each reserved word in turn. The first of a word's
  // entries in the list is its code.
  static const std::unordered_map<std::string_view, TokenCode> codes = [] {
    // The keys are views of string literals, which outlive the map, so no word is copied.
    std::unordered_map<std::string_view, TokenCode> made;
    // emplace leaves a key that is already there untouched, which is what lets the first entry
    // win.
    for (const ReservedWord& reserved : reservedWordList) made.emplace(reserved.word, reserved.code);
    return made;
  }();
  const auto found = codes.find(word);
  return found == codes.end() ? TokenCode::UnknownIdentifier : found->second;
}

void Interpreter::registerReservedWords() {
  words_.reserveLater(std::size(reservedWordList));
  for (const ReservedWord& reserved : reservedWordList) {
    words_.current().word.assign(reserved.word);
    // The code is narrowed to 16 bits, so every TokenCode value listed must fit in that range.
    words_.current().tokenCode = static_cast<std::int16_t>(reserved.code);
    words_.insertRecordLater();
  }
}

}  // namespace tarnwell
