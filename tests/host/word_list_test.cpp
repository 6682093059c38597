// The word list of --list-words: every word of the program's tables once, in the class
// that the editor files highlight it as.

#include "host/word_list.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace tarnwell {
namespace {

// The list read back: word to class, with the words found more than once.
struct ReadList {
  std::map<std::string, std::string> classOf;  // each word with the class it came with
  std::vector<std::string> repeated;           // words listed a second time
  std::vector<std::string> malformed;          // lines that are not "CLASS WORD"
};

ReadList readList(const std::string& text) {
  ReadList list;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0 || line.find(' ', blank + 1) != std::string::npos) {
      list.malformed.push_back(line);
      continue;
    }
    if (!list.classOf.emplace(line.substr(blank + 1), line.substr(0, blank)).second) {
      list.repeated.push_back(line);
    }
  }
  return list;
}

TEST(WordList, EveryWordOnceInItsClass) {
  const ReadList list = readList(wordListText());
  EXPECT_TRUE(list.malformed.empty()) << list.malformed.front();
  EXPECT_TRUE(list.repeated.empty()) << list.repeated.front();
  const struct {
    std::string word;
    std::string wordClass;
  } cases[] = {
      // AND and XOR, ABS and VAL are the first and last words of their tables, those a
      // walk is likeliest to lose.
      {"IF", "keyword"},         {"ENDPROC", "keyword"},      {"WEND", "keyword"},
      {"ENDVAR", "keyword"},     {"INTEGER", "type"},         {"PCHAR", "type"},
      {"TEXT", "type"},          {"ARRAY", "type"},           {"AND", "operator"},
      {"POWER", "operator"},     {"TRUE", "constant"},        {"NIL", "constant"},
      {"COPY", "builtin"},       {"PI", "builtin"},           {"GETMEM", "builtin"},
      {"CURRENTNAME", "host"},   {"STRPADRIGHT", "host"},     {"EXEC", "host"},
      {"HALT", "host"},          {"RESET", "procedure"},      {"EOF", "procedure"},
      {"INC", "procedure"},      {"XOR", "operator"},         {"ABS", "builtin"},
      {"VAL", "builtin"},
  };
  for (const auto& test : cases) {
    const auto found = list.classOf.find(test.word);
    ASSERT_NE(found, list.classOf.end()) << test.word;
    EXPECT_EQ(found->second, test.wordClass) << test.word;
  }
}

// A word added to a table without its description would show nothing in the editor.
TEST(WordList, EveryWordHasItsDescriptionAndNativesTheirSignatures) {
  for (const LanguageWord& word : languageWords()) {
    EXPECT_FALSE(word.summary.empty()) << word.word;
    const bool native = word.wordClass >= WordClass::Builtin;
    EXPECT_EQ(word.signature.empty(), !native) << word.word;
  }
  const std::map<std::string, std::string> signatures{
      {"COPY", "COPY(STRING, BYTE, BYTE): STRING"}, {"INSERT", "INSERT(STRING, VAR STRING, INTEGER)"},
      {"CURRENTNAME", "CURRENTNAME: STRING"},       {"EOF", "EOF(VAR TEXT): BOOLEAN"},
      {"PI", "PI: REAL"},
  };
  for (const LanguageWord& word : languageWords()) {
    const auto expected = signatures.find(word.word);
    if (expected != signatures.end()) {
      EXPECT_EQ(word.signature, expected->second);
    }
  }
}

TEST(WordList, OptionListsTheWords) {
  std::vector<std::string> words{"tarnwell", "--list-words"};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  EXPECT_EQ(parseCommandLine(2, arguments.data()).action, CommandAction::ListWords);
}

}  // namespace
}  // namespace tarnwell
