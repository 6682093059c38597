// tarnwell-gui: the desktop program. The main dialog picks a command file and keeps the
// file list; OK runs the command file over the files, with the script's output in a
// console window of its own.

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "gui/help_window.h"
#include "gui/program_shell.h"
#include "gui/user_prompts.h"
#include "host/host_run.h"

namespace {

using tarnwell::gui::ProgramShell;

// The entries of the command line as the file list holds them: a "/R" standing alone
// belongs to the entry before it.
QStringList fileListEntries(const QStringList& arguments) {
  QStringList entries;
  for (const QString& argument : arguments) {
    if (tarnwell::isRecursionWord(argument.toStdString()) && !entries.isEmpty())
      entries.last() += QLatin1Char(' ') + argument;
    else
      entries << argument;
  }
  return entries;
}

void applyArguments(ProgramShell& shell, const QStringList& arguments) {
  if (arguments.isEmpty()) return;
  shell.dialog().selectCommandFile(arguments.first());
  for (const QString& entry : fileListEntries(arguments.mid(1))) shell.dialog().addEntry(entry);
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
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TWL/Win"));
  QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription(QObject::tr("Runs a Tarnwell command file over a list of files."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QObject::tr("Run the selected command file, save pictures of the "
                                                  "windows into <directory> and end."),
                                      QObject::tr("directory"));
  parser.addOption(screenshot);
  parser.addPositionalArgument(QStringLiteral("commandfile"), QObject::tr("The command file to select."),
                               QStringLiteral("[commandfile"));
  parser.addPositionalArgument(QStringLiteral("entry"), QObject::tr("Entries of the file list."),
                               QStringLiteral("[entry ...]]"));
  parser.process(application);

  tarnwell::gui::DialogPrompts prompts;
  ProgramShell shell(prompts, ProgramShell::defaultCommandDirectories());
  applyArguments(shell, parser.positionalArguments());
  QObject::connect(&shell, &ProgramShell::finished, &application, &QCoreApplication::exit);
  shell.start();
  if (parser.isSet(screenshot))
    QTimer::singleShot(0, &shell, [&shell, directory = parser.value(screenshot)] { takeScreenshots(shell, directory); });
  return QApplication::exec();
}
