#pragma once

// A script error told where the user can find it, in the form of compilers, which
// editors and terminals turn into links:
//   FILE:LINE:COLUMN: MESSAGE
//   the source line
//   a caret under the column
// The run's report on the console stays as it is; this is told besides it, through an
// interface the host fills (the engine never writes to standard error itself). The
// check of a command file tells each problem it finds in the same form.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

class ScriptText;

// One script error and where it is.
struct ScriptDiagnostic {
  std::string file;          // the command file, as the user can open it
  std::int32_t line = 0;     // 1 for the first line; 0 when no line of the file applies
  std::uint16_t column = 1;  // 1-based column of the line
  std::string message;       // the message, as the console report gives it (names in it quoted)
  std::string sourceLine;    // the text of that line
};

// The diagnostic of a report made with the lexer at `line` and `column`. The report's
// offset is the lexer's column: the 1-based index of the next character to read, just
// behind the token last read. That is kept as the 1-based COLUMN, so the caret stands
// under that character (one past the end of the line when the token ended it). The
// lexer counts a line past the last when it reads the end of the file; such a report
// shows the last line, with the caret at the lexer's column there, behind its last
// character. A report before any line was read (line 0) names the file alone. When the
// host put the command file together from pieces, the place is the one in the piece
// (script_text.h, source_map.h).
ScriptDiagnostic diagnosticAt(const ScriptText& script, std::string file, std::int32_t line,
                              std::uint16_t column, std::string message);

// The three lines of a diagnostic (one for a diagnostic without a line), each ended by a
// line feed; the file is named as quotedName shows it. Before the caret stand as many
// characters as the line has before the column, each a blank, or a tab where the line
// has one, so that it lines up with the line printed as it is.
std::string formatDiagnostic(const ScriptDiagnostic& diagnostic);

// Where the diagnostics of script errors go besides the console report. The command-line
// program writes them on standard error; the desktop program and the fuzzer set none.
class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void showDiagnostic(const ScriptDiagnostic& diagnostic) = 0;
};

}  // namespace tarnwell
