// Runs of command files through the real dialog, host and engine: the console window,
// the progress meter, the host error box, the commands that reach a running script,
// console input, and the end of the program.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <fstream>

#include "gui/program_shell.h"
#include "gui_test_support.h"

using namespace tarnwell::gui;
using namespace tarnwell::gui::testing;

namespace {

// Writes the name of every file three times, so that a command given during the first
// file arrives while the hook still runs.
constexpr char loopingCommandFile[] = R"(PROCEDURE processFile
  VAR i : INTEGER ENDVAR
  FOR i := 1 TO 3
    WRITELN(CURRENTNAME, ' ', i : 0)
  ENDFOR
ENDPROC

PROCEDURE afterFilePass
  WRITELN('after the pass')
ENDPROC
)";

// A fixture with a command file and the files a, b and c in data/, and a program whose
// file list holds data/.
struct RunFixture {
  explicit RunFixture(const QByteArray& commandFile, const QStringList& dataFiles = {"a.txt", "b.txt", "c.txt"}) {
    directory.write("run.twl", commandFile);
    directory.makeDirectory("data");
    for (const QString& name : dataFiles) directory.write("data/" + name, "x\n");
    shell.dialog().selectCommandFile("run.twl");
    shell.dialog().addEntry("data");
    shell.start();
  }

  void press(const char* button) {
    QTest::mouseClick(shell.dialog().findChild<QToolButton*>(QLatin1String(button)), Qt::LeftButton);
  }
  QString console() { return shell.console().contents(); }

  FixtureDirectory directory;
  RecordingPrompts prompts;
  ProgramShell shell{prompts, {}};
};

QString lines(std::initializer_list<const char*> texts) {
  QString result;
  for (const char* text : texts) result += QLatin1String(text) + QLatin1Char('\n');
  return result;
}

}  // namespace

class RunTests : public QObject {
  Q_OBJECT

 private slots:
  void runShowsCountOutputAndProgress();
  void missingCommandFileIsReportedOnce();
  void commandFileWithoutProcessFile();
  void entryThatNamesNothingIsToldInTheConsole();
  void entryFromTheCommandLineKeepsItsBytes();
  void commandsDuringRunKeepTheirBusyAnswers();
  void cancelDuringRunStopsAfterTheRunningHook_data();
  void cancelDuringRunStopsAfterTheRunningHook();
  void cancelEndsAWaitingRead();
  void readlnTakesLineTypedIntoConsole();
  void closingConsoleEndsOnlyTheWaitingRead();
  void programEndLeavesConsoleInactive_data();
  void programEndLeavesConsoleInactive();
  void cancelWhileIdleEndsProgram();
};

void RunTests::runShowsCountOutputAndProgress() {
  RunFixture run(loopingCommandFile, {"a.txt", "b.txt"});
  QVERIFY(!run.shell.console().hasOpened());
  QList<int> progress;
  auto* meter = run.shell.dialog().findChild<QProgressBar*>("progressMeter105");
  connect(meter, &QProgressBar::valueChanged, this, [&progress](int value) { progress << value; });
  run.press("okButton1");
  const QString output = lines({"Collected 2 files to process.", "a 1", "a 2", "a 3", "b 1", "b 2", "b 3",
                                "after the pass"});
  QCOMPARE(run.console(), output);
  QCOMPARE(progress, (QList<int>{50, 100}));
  QVERIFY(run.shell.console().isVisible());
  QVERIFY(!run.shell.dialog().isBusy());
  QVERIFY(run.prompts.boxes.empty());
  QCOMPARE(run.shell.exitCode(), -1);
  // A second run goes on in the same console window.
  run.press("okButton1");
  QCOMPARE(run.console(), output + output);
}

// After the box the stop flag is set, and it stays set until a run begins: the second
// failure in a row shows nothing.
void RunTests::missingCommandFileIsReportedOnce() {
  RunFixture run(loopingCommandFile);
  run.shell.dialog().selectCommandFile("missing");
  run.press("okButton1");
  run.press("okButton1");
  QCOMPARE(run.prompts.boxes.size(), std::size_t{1});
  QCOMPARE(run.prompts.boxes[0].caption, QString("Tarnwell Error"));
  QVERIFY2(run.prompts.boxes[0].text.startsWith("Command File missing not found! (looked for missing.twl in " +
                                                 run.directory.path() + "/, "),
           qPrintable(run.prompts.boxes[0].text));
  QVERIFY(!run.shell.console().hasOpened());
  // A run that starts clears the stop flag; the next failure is shown again.
  run.shell.dialog().selectCommandFile("run.twl");
  run.press("okButton1");
  run.shell.dialog().selectCommandFile("missing");
  run.press("okButton1");
  QCOMPARE(run.prompts.boxes.size(), std::size_t{2});
}

void RunTests::commandFileWithoutProcessFile() {
  RunFixture run("PROCEDURE beforeFilePass\n  WRITELN('never')\nENDPROC\n");
  run.press("okButton1");
  QCOMPARE(run.prompts.boxes.size(), std::size_t{1});
  QCOMPARE(run.prompts.boxes[0].text,
           "Command File run.twl does not include a processFile procedure!");
  QVERIFY(!run.console().contains("Collected"));
  QVERIFY(!run.shell.dialog().isBusy());
}

// The warning goes where the run's output goes, and the run goes on.
void RunTests::entryThatNamesNothingIsToldInTheConsole() {
  RunFixture run(loopingCommandFile, {"a.txt"});
  run.shell.dialog().addEntry("nosuch /R");
  run.press("okButton1");
  QCOMPARE(run.console(), lines({"no such file or directory: nosuch", "Collected 1 files to process.", "a 1", "a 2",
                                 "a 3", "after the pass"}));
}

// A name that is no valid UTF-8 has no text that turns back into its bytes: an entry
// from the command line runs with the bytes it came with.
void RunTests::entryFromTheCommandLineKeepsItsBytes() {
  RunFixture run("PROCEDURE processFile\n  WRITELN(CURRENTSIZE : 0)\nENDPROC\n", {});
  run.directory.makeDirectory("odd");
  std::ofstream(run.directory.path().toStdString() + "/odd/caf\xe9") << "xyz";
  run.shell.dialog().addEntryBytes("odd/caf\xe9");
  run.press("okButton1");
  QCOMPARE(run.console(), lines({"Collected 1 files to process.", "3"}));
}

void RunTests::commandsDuringRunKeepTheirBusyAnswers() {
  RunFixture run(loopingCommandFile);
  run.prompts.chosenFile = run.directory.filePath("run.twl");
  whenConsoleShows(run.shell.console(), "a 1", [&run] {
    QVERIFY(run.shell.dialog().isBusy());
    run.press("okButton1");
    QTest::mouseClick(run.shell.dialog().findChild<QPushButton*>("browseButton103"), Qt::LeftButton);
  });
  run.press("okButton1");
  QCOMPARE(run.prompts.boxes.size(), std::size_t{2});
  QCOMPARE(run.prompts.boxes[0].caption, QString("Tarnwell"));
  QCOMPARE(run.prompts.boxes[0].text, QString("Already Executing!"));
  QCOMPARE(run.prompts.boxes[1].caption, QString("Tarnwell"));
  QCOMPARE(run.prompts.boxes[1].text, QString("Please wait to execution end!"));
  QCOMPARE(run.shell.dialog().findChild<QLineEdit*>("entryField102")->text(), QString());
  // The run itself was not disturbed, and only one ran.
  QCOMPARE(run.console().count("Collected"), 1);
  QVERIFY(run.console().endsWith(lines({"c 3", "after the pass"})));
}

// Cancel, pressed twice, and closing the main window are the same request to stop: the
// running hook ends, and no further hook runs (not the file read ahead, not
// afterFilePass); the dialog stays.
void RunTests::cancelDuringRunStopsAfterTheRunningHook_data() {
  QTest::addColumn<bool>("closeWindow");
  QTest::newRow("Cancel") << false;
  QTest::newRow("closing the main window") << true;
}

void RunTests::cancelDuringRunStopsAfterTheRunningHook() {
  QFETCH(bool, closeWindow);
  RunFixture run(loopingCommandFile);
  whenConsoleShows(run.shell.console(), "a 1", [&run, closeWindow] {
    for (int time = 0; time < 2; ++time) {
      if (closeWindow)
        run.shell.dialog().close();
      else
        run.press("cancelButton2");
    }
  });
  QSignalSpy ended(&run.shell.dialog(), &MainDialog::programEnded);
  run.press("okButton1");
  QCOMPARE(run.console(), lines({"Collected 3 files to process.", "a 1", "a 2", "a 3"}));
  QCOMPARE(run.prompts.boxes.size(), std::size_t{1});
  QCOMPARE(run.prompts.boxes[0].caption, QString("Tarnwell Error"));
  QCOMPARE(run.prompts.boxes[0].text, QString("User Abort"));
  QVERIFY(run.shell.dialog().isVisible());
  QVERIFY(!run.shell.dialog().isBusy());
  QCOMPARE(ended.count(), 0);
}

// Cancel while READLN waits ends the read as at the end of input: the hook goes on to
// its end at once, its later reads do not wait either, and no further hook runs.
void RunTests::cancelEndsAWaitingRead() {
  RunFixture run(R"(PROCEDURE processFile
  VAR s : STRING ENDVAR
  WRITELN('ask ', CURRENTNAME)
  READLN(s)
  WRITELN('got [', s, ']')
  READLN(s)
  WRITELN('then [', s, ']')
ENDPROC
)");
  ConsoleWindow& console = run.shell.console();
  bool stillWaiting = false;
  connect(&console, &ConsoleWindow::inputAwaited, this, [&run, &console, &stillWaiting] {
    run.press("cancelButton2");
    // Runs inside the read's wait, if the read still waits after Cancel.
    QTimer::singleShot(0, &console, [&console, &stillWaiting] {
      if (!console.isWaitingForInput()) return;
      stillWaiting = true;
      console.close();
    });
  });
  run.press("okButton1");
  QVERIFY(!stillWaiting);
  QCOMPARE(run.console(), lines({"Collected 3 files to process.", "ask a", "got []", "then []"}));
  QCOMPARE(run.prompts.boxes.size(), std::size_t{1});
  QCOMPARE(run.prompts.boxes[0].text, QString("User Abort"));
  QVERIFY(!run.shell.dialog().isBusy());
}

// Typed characters are echoed, Backspace takes the last one back, Enter hands the line
// to READLN.
void RunTests::readlnTakesLineTypedIntoConsole() {
  RunFixture run(R"(PROCEDURE beforeFilePass
  VAR s : STRING ENDVAR
  WRITE('Name? ')
  READLN(s)
  WRITELN('got [', s, ']')
ENDPROC

PROCEDURE processFile
ENDPROC
)", {});
  ConsoleWindow& console = run.shell.console();
  connect(&console, &ConsoleWindow::inputAwaited, this, [&console] {
    QWidget* view = console.findChild<QPlainTextEdit*>("consoleText");
    QTest::keyClicks(view, "abx");
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClicks(view, "c d");
    QTest::keyClick(view, Qt::Key_Return);
  });
  run.press("okButton1");
  QCOMPARE(run.console(), lines({"Collected 0 files to process.", "Name? abc d", "got [abc d]"}));
  QVERIFY(!console.isWaitingForInput());
}

// Closing the console window while READLN waits ends that read's input; the next run's
// READLN waits for a typed line again.
void RunTests::closingConsoleEndsOnlyTheWaitingRead() {
  RunFixture run(R"(PROCEDURE beforeFilePass
  VAR s : STRING ENDVAR
  READLN(s)
  WRITELN('got [', s, ']')
ENDPROC

PROCEDURE processFile
ENDPROC
)", {});
  ConsoleWindow& console = run.shell.console();
  int reads = 0;
  connect(&console, &ConsoleWindow::inputAwaited, this, [&console, &reads] {
    if (++reads == 1) {
      console.close();
      return;
    }
    QWidget* view = console.findChild<QPlainTextEdit*>("consoleText");
    QTest::keyClicks(view, "typed");
    QTest::keyClick(view, Qt::Key_Return);
  });
  run.press("okButton1");
  QVERIFY(run.console().endsWith("got []\n"));
  run.press("okButton1");
  QCOMPARE(reads, 2);
  QVERIFY2(run.console().endsWith("typed\ngot [typed]\n"), qPrintable(run.console()));
}

// HALT and script errors end the program: the dialog goes, the console window stays,
// inactive, and the process may end with the exit code once the user has closed it.
void RunTests::programEndLeavesConsoleInactive_data() {
  QTest::addColumn<QByteArray>("hook");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("lastLine");
  QTest::newRow("HALT") << QByteArray("  WRITELN('bye')\n  HALT\n  WRITELN('not reached')\n") << 0 << "bye";
  QTest::newRow("script error") << QByteArray("  WRITELN('bye')\n  nothing\n") << 100
                                << "Error recieved : Illegal Statement at line 3, offset 10";
  // Runs execute on the main thread: a recursion without end must meet the engine's
  // limit there, not the end of the stack.
  QTest::newRow("endless recursion") << QByteArray("  beforeFilePass\n") << 100
                                     << "Error recieved : Call stack overflow";
}

void RunTests::programEndLeavesConsoleInactive() {
  QFETCH(QByteArray, hook);
  QFETCH(int, exitCode);
  QFETCH(QString, lastLine);
  RunFixture run("PROCEDURE beforeFilePass\n" + hook + "ENDPROC\n\nPROCEDURE processFile\nENDPROC\n");
  QSignalSpy finished(&run.shell, &ProgramShell::finished);
  run.press("okButton1");
  QVERIFY2(run.console().endsWith(lastLine + "\n"), qPrintable(run.console()));
  QVERIFY(!run.shell.dialog().isVisible());
  QVERIFY(run.shell.console().isVisible());
  QVERIFY(run.shell.console().isInactive());
  QCOMPARE(run.shell.console().windowTitle(), QString("Tarnwell Console (inactive)"));
  QCOMPARE(finished.count(), 0);
  // The dialog's commands do nothing any more.
  run.press("okButton1");
  QCOMPARE(run.console().count("Collected"), 1);
  run.shell.console().close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
}

void RunTests::cancelWhileIdleEndsProgram() {
  {
    RunFixture run(loopingCommandFile);
    QSignalSpy finished(&run.shell, &ProgramShell::finished);
    run.press("cancelButton2");
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
  }
  RunFixture run(loopingCommandFile);
  QSignalSpy finished(&run.shell, &ProgramShell::finished);
  run.press("okButton1");
  run.press("cancelButton2");
  QVERIFY(!run.shell.dialog().isVisible());
  QVERIFY(run.shell.console().isInactive());
  QCOMPARE(finished.count(), 0);
  run.shell.console().close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
}

QTEST_MAIN(RunTests)
#include "run_tests.moc"
