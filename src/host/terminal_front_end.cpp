#include "host/terminal_front_end.h"

#include <unistd.h>

#include <string>

#include "host/terminal_output.h"
#include "tables/program_exit.h"
#include "values/quoted_name.h"

namespace tarnwell {

void TerminalFrontEnd::showHostErrorBox(std::string_view message) {
  writeError(std::string(hostErrorPrefix) + std::string(message) + '\n');
}

void TerminalFrontEnd::showMissingEntry(std::string_view entry) {
  writeError("tarnwell: " + missingEntryMessage(entry) + '\n');
}

void TerminalFrontEnd::showNote(std::string_view note) { writeError(std::string(note) + '\n'); }

void TerminalFrontEnd::showDiagnostic(const ScriptDiagnostic& diagnostic) { writeError(formatDiagnostic(diagnostic)); }

void TerminalFrontEnd::traceStatement(const TracedStatement& statement) {
  writeError(quotedName(statement.file) + ":" + std::to_string(statement.line) + ": " + std::string(statement.text) +
             '\n');
}

// The meter's line would wipe a line of the console's that is not ended yet; it waits
// until the console is at the start of a line again.
void TerminalFrontEnd::showProgress(int percent) {
  if (console_.midLine() || !meter_.wantsToShow(percent)) return;
  console_.flush();
  meter_.show(percent);
}

// The console's output comes first, so that standard output and error written to one
// file (a log) show what happened in the order it happened.
void TerminalFrontEnd::writeError(std::string_view text) {
  console_.flush();
  meter_.hide();
  writeAll(STDERR_FILENO, text);
}

}  // namespace tarnwell
