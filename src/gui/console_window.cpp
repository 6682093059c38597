#include "gui/console_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarnwell::gui {

namespace {

// Output beyond this many lines scrolls out of the window, so that a script writing
// without end does not fill the memory.
constexpr int scrollbackLines = 20000;
// The window opens the size of a classic text screen.
constexpr int screenColumns = 80;
constexpr int screenRows = 25;

}  // namespace

ConsoleWindow::ConsoleWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new QPlainTextEdit(this)), decoder_(QStringDecoder::Utf8) {
  setWindowTitle(tr("Tarnwell Console"));
  view_->setObjectName(QStringLiteral("consoleText"));
  view_->setReadOnly(true);
  view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setMaximumBlockCount(scrollbackLines);
  view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  const QFontMetrics metrics(view_->font());
  resize(metrics.horizontalAdvance(QLatin1Char('M')) * screenColumns + 40,
         metrics.lineSpacing() * screenRows + 20);
}

ConsoleWindow::~ConsoleWindow() {
  if (waitingLoop_ != nullptr) waitingLoop_->quit();
}

void ConsoleWindow::write(std::string_view text) {
  open();
  const QString shown = decoder_.decode(QByteArrayView(text.data(), qsizetype(text.size())));
  showText(shown);
  emit outputWritten(shown);
  QCoreApplication::processEvents();
}

void ConsoleWindow::flush() { QCoreApplication::processEvents(); }

int ConsoleWindow::peekCharacter() {
  if (!waitForInput()) return endOfInput;
  return static_cast<unsigned char>(input_[inputPosition_]);
}

int ConsoleWindow::readCharacter() {
  if (!waitForInput()) return endOfInput;
  return static_cast<unsigned char>(input_[inputPosition_++]);
}

void ConsoleWindow::setInactive() {
  inactive_ = true;
  setWindowTitle(tr("Tarnwell Console (inactive)"));
}

QString ConsoleWindow::contents() const { return view_->toPlainText(); }

void ConsoleWindow::open() {
  opened_ = true;
  if (!isVisible()) show();
}

// Carriage returns come from command files written on other systems; the line feed
// after them ends the line.
void ConsoleWindow::showText(const QString& text) {
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(shown);
  view_->moveCursor(QTextCursor::End);
  view_->ensureCursorVisible();
}

// Waits in a nested event loop until a typed line is there; false at the end of input.
bool ConsoleWindow::waitForInput() {
  if (inputPosition_ >= input_.size()) {
    input_.clear();
    inputPosition_ = 0;
  }
  while (input_.empty() && !inputEnded_) {
    open();
    raise();
    activateWindow();
    view_->setFocus();
    QEventLoop loop;
    waitingLoop_ = &loop;
    emit inputAwaited();
    // A line may already have come while the signal was handled.
    if (input_.empty() && !inputEnded_) loop.exec();
    waitingLoop_ = nullptr;
  }
  return inputPosition_ < input_.size();
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress && waitingLoop_ != nullptr)
    return takeKey(static_cast<const QKeyEvent&>(*event));
  return QWidget::eventFilter(watched, event);
}

// Line editing while a read waits: echo, Backspace, and Enter to hand the line over.
bool ConsoleWindow::takeKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      deliverLine();
      return true;
    case Qt::Key_Backspace:
      if (!typedLine_.isEmpty()) {
        typedLine_.chop(typedLine_.back().isLowSurrogate() && typedLine_.size() > 1 ? 2 : 1);
        QTextCursor end(view_->document());
        end.movePosition(QTextCursor::End);
        end.deletePreviousChar();
      }
      return true;
    default:
      break;
  }
  const QString text = key.text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  typedLine_ += text;
  showText(text);
  return true;
}

void ConsoleWindow::deliverLine() {
  showText(QStringLiteral("\n"));
  input_ += typedLine_.toStdString();
  input_ += '\n';
  typedLine_.clear();
  if (waitingLoop_ != nullptr) waitingLoop_->quit();
}

void ConsoleWindow::endInput() {
  inputEnded_ = true;
  if (waitingLoop_ != nullptr) waitingLoop_->quit();
}

// Closing the window while a read waits ends the console's input; a running script
// that writes again opens the window anew.
void ConsoleWindow::closeEvent(QCloseEvent* event) {
  if (waitingLoop_ != nullptr) endInput();
  event->accept();
  emit closed();
}

}  // namespace tarnwell::gui
