#pragma once

// The console window of the desktop program: the script's WRITE and WRITELN appear in
// it, and READ and READLN take a line typed into it. It is the one place that lets the
// event loop run while a script is running, so that the dialog's commands (Cancel above
// all) reach a running pass.

#include <QStringDecoder>
#include <QWidget>

#include <string>

#include "engine/console.h"

class QEventLoop;
class QPlainTextEdit;

namespace tarnwell::gui {

class ConsoleWindow : public QWidget, public Console {
  Q_OBJECT

 public:
  explicit ConsoleWindow(QWidget* parent = nullptr);
  ~ConsoleWindow() override;

  void write(std::string_view text) override;
  void flush() override;
  int peekCharacter() override;
  int readCharacter() override;

  // Marks the window as belonging to a program that has ended; it takes no more input
  // and stays on screen until the user closes it.
  void setInactive();
  bool isInactive() const { return inactive_; }
  // Whether a script has written to or read from the window since the program started.
  bool hasOpened() const { return opened_; }
  // Whether a READ or READLN is waiting for a line.
  bool isWaitingForInput() const { return waitingLoop_ != nullptr; }
  // Everything the window shows, output and echoed input.
  QString contents() const;

 public slots:
  // A new run begins: its reads wait for typed lines again, also after the window was
  // closed while a read of an earlier run waited.
  void resumeInput() { inputEnded_ = false; }
  // The run was cancelled: a read that waits, and every later read of the run, reads
  // the end of input at once.
  void endInput();

 signals:
  // Emitted after output has been shown, before waiting commands run.
  void outputWritten(const QString& text);
  // Emitted when a READ or READLN starts to wait for a line.
  void inputAwaited();
  // Emitted when the user has closed the window.
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void open();
  void showText(const QString& text);
  bool waitForInput();
  bool takeKey(const class QKeyEvent& key);
  void deliverLine();

  QPlainTextEdit* view_;             // the text the window shows
  QStringDecoder decoder_;           // script output is UTF-8, possibly split between writes
  std::string input_;                // lines typed and not yet read, as UTF-8
  std::size_t inputPosition_ = 0;    // next character of input_ to read
  QString typedLine_;                // the line being typed, not yet delivered
  QEventLoop* waitingLoop_ = nullptr;  // the loop a waiting read runs, while one waits
  bool inputEnded_ = false;          // input of this run has ended: window closed during a read, or Cancel
  bool opened_ = false;              // a script has used the window
  bool inactive_ = false;            // the program has ended
};

}  // namespace tarnwell::gui
