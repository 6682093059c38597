#include "gui/user_prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace tarnwell::gui {

namespace {

// A message box wraps at blanks only; a long path has none, so a break chance is offered
// after every "/" to keep the whole message on screen.
QString breakablePaths(const QString& text) {
  QString result = text;
  return result.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

}  // namespace

void DialogPrompts::warn(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, breakablePaths(text), QMessageBox::Ok, owner);
  box.exec();
}

QString DialogPrompts::chooseFile(QWidget* owner) {
  return QFileDialog::getOpenFileName(owner, QObject::tr("File Open"), QDir::currentPath(),
                                      QObject::tr("All Files (*)"));
}

}  // namespace tarnwell::gui
