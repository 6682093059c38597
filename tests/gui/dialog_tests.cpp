// The main dialog without a run: the command box, the file list and its commands,
// Browse, Help and the placement of the controls.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "gui/help_window.h"
#include "gui/program_shell.h"
#include "gui_test_support.h"

using namespace tarnwell::gui;
using namespace tarnwell::gui::testing;

namespace {

QStringList commandBoxItems(const QComboBox& box) {
  QStringList items;
  for (int index = 0; index < box.count(); ++index) items << box.itemText(index);
  return items;
}

QStringList fileListItems(const QListWidget& list) {
  QStringList items;
  for (int row = 0; row < list.count(); ++row) items << list.item(row)->text();
  return items;
}

template <typename Control>
Control& control(MainDialog& dialog, const char* name) {
  auto* found = dialog.findChild<Control*>(QLatin1String(name));
  if (found == nullptr) qFatal("no control %s", name);
  return *found;
}

// The text of a bundled help page.
QString helpPage(const QString& name) {
  QFile file(QStringLiteral(":/help/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

class DialogTests : public QObject {
  Q_OBJECT

 private slots:
  void commandBoxListsCommandFiles_data();
  void commandBoxListsCommandFiles();
  void fileListKeepsEntriesSorted();
  void deleteRemovesTheSelectedEntryOnly();
  void doubleClickCopiesEntryIntoEntryField();
  void browsePutsChosenFileIntoEntryField();
  void helpShowsIndexThenFirstTopic();
  void helpLinksReachBundledPages();
  void controlsLieInsideTheirFrames();
};

// Each row: the files of the current directory and of a second directory, the command
// box expected and its selected entry.
void DialogTests::commandBoxListsCommandFiles_data() {
  QTest::addColumn<QStringList>("currentFiles");
  QTest::addColumn<QStringList>("otherFiles");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("selected");
  QTest::newRow("dir.twl preselected, both directories")
      << QStringList{"b.twl", "dir.twl", "notes.txt", "UPPER.TWL", "sub/inner.twl"}
      << QStringList{"a.twl", "Dir.Twl"}
      << QStringList{"b.twl", "dir.twl", "UPPER.TWL", "a.twl", "Dir.Twl"} << "dir.twl";
  QTest::newRow("DIR.TWL only in the second directory")
      << QStringList{"x.twl"} << QStringList{"DIR.TWL"} << QStringList{"x.twl", "DIR.TWL"} << "DIR.TWL";
  QTest::newRow("no dir.twl selects nothing")
      << QStringList{"dirt.txt", "y.twl"} << QStringList{} << QStringList{"y.twl"} << "";
  QTest::newRow("no command files") << QStringList{} << QStringList{} << QStringList{} << "";
}

void DialogTests::commandBoxListsCommandFiles() {
  QFETCH(QStringList, currentFiles);
  QFETCH(QStringList, otherFiles);
  QFETCH(QStringList, expected);
  QFETCH(QString, selected);
  FixtureDirectory fixture;
  for (const QString& name : currentFiles) fixture.write(name);
  for (const QString& name : otherFiles) fixture.write("other/" + name);
  RecordingPrompts prompts;
  // The current directory named twice, as when the program is started from its own
  // directory, is listed once.
  ProgramShell shell(prompts, {fixture.path(), fixture.filePath("other"), fixture.path(), fixture.filePath("none")});
  auto& box = control<QComboBox>(shell.dialog(), "commandBox101");
  QCOMPARE(commandBoxItems(box), expected);
  QCOMPARE(box.currentIndex() < 0 ? QString() : box.currentText(), selected);
}

void DialogTests::fileListKeepsEntriesSorted() {
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  MainDialog& dialog = shell.dialog();
  auto& entry = control<QLineEdit>(dialog, "entryField102");
  for (const char* text : {"src /R", "Beta", "alpha", "", "beta", "src /R"}) {
    entry.setText(text);
    QTest::mouseClick(&control<QPushButton>(dialog, "addButton106"), Qt::LeftButton);
  }
  QCOMPARE(fileListItems(control<QListWidget>(dialog, "fileList104")),
           (QStringList{"", "alpha", "Beta", "beta", "src /R", "src /R"}));
  QCOMPARE(entry.text(), QString("src /R"));
}

void DialogTests::deleteRemovesTheSelectedEntryOnly() {
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  MainDialog& dialog = shell.dialog();
  for (const char* text : {"a", "b", "c"}) dialog.addEntry(text);
  auto& list = control<QListWidget>(dialog, "fileList104");
  auto& deleteButton = control<QPushButton>(dialog, "deleteButton107");
  QTest::mouseClick(&deleteButton, Qt::LeftButton);
  QCOMPARE(fileListItems(list), (QStringList{"a", "b", "c"}));
  list.setCurrentRow(1);
  QTest::mouseClick(&deleteButton, Qt::LeftButton);
  QCOMPARE(fileListItems(list), (QStringList{"a", "c"}));
  // The entry that moved into the place is not selected: a second Delete removes nothing.
  QVERIFY(list.selectedItems().isEmpty());
  QTest::mouseClick(&deleteButton, Qt::LeftButton);
  QCOMPARE(fileListItems(list), (QStringList{"a", "c"}));
}

// The copy lets the user add a changed entry beside the old one, or the same one again.
void DialogTests::doubleClickCopiesEntryIntoEntryField() {
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  MainDialog& dialog = shell.dialog();
  dialog.show();
  for (const char* text : {"*.txt /R", "docs"}) dialog.addEntry(text);
  auto& list = control<QListWidget>(dialog, "fileList104");
  const QRect second = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
  QCOMPARE(control<QLineEdit>(dialog, "entryField102").text(), QString("docs"));
  QTest::mouseClick(&control<QPushButton>(dialog, "addButton106"), Qt::LeftButton);
  QCOMPARE(fileListItems(list), (QStringList{"*.txt /R", "docs", "docs"}));
}

// Browsing moves the current directory to the chosen file's, so that relative entries
// and command-file names of the next run are taken from there.
void DialogTests::browsePutsChosenFileIntoEntryField() {
  FixtureDirectory fixture;
  fixture.write("deep/er/chosen.txt");
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  auto& entry = control<QLineEdit>(shell.dialog(), "entryField102");
  auto& browse = control<QPushButton>(shell.dialog(), "browseButton103");
  QTest::mouseClick(&browse, Qt::LeftButton);
  QCOMPARE(entry.text(), QString());
  QCOMPARE(QDir::currentPath(), fixture.path());
  prompts.chosenFile = fixture.filePath("deep/er/chosen.txt");
  QTest::mouseClick(&browse, Qt::LeftButton);
  QCOMPARE(entry.text(), prompts.chosenFile);
  QCOMPARE(QDir::currentPath(), fixture.filePath("deep/er"));
  QVERIFY(prompts.boxes.empty());
}

void DialogTests::helpShowsIndexThenFirstTopic() {
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  QTest::mouseClick(&control<QToolButton>(shell.dialog(), "helpButton998"), Qt::LeftButton);
  HelpWindow* help = shell.dialog().helpWindow();
  QVERIFY(help != nullptr && help->isVisible());
  QCOMPARE(help->source().fileName(), QString("guide.html"));
  auto* browser = help->findChild<QTextBrowser*>("helpBrowser");
  QVERIFY(browser->toPlainText().contains("Tarnwell"));
  browser->backward();
  QCOMPARE(help->source(), HelpWindow::contentsUrl());
}

// Every link between the help pages names a bundled page, and an anchor it has.
void DialogTests::helpLinksReachBundledPages() {
  HelpWindow help;  // registers the bundled pages
  const QStringList pages = QDir(":/help").entryList({"*.html"});
  QVERIFY(pages.contains("index.html") && pages.size() >= 5);
  const QRegularExpression link(R"(href="([^"#:]*)(?:#([^"]*))?")");
  for (const QString& page : pages) {
    for (const QRegularExpressionMatch& match : link.globalMatch(helpPage(page))) {
      const QString target = match.captured(1).isEmpty() ? page : match.captured(1);
      const QString anchor = match.captured(2);
      if (target.endsWith(".css")) continue;
      QVERIFY2(pages.contains(target), qPrintable(page + " links to " + target));
      if (!anchor.isEmpty())
        QVERIFY2(helpPage(target).contains("id=\"" + anchor + "\""), qPrintable(page + " links to #" + anchor));
    }
  }
}

// At the default font every control is inside the dialog, and the controls in a frame
// inside that frame, clear of its title.
void DialogTests::controlsLieInsideTheirFrames() {
  RecordingPrompts prompts;
  ProgramShell shell(prompts, {});
  MainDialog& dialog = shell.dialog();
  dialog.show();
  for (QWidget* child : dialog.findChildren<QWidget*>()) {
    if (!child->objectName().contains(QRegularExpression("(Frame|\\d+)$"))) continue;
    QWidget* parent = child->parentWidget();
    QRect inside = parent->rect();
    if (auto* frame = qobject_cast<QGroupBox*>(parent)) inside = frame->contentsRect();
    QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
  }
  QCOMPARE(dialog.windowTitle(), QString("Tarnwell"));
  QCOMPARE(control<QGroupBox>(dialog, "commandFrame").title(), QString("&Command"));
  QCOMPARE(control<QGroupBox>(dialog, "filesFrame").title(), QString("&Files"));
}

QTEST_MAIN(DialogTests)
#include "dialog_tests.moc"
