#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/interpreter.h"
#include "engine/reserved_words.h"
#include "engine/words.h"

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

// Forgets the lines, the labels and the variables of an earlier load.
void Interpreter::clearScript() {
  for (Variable* variable : symbols_.liveVariables()) releaseVariable(*variable);
  positionStack_.clear();
  script_.clear();
  plans_.clear();
  symbols_.forgetPlans();
  jumpTo(0, 0);
  code_.clear();
  lineStore_.clear();
  lineCount_ = 0;
  labels_ = std::make_unique<LabelTable>();
}

void Interpreter::loadCommandFile(const std::string& path) {
  errorFlag_ = false;
  openRoutineName_.assign("");
  clearScript();
  lineNumber_ = 0;
  column_ = 0;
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
    script_.addLine(text);
  }
  lineCount_ = lineNumber_;
  // Until a routine is called, reading finds no line: the end of the file.
  run_ = script_.positionAt(0, column_).run;
  index_ = 0;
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
