#include "gui/program_shell.h"

#include <QCoreApplication>
#include <QDir>

namespace tarnwell::gui {

ProgramShell::ProgramShell(UserPrompts& prompts, const QStringList& commandDirectories)
    : program_(console_), dialog_(program_, hostState_, prompts, commandDirectories) {
  connect(&dialog_, &MainDialog::programEnded, this, &ProgramShell::dialogEnded);
  connect(&console_, &ConsoleWindow::closed, this, [this] {
    if (exitCode_ >= 0) finish();
  });
}

void ProgramShell::start() { dialog_.show(); }

QStringList ProgramShell::defaultCommandDirectories() {
  return {QDir::currentPath(), QCoreApplication::applicationDirPath(), QStringLiteral(TARNWELL_DATA_DIR)};
}

// A console window that was used stays on screen, inactive, until the user closes it.
void ProgramShell::dialogEnded(int exitCode) {
  exitCode_ = exitCode;
  if (console_.hasOpened() && console_.isVisible())
    console_.setInactive();
  else
    finish();
}

void ProgramShell::finish() {
  if (finished_) return;
  finished_ = true;
  emit finished(exitCode_);
}

}  // namespace tarnwell::gui
