// The key orders of the ten tables: signed and unsigned numbers, byte-wise strings, and
// keys of several levels.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tables/catalogue.h"
#include "table_walk.h"

namespace tarnwell {
namespace {

// Walks a table in key order and describes each record.
template <class Table, class Describe>
std::vector<std::string> walkOrder(Table& table, Describe describe) {
  // Nothing is sorted here, so the result is the order in which walkTable visits the records. The
  // walk moves the table's cursor and refills its buffers, so the table cannot be const.
  std::vector<std::string> order;
  walkTable(table, [&](const auto& record) { order.push_back(describe(record)); });
  return order;
}

// Name A is stored at levels -1, 0 and 1 and must stay three records, since level is part of the
// key. Read as an unsigned 16-bit number, level -1 would be 65535 and come last instead of first.
std::vector<std::string> variablesInOrder() {
  VariableTable table;
  for (auto [level, name] : std::vector<std::pair<std::int16_t, const char*>>{
           {1, "A"}, {0, "B"}, {-1, "C"}, {-1, "A"}, {0, "A"}}) {
    table.current().level = level;
    table.current().name.assign(name);
    table.insertRecord();
  }
  return walkOrder(table, [](const VariableRecord& r) { return std::to_string(r.level) + std::string(r.name.view()); });
}

// The large numbers lie on both sides of the sign bit. Compared as signed 16-bit values, 32768
// would be -32768 and 40000 would be -25536, and both would come before 1.
std::vector<std::string> masksInOrder() {
  MaskTable table;
  for (std::uint16_t number : {3, 1, 2, 40000, 32768, 32767}) table.insertWithNumber(number);
  return walkOrder(table, [](const MaskRecord& r) { return std::to_string(r.number); });
}

// The byte C4 is 196 unsigned but -60 as a signed char, so a signed comparison would put it first
// instead of after z. ABc follows ABD because c is 99 and D is 68.
std::vector<std::string> wordsInOrder() {
  WordTable table;
  for (const char* word : {"ABD", "abc", "ABC", "\xC4", "AB", "ABc", "z"}) table.insertWithName(word);
  return walkOrder(table, [](const WordRecord& r) { return std::string(r.word.view()); });
}

std::vector<std::string> filesInOrder() {
  struct Path {
    const char* directory;
    const char* baseName;
    const char* extension;
  };
  // Seven inserts leave six records, because /a/X.DOC occurs twice. The X entries differ only in
  // extension, where the empty one comes first, and directory /a/ precedes /a/b/ as its prefix.
  static const Path paths[] = {{"/b/", "A", "TXT"}, {"/a/", "Y", "TXT"}, {"/a/", "X", "TXT"},
                               {"/a/", "X", "DOC"}, {"/a/", "X", ""},    {"/a/b/", "A", "TXT"},
                               {"/a/", "X", "DOC"}};
  FileTable table;
  for (const Path& path : paths) {
    table.current().directory = TextRef(path.directory);
    table.current().baseName = TextRef(path.baseName);
    table.current().extension = TextRef(path.extension);
    table.insertRecord();
  }
  return walkOrder(table, [](const FileRecord& r) {
    return std::string(r.directory.view()) + std::string(r.baseName.view()) + "." + std::string(r.extension.view());
  });
}

// Index 200 would be -56 as a signed byte and come before 1. In the description, to_string widens
// the byte to an int, so it appears as digits and not as a character.
std::vector<std::string> parametersInOrder() {
  ParameterTable table;
  for (auto [routine, index] : std::vector<std::pair<const char*, std::uint8_t>>{
           {"F", 3}, {"F", 200}, {"F", 1}, {"E", 2}, {"F", 2}}) {
    table.current().routineName.assign(routine);
    table.current().index = index;
    table.insertRecord();
  }
  return walkOrder(table, [](const ParameterRecord& r) { return std::string(r.routineName.view()) + std::to_string(r.index); });
}

std::vector<std::string> labelsInOrder() {
  LabelTable table;
  for (auto [label, routine, line] : std::vector<std::tuple<const char*, const char*, std::int32_t>>{
           {"AGAIN", "MAIN", 4}, {"AGAIN", "", 9}, {"AGAIN", "MAIN", 12}, {"DONE", "", 2}}) {
    table.current().labelName.assign(label);
    table.current().routineName.assign(routine);
    table.current().lineNumber = line;
    table.insertRecord();
  }
  return walkOrder(table, [](const LabelRecord& r) {
    return std::string(r.labelName.view()) + "/" + std::string(r.routineName.view()) + "@" + std::to_string(r.lineNumber);
  });
}

TEST(KeyOrder, WalksFollowEachTablesKey) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> walk;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"VAR: signed level, then name; a global and a local of one name are two records", variablesInOrder,
       {"-1A", "-1C", "0A", "0B", "1A"}},
      {"FMSK: unsigned numbers", masksInOrder, {"1", "2", "3", "32767", "32768", "40000"}},
      {"CMD: unsigned bytes, a prefix first, capitals before small letters", wordsInOrder,
       {"AB", "ABC", "ABD", "ABc", "abc", "z", "\xC4"}},
      {"FILE: directory, name, extension; the same file twice is one record", filesInOrder,
       {"/a/X.", "/a/X.DOC", "/a/X.TXT", "/a/Y.TXT", "/a/b/A.TXT", "/b/A.TXT"}},
      {"PRM: routine, then unsigned index", parametersInOrder, {"E2", "F1", "F2", "F3", "F200"}},
      {"LBL: label, then routine; a repeated label keeps the later line", labelsInOrder,
       {"AGAIN/@9", "AGAIN/MAIN@12", "DONE/@2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.walk(), c.expected) << c.what;
}

// The stored name has 20 letters. The 25-letter probe matches only if it is cut to 20 or fewer,
// and the 19-letter probe fails only if at least 20 are kept, so together they fix the field at
// exactly 20 characters. The last probe shows that case counts.
TEST(KeyOrder, NamesAreCutToTheirFieldBeforeComparing) {
  WordTable words;
  words.current().tokenCode = 77;
  words.insertWithName("ABCDEFGHIJKLMNOPQRST");
  EXPECT_TRUE(words.findByName("ABCDEFGHIJKLMNOPQRSTUVWXY"));
  EXPECT_EQ(words.current().tokenCode, 77);
  EXPECT_FALSE(words.findByName("ABCDEFGHIJKLMNOPQRS"));
  EXPECT_FALSE(words.findByName("abcdefghijklmnopqrst"));
}

}  // namespace
}  // namespace tarnwell
