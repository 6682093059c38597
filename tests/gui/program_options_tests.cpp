// The desktop program's own command line, started as a separate process. Without any
// display, --help, --version and usage errors are answered before a window exists, and
// a run that has no display to open its dialog on ends with the program's own message;
// on the offscreen platform, --dry-run reaches the run.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// Starts the built desktop program with QProcess and judges it from outside, by exit code, output
// streams and what is left on disk. Each test is a pair: Qt Test calls the slot ending in _data
// first to fill a table, then runs the slot of the same name once per row, which fetches the
// columns by name and type. The rows share no state, since each run builds its own environment and
// process, and the deletion test also its own temporary directory.
class ProgramOptionsTests : public QObject {
  Q_OBJECT

 private slots:
  void answeredWithoutADisplay_data();
  void answeredWithoutADisplay();
  void dryRunDeletesNothing_data();
  void dryRunDeletesNothing();
};

void ProgramOptionsTests::answeredWithoutADisplay_data() {
  const QString usage = QStringLiteral("Usage: tarnwell-gui [OPTIONS] [COMMANDFILE [ENTRY ...]]\n");
  const QString version = QStringLiteral("tarnwell-gui " TARNWELL_VERSION "\n");
  const QString hint = QStringLiteral("Try 'tarnwell-gui --help' for more information.\n");
  const QString noDisplay = QStringLiteral(
      "tarnwell-gui: cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set "
      "(QT_QPA_PLATFORM=offscreen runs without one)\n");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("environment");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("outputStart");
  QTest::addColumn<QString>("error");
  QTest::newRow("--help") << QStringList{"--help"} << QStringList() << 0 << usage << QString();
  QTest::newRow("-h") << QStringList{"-h"} << QStringList() << 0 << usage << QString();
  QTest::newRow("--version") << QStringList{"--version"} << QStringList() << 0 << version << QString();
  QTest::newRow("-V") << QStringList{"-V"} << QStringList() << 0 << version << QString();
  QTest::newRow("unknown option") << QStringList{"-x"} << QStringList() << 2 << QString()
                                  << "tarnwell-gui: unknown option -x\n" + hint;
  QTest::newRow("--gui is the command line's") << QStringList{"--gui"} << QStringList() << 2 << QString()
                                               << "tarnwell-gui: unknown option --gui\n" + hint;
  // Here dir is taken as the command file and src as an entry, so -r arrives too late to be an
  // option and is refused by name.
  QTest::newRow("option after the command file")
      << QStringList{"dir", "src", "-r"} << QStringList() << 2 << QString()
      << "tarnwell-gui: -r: an option after the command file (options go before it; an entry that "
         "begins with - goes after --)\n" + hint;
  QTest::newRow("no display") << QStringList() << QStringList() << 1 << QString() << noDisplay;
  QTest::newRow("--dry-run, no display") << QStringList{"--dry-run", "dir"} << QStringList() << 1 << QString()
                                         << noDisplay;
  QTest::newRow("a display that does not answer")
      << QStringList() << QStringList{"DISPLAY=:4095"} << 1 << QString()
      << QStringLiteral("tarnwell-gui: cannot open display :4095\n");
  QTest::newRow("a platform that does not start")
      << QStringList() << QStringList{"QT_QPA_PLATFORM=nosuch"} << 1 << QString()
      << QStringLiteral("tarnwell-gui: cannot open display (QT_QPA_PLATFORM=nosuch)\n");
}

namespace {

// Standard error without the lines of Qt's own logging ("qt.qpa.xcb: ..."), which say
// what the window system answered.
QString withoutQtLogging(const QString& error) {
  // The text "qt.qpa.xcb: x\ntarnwell-gui: y\n" splits into three parts, the last one empty.
  // Dropping the first and joining the rest gives "tarnwell-gui: y\n", with the final newline the
  // expected messages end in.
  QStringList lines = error.split(QLatin1Char('\n'));
  lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("qt.")); });
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

void ProgramOptionsTests::answeredWithoutADisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, environment);
  QFETCH(int, exitCode);
  QFETCH(QString, outputStart);
  QFETCH(QString, error);
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  // The desktop or build machine running the tests may set these. They are removed before the
  // row's own settings go in, because the other order would remove those too.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) variables.remove(name);
  // Splits at the first equals sign only: "DISPLAY=:4095" gives the name DISPLAY and the value
  // ":4095".
  for (const QString& setting : environment) variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
  QProcess program;
  program.setProcessEnvironment(variables);
  program.start(QStringLiteral(TARNWELL_GUI_BINARY), arguments);
  // False after 30 seconds or when the program could not be started, so a hanging program fails
  // the row instead of blocking the suite.
  QVERIFY(program.waitForFinished(30000));
  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), exitCode);
  const QString output = QString::fromUtf8(program.readAllStandardOutput());
  // Only the beginning is compared, so the usage rows do not depend on the text below the first
  // line.
  QVERIFY2(output.startsWith(outputStart), qPrintable(output));
  QCOMPARE(withoutQtLogging(QString::fromUtf8(program.readAllStandardError())), error);
}

void ProgramOptionsTests::dryRunDeletesNothing_data() {
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<bool>("fileKept");
  QTest::newRow("--dry-run") << QStringList{"--dry-run"} << true;
  // The counterpart without the option shows that this command file really deletes; otherwise the
  // row above would also pass if the hook never ran.
  QTest::newRow("a run") << QStringList() << false;
}

// The program run once from its command line on the offscreen platform (--screenshot
// runs the selected command file and ends), with a command file that deletes.
void ProgramOptionsTests::dryRunDeletesNothing() {
  QFETCH(QStringList, options);
  QFETCH(bool, fileKept);
  QTemporaryDir directory;
  QFile commandFile(directory.filePath(QStringLiteral("erase.twl")));
  QVERIFY(commandFile.open(QIODevice::WriteOnly));
  commandFile.write("PROCEDURE processFile\n  IF (ERASECURRENT)\n  ENDIF\nENDPROC\n");
  // Closing flushes the buffered text, so the other process reads the whole command file.
  commandFile.close();
  QFile victim(directory.filePath(QStringLiteral("victim.txt")));
  QVERIFY(victim.open(QIODevice::WriteOnly));
  victim.close();
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(variables);
  // The relative names erase.twl and victim.txt are looked up from here.
  program.setWorkingDirectory(directory.path());
  // The options come first, since one after the command file is a usage error.
  program.start(QStringLiteral(TARNWELL_GUI_BINARY),
                options + QStringList{"--screenshot", directory.path(), "erase.twl", "victim.txt"});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitCode(), 0);
  QCOMPARE(QFile::exists(victim.fileName()), fileKept);
}

QTEST_MAIN(ProgramOptionsTests)
#include "program_options_tests.moc"
