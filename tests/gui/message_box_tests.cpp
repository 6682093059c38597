// The message boxes as the user sees them: each is wide enough for the window frame to
// show its whole caption, however short its text.

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/user_prompts.h"

class MessageBoxTests : public QObject {
  Q_OBJECT

 private slots:
  void boxIsWideEnoughForItsCaption_data();
  void boxIsWideEnoughForItsCaption();
};

void MessageBoxTests::boxIsWideEnoughForItsCaption_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("User Abort") << QStringLiteral("Tarnwell Error") << QStringLiteral("User Abort");
  QTest::newRow("Already Executing") << QStringLiteral("Tarnwell") << QStringLiteral("Already Executing!");
  QTest::newRow("one letter") << QStringLiteral("Tarnwell Error") << QStringLiteral("x");
}

void MessageBoxTests::boxIsWideEnoughForItsCaption() {
  QFETCH(QString, caption);
  QFETCH(QString, text);
  int shownWidth = -1;
  QString shownCaption;
  // The box is modal: it is measured and closed from the event loop it runs.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shownWidth = box->width();
    shownCaption = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  tarnwell::gui::DialogPrompts().warn(nullptr, caption, text);
  QCOMPARE(shownCaption, caption);
  // The caption in the bold face of title bars, beside the window's icon and its three
  // buttons, each about as wide as the font is high.
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int needed = metrics.horizontalAdvance(caption) + 4 * metrics.height();
  QVERIFY2(shownWidth >= needed, qPrintable(QStringLiteral("%1 wide, %2 needed").arg(shownWidth).arg(needed)));
}

QTEST_MAIN(MessageBoxTests)
#include "message_box_tests.moc"
