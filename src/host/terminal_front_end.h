#pragma once

// The host's front end in the command-line program: host errors, notes and the
// diagnostics of script errors on standard error, and the progress meter on the terminal.

#include <string_view>

#include "engine/diagnostic.h"
#include "host/progress_meter.h"
#include "host/run.h"
#include "host/std_console.h"

namespace tarnwell {

class TerminalFrontEnd : public HostFrontEnd, public DiagnosticSink {
 public:
  TerminalFrontEnd(StdConsole& console, ProgressMeter& meter) : console_(console), meter_(meter) {}

  // Prints "Tarnwell Error: " and the message on standard error, after the console's
  // output.
  void showHostErrorBox(std::string_view message) override;
  // Prints the note on standard error, after the console's output.
  void showNote(std::string_view note) override;
  void showProgress(int percent) override;
  // Prints "tarnwell: no such file or directory: NAME" on standard error.
  void showMissingEntry(std::string_view entry) override;
  // Prints the diagnostic on standard error, after the console's output (the report).
  void showDiagnostic(const ScriptDiagnostic& diagnostic) override;

 private:
  StdConsole& console_;   // flushed first, so that messages come in order
  ProgressMeter& meter_;  // the progress line on standard error
};

}  // namespace tarnwell
