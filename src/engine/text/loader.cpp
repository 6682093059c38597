#include <optional>
#include <string>
#include <utility>

#include "engine/text/command_file_lines.h"
#include "engine/run/interpreter.h"
#include "engine/messages.h"
#include "values/quoted_name.h"

namespace tarnwell {

// Forgets the lines, the labels and the variables of an earlier load.
void Interpreter::clearScript() {
  symbols_.popArguments(0);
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
  std::optional<std::string> contents(std::in_place);
  if (!readCommandFile(path, *contents)) contents.reset();
  loadCommandText(contents, path);
}

void Interpreter::loadCommandText(const std::optional<std::string>& contents, const std::string& name,
                                  SourceMap places) {
  commandFilePath_ = name;
  openRoutineName_.assign("");
  clearScript();
  cursor_.position.line = 0;
  cursor_.position.column = 0;
  if (!contents) reportError(unreadableFileMessage(name), unreadableFileMessage(quotedName(name)));
  // Known before the first line, so that the pre-pass's reports name their place.
  script_.setPlaces(std::move(places));
  loadLines(*contents);
}

// Stores each line and notes its label and routine header.
void Interpreter::loadLines(std::string_view contents) {
  script_.reserveLinesOf(contents);
  std::size_t offset = 0;
  std::string_view line;
  while (takeLine(contents, offset, line)) {
    ++cursor_.position.line;
    auto& stored = lineStore_.emplace_back(std::make_unique<char[]>(line.size() + 1));
    std::copy(line.begin(), line.end(), stored.get());
    const std::string_view text(stored.get(), line.size());
    // The line is kept before it is looked at, so that a report on it can show it.
    script_.addLine(text);
    const LineStart start = readLineStart(text);
    checkLabel(start);
    checkRoutineHeader(start);
    code_.current().text = TextRef(text);
    code_.insertLine(lineNumber());
  }
  lineCount_ = lineNumber();
  // Until a routine is called, reading finds no line: the end of the file.
  cursor_.position.run = script_.positionAt(0, column()).run;
  cursor_.position.index = 0;
}

// A line whose first word ends with ":" is a label.
void Interpreter::checkLabel(const LineStart& start) {
  cursor_.position.column = start.wordEnd;
  const std::string& word = start.firstWord;
  if (word.size() < 2 || word.back() != ':') return;
  LabelRecord& label = labels_->current();
  label.labelName.assign(std::string_view(word).substr(0, word.size() - 1));
  label.routineName = openRoutineName_;
  label.lineNumber = lineNumber();
  labels_->insertRecord();
}

// PROCEDURE|FUNCTION|ROUTINE name ... opens a routine; ENDPROC|ENDFUNC|ENDROUTINE ends it.
void Interpreter::checkRoutineHeader(const LineStart& start) {
  cursor_.position.column = start.wordEnd;
  if (start.kind == LineStart::Kind::RoutineEnd) {
    if (openRoutineName_.empty()) reportError(message::routineEndWithoutRoutine);
    openRoutineName_.assign("");
  } else if (start.kind == LineStart::Kind::RoutineHeader) {
    if (!openRoutineName_.empty()) reportError(message::nestedRoutine);
    cursor_.position.column = start.nameEnd;
    const std::string& name = start.routineName;
    RoutineRecord& routine = routines_.current();
    routine = RoutineRecord{};
    routine.name.assign(name);
    routine.parameterCount = -1;
    routine.line = lineNumber();
    routine.column = 1;
    routine.kind = RoutineKind::CommandFile;
    routines_.insertRecord();
    openRoutineName_.assign(name);
  }
}

}  // namespace tarnwell
