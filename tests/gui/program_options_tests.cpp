// The desktop program's own command line, started as a separate process without any
// display: --help, --version and usage errors are answered before a window exists.

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// Starts the desktop binary as a child process once per row of a table and compares its exit code,
// the start of its standard output and its whole standard error. Qt Test runs the _data slot
// first, then the test slot once for each row. QFETCH finds a column by its name and type, so both
// slots must agree on them.
class ProgramOptionsTests : public QObject {
  Q_OBJECT

 private slots:
  void answeredWithoutADisplay_data();
  void answeredWithoutADisplay();
};

void ProgramOptionsTests::answeredWithoutADisplay_data() {
  const QString usage = QStringLiteral("Usage: tarnwell-gui [OPTIONS] [COMMANDFILE [ENTRY ...]]\n");
  const QString version = QStringLiteral("tarnwell-gui " TARNWELL_VERSION "\n");
  const QString hint = QStringLiteral("Try 'tarnwell-gui --help' for more information.\n");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("outputStart");
  QTest::addColumn<QString>("error");
  // Only the first line of the help is given, because output is compared by its start; the empty
  // last column demands that nothing reaches standard error.
  QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
  QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
  QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
  QTest::newRow("-V") << QStringList{"-V"} << 0 << version << QString();
  QTest::newRow("unknown option") << QStringList{"-x"} << 2 << QString()
                                  << "tarnwell-gui: unknown option -x\n" + hint;
  QTest::newRow("--gui is the command line's") << QStringList{"--gui"} << 2 << QString()
                                               << "tarnwell-gui: unknown option --gui\n" + hint;
  QTest::newRow("option after the command file")
      << QStringList{"dir", "src", "-r"} << 2 << QString()
      << "tarnwell-gui: -r: an option after the command file (options go before it; an entry that "
         "begins with - goes after --)\n" + hint;
}

void ProgramOptionsTests::answeredWithoutADisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(QString, outputStart);
  QFETCH(QString, error);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the child's copy loses these. An inherited QT_QPA_PLATFORM such as offscreen would let a
  // window open without a display and hide a late answer.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARNWELL_GUI_BINARY), arguments);
  // This also fails when the binary cannot be started. The exit status is checked before the exit
  // code, which means nothing after a crash.
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), exitCode);
  const QString output = QString::fromUtf8(program.readAllStandardOutput());
  QVERIFY2(output.startsWith(outputStart), qPrintable(output));
  QCOMPARE(QString::fromUtf8(program.readAllStandardError()), error);
}

QTEST_MAIN(ProgramOptionsTests)
#include "program_options_tests.moc"
