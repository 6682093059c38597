#pragma once

// The help of the desktop program: the user's guide and the reference of the command
// language, bundled with the program, shown in a browser window of its own.

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace tarnwell::gui {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the index of the help.
  void showContents();
  // Shows the topic of a context number; 1 is the first topic, the user's guide.
  void showContext(int context);
  // The page the window shows.
  QUrl source() const;

  // The address of the bundled index page.
  static QUrl contentsUrl();

 private:
  void showPage(const QUrl& page);

  QTextBrowser* browser_;  // the page shown, with its history of pages visited
};

}  // namespace tarnwell::gui
