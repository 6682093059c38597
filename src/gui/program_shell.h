#pragma once

// The desktop program as a whole: the console window, what lives as long as the
// program, and the main dialog. It ends the program when the dialog has ended and a
// console window that was used has been closed by the user.

#include <QObject>
#include <QStringList>

#include "engine/run/program_state.h"
#include "gui/console_window.h"
#include "gui/main_dialog.h"
#include "host/run.h"

namespace tarnwell::gui {

class UserPrompts;

class ProgramShell : public QObject {
  Q_OBJECT

 public:
  ProgramShell(UserPrompts& prompts, const QStringList& commandDirectories);

  // Shows the main dialog.
  void start();
  MainDialog& dialog() { return dialog_; }
  ConsoleWindow& console() { return console_; }
  // The exit code of the ended program; -1 while it runs.
  int exitCode() const { return exitCode_; }
  // Whether the runs write "Collected N files to process." (-q leaves it out).
  void setCountReport(CountReport report) { hostState_.countReport = report; }
  // Whether ERASECURRENT and EXEC only say in the console window what they would do.
  void setDryRun(DryRun dryRun) { hostState_.dryRun = dryRun; }

  // The directories whose command files the dialog offers: the current one, the
  // program's own and the installed data directory.
  static QStringList defaultCommandDirectories();

 signals:
  // The program is over and the process may end with `exitCode`.
  void finished(int exitCode);

 private:
  void dialogEnded(int exitCode);
  void finish();

  ConsoleWindow console_;   // the console window of every run
  ProgramState program_;    // console, call area, random seed, heap blocks
  HostState hostState_;     // the stop flag and the mask counter
  MainDialog dialog_;       // the main window
  int exitCode_ = -1;       // set when the dialog has ended
  bool finished_ = false;   // finished has been emitted
};

}  // namespace tarnwell::gui
