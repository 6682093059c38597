#include "gui/program_shell.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/resource.h>

#include <algorithm>

namespace tarnwell::gui {

namespace {

// Stack the event loop, the dialog and message boxes opened inside a run may need on top
// of the deepest routine call.
constexpr rlim_t windowStackReserve = 2u << 20;

// Runs execute on the main thread, where the window system lives, so deep recursion in
// a command file must meet the engine's limit within that thread's stack.
std::size_t stackBudgetFor(std::size_t budget) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return budget;
  if (limit.rlim_cur <= windowStackReserve) return 0;
  return std::min<std::size_t>(budget, limit.rlim_cur - windowStackReserve);
}

}  // namespace

ProgramShell::ProgramShell(UserPrompts& prompts, const QStringList& commandDirectories)
    : program_(console_), dialog_(program_, hostState_, prompts, commandDirectories) {
  program_.stackBudget = stackBudgetFor(program_.stackBudget);
  connect(&dialog_, &MainDialog::programEnded, this, &ProgramShell::dialogEnded);
  connect(&dialog_, &MainDialog::runStarting, &console_, &ConsoleWindow::resumeInput);
  connect(&dialog_, &MainDialog::runCancelled, &console_, &ConsoleWindow::endInput);
  connect(&console_, &ConsoleWindow::closed, this, [this] {
    if (exitCode_ >= 0) finish();
  });
}

void ProgramShell::start() { dialog_.show(); }

QStringList ProgramShell::defaultCommandDirectories() {
  return {QDir::currentPath(), QCoreApplication::applicationDirPath(), QString::fromStdString(dataDirectory())};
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
