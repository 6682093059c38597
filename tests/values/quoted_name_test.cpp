/*
 * Compares the shell-quoted form of file names with a table of exact expected strings; no shell is
 * started.
 */
#include "values/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwell {
namespace {

// Quoting depends on position as well as on the character: "notes~" stays bare while "~notes" is
// quoted, since a shell expands a leading tilde.
TEST(QuotedName, PlainNamesStayAndOthersReadBackInAShell) {
  const struct {
    // A hex escape takes in every hex digit after it, so "\xc2\x9b" "1m" is split to keep the 1
    // out of the byte.
    std::string name;
    // Adjacent quoted pieces join into one shell word: 'it'\''s' reads back as it's.
    std::string shown;
  } cases[] = {
      {"/home/ann/notes.txt", "/home/ann/notes.txt"},
      {"a-b_c+d,e%f:g@h.i", "a-b_c+d,e%f:g@h.i"},
      {"caf\xc3\xa9 \xe2\x82\xac", "'caf\xc3\xa9 \xe2\x82\xac'"},
      {"na\xc3\xafve", "na\xc3\xafve"},
      {"notes~", "notes~"},
      {"~notes", "'~notes'"},
      {"#1", "'#1'"},
      {"", "''"},
      {"with blank", "'with blank'"},
      {"trail ", "'trail '"},
      {"*.txt", "'*.txt'"},
      {"it's", "'it'\\''s'"},
      {"'", "\\'"},
      {"x\nwould delete keep.txt", "'x'$'\\n''would delete keep.txt'"},
      {"\nx", "$'\\n''x'"},
      {"x\n", "'x'$'\\n'"},
      {"a\tb\r", "'a'$'\\t''b'$'\\r'"},
      {"\x1b[2J", "$'\\033''[2J'"},
      {"del\x7f", "'del'$'\\177'"},
      {"\a\b\v\f", "$'\\a\\b\\v\\f'"},
      // C1 controls, bytes that start no UTF-8 character, overlong forms, surrogates
      // and a sequence cut short are escaped byte by byte.
      {"\xc2\x9b" "1m", "$'\\302\\233''1m'"},
      {"caf\xe9", "'caf'$'\\351'"},
      {"\xc0\xaf", "$'\\300\\257'"},
      {"\xed\xa0\x80", "$'\\355\\240\\200'"},
      {"end\xe2\x82", "'end'$'\\342\\202'"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& test : cases) {
    // Names may hold raw control bytes, so the message prints the escaped form.
    EXPECT_EQ(quotedName(test.name), test.shown) << test.shown;
  }
}

}  // namespace
}  // namespace tarnwell
