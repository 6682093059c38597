#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/interpreter.h"
#include "engine/reserved_words.h"

namespace tarnwell {

namespace {

constexpr CharacterSet blankSet("\t ");
constexpr CharacterSet headerNameDelimiters("\t (:;");
constexpr std::size_t longestLine = 255;
constexpr char endOfFileMark = 26;

// Reads the whole command file; false when it cannot be read.
bool readCommandFile(const std::string& path, std::string& contents) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The next line of `contents` from `offset`, without its line end (LF or CR LF), cut to
// 255 characters; a Ctrl-Z ends the file as it did for text files of the old platform.
bool takeLine(std::string_view contents, std::size_t& offset, std::string_view& line) {
  if (offset >= contents.size() || contents[offset] == endOfFileMark) return false;
  std::size_t end = contents.find_first_of(std::string_view("\n\x1a", 2), offset);
  if (end == std::string_view::npos) end = contents.size();
  line = contents.substr(offset, end - offset);
  offset = (end < contents.size() && contents[end] == '\n') ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > longestLine) line = line.substr(0, longestLine);
  return true;
}

// The words that open a routine (PROCEDURE, ROUTINE, FUNCTION) and end one (ENDPROC,
// ENDFUNC, ENDROUTINE), as the reserved words give them.
bool isRoutineEndWord(std::string_view word) { return reservedWordCode(word) == TokenCode::RoutineEnd; }

bool isRoutineHeaderWord(std::string_view word) {
  const TokenCode code = reservedWordCode(word);
  return code == TokenCode::ProcedureWord || code == TokenCode::Function;
}

}  // namespace

std::string Interpreter::upperCase(std::string_view text) {
  std::string result(text);
  for (char& character : result) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return result;
}

std::string_view Interpreter::readWord(std::string_view line, std::uint16_t& column,
                                       const CharacterSet& delimiters) {
  std::size_t index = column == 0 ? 0 : column - 1u;
  while (index < line.size() && (line[index] == ' ' || line[index] == '\t')) ++index;
  const std::size_t start = index;
  while (index < line.size() && !delimiters.contains(line[index])) ++index;
  std::string_view word = line.substr(std::min(start, line.size()), index - std::min(start, line.size()));
  // A word ending in the character 255 gives that character back, to be read on its own.
  if (word.size() > 1 && static_cast<unsigned char>(word.back()) == 0xFF) {
    word.remove_suffix(1);
    --index;
  }
  column = static_cast<std::uint16_t>(index + 1);
  return word;
}

void Interpreter::releaseLines() {
  code_.clear();
  lineStore_.clear();
  lineCount_ = 0;
}

void Interpreter::loadCommandFile(const std::string& path) {
  errorFlag_ = false;
  openRoutineName_.assign("");
  lineNumber_ = 0;
  column_ = 0;
  releaseLines();
  releaseVariables();
  createTables();
  std::string contents;
  if (!readCommandFile(path, contents)) reportError("Error Reading File : " + path);
  std::size_t offset = 0;
  std::string_view line;
  while (takeLine(contents, offset, line)) {
    ++lineNumber_;
    auto& stored = lineStore_.emplace_back(std::make_unique<char[]>(line.size() + 1));
    std::copy(line.begin(), line.end(), stored.get());
    const std::string_view text(stored.get(), line.size());
    checkLabel(text);
    checkRoutineHeader(text);
    code_.current().text = TextRef(text);
    code_.insertLine(lineNumber_);
  }
  lineCount_ = lineNumber_;
}

// A line whose first word ends with ":" is a label.
void Interpreter::checkLabel(std::string_view line) {
  column_ = 1;
  const std::string word = upperCase(readWord(line, column_, blankSet));
  if (word.size() < 2 || word.back() != ':') return;
  LabelRecord& label = labels_->current();
  label.labelName.assign(std::string_view(word).substr(0, word.size() - 1));
  label.routineName = openRoutineName_;
  label.lineNumber = lineNumber_;
  labels_->insertRecord();
}

// PROCEDURE|FUNCTION|ROUTINE name ... opens a routine; ENDPROC|ENDFUNC|ENDROUTINE ends it.
void Interpreter::checkRoutineHeader(std::string_view line) {
  column_ = 1;
  const std::string word = upperCase(readWord(line, column_, blankSet));
  if (isRoutineEndWord(word)) {
    if (openRoutineName_.empty()) reportError("Routine End, with no routine defined !");
    openRoutineName_.assign("");
  } else if (isRoutineHeaderWord(word)) {
    if (!openRoutineName_.empty()) reportError("Can not nest routines !");
    const std::string name = upperCase(readWord(line, column_, headerNameDelimiters));
    RoutineRecord& routine = routines_.current();
    routine = RoutineRecord{};
    routine.name.assign(name);
    routine.parameterCount = -1;
    routine.line = lineNumber_;
    routine.column = 1;
    routine.kind = RoutineKind::CommandFile;
    routines_.insertRecord();
    openRoutineName_.assign(name);
  }
}

}  // namespace tarnwell
