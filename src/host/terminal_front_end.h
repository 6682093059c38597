#pragma once

// The host's front end in the command-line program: host errors, notes and the
// diagnostics of script errors on standard error, and the progress meter on the terminal.

#include <string_view>

#include "engine/diagnostic.h"
#include "engine/run/statement_trace.h"
#include "host/progress_meter.h"
#include "host/run.h"
#include "host/std_console.h"

namespace tarnwell {

class TerminalFrontEnd : public HostFrontEnd, public DiagnosticSink, public StatementTracer {
 public:
  TerminalFrontEnd(StdConsole& console, ProgressMeter& meter) : console_(console), meter_(meter) {}

  // Each message goes to standard error after the console's output so far.
  // Prints "Tarnwell Error: " and the message.
  void showHostErrorBox(std::string_view message) override;
  // Prints the note.
  void showNote(std::string_view note) override;
  void showProgress(int percent) override;
  // Prints "tarnwell: no such file or directory: NAME".
  void showMissingEntry(std::string_view entry) override;
  // Prints the diagnostic (the console holds the report).
  void showDiagnostic(const ScriptDiagnostic& diagnostic) override;
  // Prints "FILE:LINE: TEXT", the file as quotedName shows it (--trace).
  void traceStatement(const TracedStatement& statement) override;

 private:
  void writeError(std::string_view text);

  StdConsole& console_;   // flushed first, so that messages come in order
  ProgressMeter& meter_;  // the progress line on standard error
};

}  // namespace tarnwell
