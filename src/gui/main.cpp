// tarnwell-gui: the desktop program. The main dialog picks a command file and keeps the
// file list; OK runs the command file over the files, with the script's output in a
// console window of its own.

#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gui/help_window.h"
#include "gui/program_shell.h"
#include "gui/user_prompts.h"
#include "host/command_line.h"
#include "host/standard_streams.h"
#include "host/terminal_output.h"
#include "tables/program_exit.h"

namespace {

using tarnwell::gui::ProgramShell;

QString fromArgument(const std::string& argument) { return QString::fromLocal8Bit(argument); }

// The command file given is selected in the Command box, the entries (each with its
// "/R") go into the file list.
void applyArguments(ProgramShell& shell, const tarnwell::CommandLineOptions& options) {
  shell.setCountReport(options.countReport);
  shell.setDryRun(options.dryRun);
  if (!options.commandFileGiven) return;
  shell.dialog().selectCommandFile(fromArgument(options.commandFile));
  for (const std::string& entry : options.entries) shell.dialog().addEntryBytes(entry);
}

// Runs the selected command file once, saves pictures of the dialog, the console window
// and the help, and ends: the pictures of the user's guide are made this way.
void takeScreenshots(ProgramShell& shell, const QString& directory) {
  shell.dialog().run();
  shell.dialog().grab().save(directory + QLatin1String("/main_dialog.png"));
  shell.console().grab().save(directory + QLatin1String("/console_window.png"));
  if (shell.exitCode() < 0) {
    shell.dialog().help();
    shell.dialog().helpWindow()->grab().save(directory + QLatin1String("/help_window.png"));
  }
  QCoreApplication::exit(shell.exitCode() < 0 ? 0 : shell.exitCode());
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Ends the program when no window can be opened: with the program's own message on
// standard error and the exit code of a host error, where Qt would abort.
[[noreturn]] void endWithoutDisplay(const std::string& detail) {
  tarnwell::writeAll(STDERR_FILENO, "tarnwell-gui: cannot open display" + detail + "\n");
  std::_Exit(tarnwell::toInt(tarnwell::ExitCode::HostError));
}

// Without QT_QPA_PLATFORM Qt opens its windows on the X display or the Wayland
// compositor that the environment names; when it names neither, there is nowhere to
// show the dialog.
void requireWindowSystem() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!environmentValue(name).empty()) return;
  }
  endWithoutDisplay(": neither DISPLAY nor WAYLAND_DISPLAY is set (QT_QPA_PLATFORM=offscreen runs without one)");
}

// Qt's own messages while the application object is made. A window system that does not
// answer (a display that is gone, a platform that cannot start) is Qt's fatal error,
// which would abort the program.
QtMessageHandler qtMessageHandler = nullptr;

void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (qtMessageHandler != nullptr) qtMessageHandler(type, context, message);
    return;
  }
  std::string named = environmentValue("DISPLAY");
  if (named.empty()) named = environmentValue("WAYLAND_DISPLAY");
  const std::string platform = environmentValue("QT_QPA_PLATFORM");
  endWithoutDisplay((named.empty() ? std::string() : " " + named) +
                    (platform.empty() ? std::string() : " (QT_QPA_PLATFORM=" + platform + ")"));
}

}  // namespace

int main(int argc, char* argv[]) {
  using tarnwell::ProgramKind;
  tarnwell::keepStandardStreamsOpen();
  // Read before the application exists: --help, --version and a usage error need no
  // display, and the options are those of the tarnwell program.
  const tarnwell::CommandLineOptions options = tarnwell::parseCommandLine(argc, argv, ProgramKind::Desktop);
  if (options.action != tarnwell::CommandAction::Run) {
    return tarnwell::answerWithoutRun(options, ProgramKind::Desktop);
  }

  requireWindowSystem();
  qtMessageHandler = qInstallMessageHandler(endOnFatalMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(qtMessageHandler);
  QApplication::setApplicationName(QStringLiteral("TWL/Win"));
  QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);

  tarnwell::gui::DialogPrompts prompts;
  ProgramShell shell(prompts, ProgramShell::defaultCommandDirectories());
  applyArguments(shell, options);
  QObject::connect(&shell, &ProgramShell::finished, &application, &QCoreApplication::exit);
  shell.start();
  if (!options.screenshotDirectory.empty()) {
    QTimer::singleShot(0, &shell, [&shell, directory = fromArgument(options.screenshotDirectory)] {
      takeScreenshots(shell, directory);
    });
  }
  return QApplication::exec();
}
