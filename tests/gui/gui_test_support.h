#pragma once

// What the desktop program's tests share: prompts that record instead of asking, a
// fixture directory that becomes the current directory, and a way to act in the middle
// of a run, when the console window shows a given text.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/console_window.h"
#include "gui/user_prompts.h"

namespace tarnwell::gui::testing {

// One message box the program would have shown.
struct ShownBox {
  QString caption;  // the box's caption
  QString text;     // its message
};

// Records every warning and answers the file-open dialog with a path set beforehand.
class RecordingPrompts : public UserPrompts {
 public:
  void warn(QWidget*, const QString& caption, const QString& text) override { boxes.push_back({caption, text}); }
  QString chooseFile(QWidget*) override { return chosenFile; }

  std::vector<ShownBox> boxes;  // the boxes shown, in order
  QString chosenFile;           // what the file-open dialog answers; empty for Cancel
};

// A temporary directory that is the current directory while the fixture lives.
class FixtureDirectory {
 public:
  FixtureDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(directory_.path()); }
  ~FixtureDirectory() { QDir::setCurrent(previous_); }
  FixtureDirectory(const FixtureDirectory&) = delete;
  FixtureDirectory& operator=(const FixtureDirectory&) = delete;

  QString path() const { return directory_.path(); }
  QString filePath(const QString& relative) const { return directory_.filePath(relative); }

  // Writes `text` into the file `relative`, making its directories as needed.
  void write(const QString& relative, const QByteArray& text = {}) const {
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }
  void makeDirectory(const QString& relative) const { QDir().mkpath(filePath(relative)); }

 private:
  QTemporaryDir directory_;
  QString previous_;
};

// Runs `action` once, from inside the console's write, when the console window first
// shows `marker`: that is when the dialog's commands reach a running script.
inline void whenConsoleShows(ConsoleWindow& console, const QString& marker, std::function<void()> action) {
  auto done = std::make_shared<bool>(false);
  QObject::connect(&console, &ConsoleWindow::outputWritten, &console,
                   [&console, marker, done, action = std::move(action)] {
                     if (*done || !console.contents().contains(marker)) return;
                     *done = true;
                     action();
                   });
}

}  // namespace tarnwell::gui::testing
