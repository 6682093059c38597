// tarnwell-gui: the desktop program. The main dialog picks a command file and keeps the
// file list; OK runs the command file over the files, with the script's output in a
// console window of its own.

#include <QApplication>
#include <QTimer>

#include "gui/help_window.h"
#include "gui/program_shell.h"
#include "gui/user_prompts.h"
#include "host/command_line.h"

namespace {

using tarnwell::gui::ProgramShell;

QString fromArgument(const std::string& argument) { return QString::fromLocal8Bit(argument); }

// The command file given is selected in the Command box, the entries (each with its
// "/R") go into the file list.
void applyArguments(ProgramShell& shell, const tarnwell::CommandLineOptions& options) {
  shell.setCountReport(options.countReport);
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

}  // namespace

int main(int argc, char* argv[]) {
  using tarnwell::ProgramKind;
  // Read before the application exists: --help, --version and a usage error need no
  // display, and the options are those of the tarnwell program.
  const tarnwell::CommandLineOptions options = tarnwell::parseCommandLine(argc, argv, ProgramKind::Desktop);
  if (options.action != tarnwell::CommandAction::Run) {
    return tarnwell::answerWithoutRun(options, ProgramKind::Desktop);
  }

  QApplication application(argc, argv);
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
