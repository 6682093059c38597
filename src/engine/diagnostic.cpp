#include "engine/diagnostic.h"

#include <algorithm>
#include <utility>

#include "engine/text/script_text.h"
#include "values/quoted_name.h"

namespace tarnwell {

ScriptDiagnostic diagnosticAt(const ScriptText& script, std::string file, std::int32_t line,
                              std::uint16_t column, std::string message) {
  ScriptDiagnostic diagnostic{std::move(file), 0, 1, std::move(message), {}};
  if (line < 1 || script.lineCount() == 0) return diagnostic;
  const SourcePlace place = script.placeOf(std::min(line, script.lineCount()), column);
  if (!place.file.empty()) diagnostic.file = place.file;
  diagnostic.line = place.line;
  diagnostic.column = std::max<std::uint16_t>(place.column, 1);
  diagnostic.sourceLine = script.lineText(place.textLine);
  return diagnostic;
}

std::string formatDiagnostic(const ScriptDiagnostic& diagnostic) {
  std::string text = quotedName(diagnostic.file) + ":";
  if (diagnostic.line == 0) return text + " " + diagnostic.message + "\n";
  text += std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) + ": " + diagnostic.message + "\n";
  text += diagnostic.sourceLine + "\n";
  const std::string_view line = diagnostic.sourceLine;
  // Adding to index instead of subtracting from column keeps a column of 0 from wrapping; column 4
  // gives three characters, blanks once the line has ended.
  for (std::size_t index = 0; index + 1 < diagnostic.column; ++index) {
    text += index < line.size() && line[index] == '\t' ? '\t' : ' ';
  }
  return text + "^\n";
}

}  // namespace tarnwell
