#include "gui/user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace tarnwell::gui {

namespace {

// A message box wraps at blanks only; a long path has none, so a break chance is offered
// after every "/" to keep the whole message on screen.
QString breakablePaths(const QString& text) {
  QString result = text;
  return result.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

// Room the window frame takes beside the caption, in heights of the caption's font: the
// window's icon and its buttons (close, maximise, minimise) and the gaps between them.
constexpr int frameRoomInFontHeights = 6;

// A message box is as wide as its text and its buttons, and the window manager cuts a
// caption that does not fit the frame ("Tarnwell Error" above "User Abort" showed as
// "T...r"). A strut across the box's grid keeps it as wide as its caption needs.
void fitCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int width = metrics.horizontalAdvance(box.windowTitle()) + frameRoomInFontHeights * metrics.height();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

void DialogPrompts::warn(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, breakablePaths(text), QMessageBox::Ok, owner);
  fitCaption(box);
  box.exec();
}

QString DialogPrompts::chooseFile(QWidget* owner) {
  return QFileDialog::getOpenFileName(owner, QObject::tr("File Open"), QDir::currentPath(),
                                      QObject::tr("All Files (*)"));
}

}  // namespace tarnwell::gui
