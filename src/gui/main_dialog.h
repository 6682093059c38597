#pragma once

// The main dialog: the command box, the file list with Browse, Add and Delete, the
// progress meter, and OK, Cancel and Help. A run executes inside the OK command; the
// other commands reach it only while the script uses the console window, and the busy
// flag keeps them from starting a second run or closing the dialog under it.

#include <QDialog>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "host/run.h"

namespace Ui {
class MainDialog;
}

namespace tarnwell::gui {

class HelpWindow;
class UserPrompts;

class MainDialog : public QDialog, public HostFrontEnd {
  Q_OBJECT

 public:
  // `commandDirectories` are searched for command files, in this order, to fill the
  // command box.
  MainDialog(ProgramState& program, HostState& state, UserPrompts& prompts,
             const QStringList& commandDirectories, QWidget* parent = nullptr);
  ~MainDialog() override;

  void showHostErrorBox(std::string_view message) override;
  // Writes the note on the console window, where the run's output is.
  void showNote(std::string_view note) override;
  void showProgress(int percent) override;
  // Writes the warning into the console window, where the run's output goes.
  void showMissingEntry(std::string_view entry) override;

  // Adds `name` to the command box (when it is not there) and selects it.
  void selectCommandFile(const QString& name);
  // Adds one entry to the file list, where the sorted order puts it.
  void addEntry(const QString& entry);
  // Adds an entry as the command line gives it: shown as text, and run with its own
  // bytes, since a name that is no valid UTF-8 has no text that turns back into them.
  void addEntryBytes(const std::string& entry);
  bool isBusy() const { return busy_; }
  // The window of the help, once Help has been pressed; null before.
  HelpWindow* helpWindow() const { return helpWindow_.get(); }

 public slots:
  // The commands of the dialog, one a control.
  void run();
  void abortOrClose();
  void help();
  void browse();
  void add();
  void deleteEntry();
  void copyEntry();

 signals:
  // A run is about to load its command file.
  void runStarting();
  // Cancel has asked the running command file to stop: a console read that waits ends.
  void runCancelled();
  // The program has ended: Cancel while idle (0), HALT (0) or a script error (100).
  void programEnded(int exitCode);

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void placeControls();
  void fillCommandBox(const QStringList& commandDirectories);
  int insertEntry(const QString& entry);
  std::vector<std::string> entries() const;
  void runGuarded(const std::string& name);
  void endProgram(int exitCode);

  std::unique_ptr<Ui::MainDialog> ui_;  // the controls of the form
  ProgramState& program_;               // console, call area and heap of the program
  HostState& state_;                    // the stop flag and mask counter
  UserPrompts& prompts_;                // message boxes and the file-open dialog
  std::unique_ptr<HelpWindow> helpWindow_;  // made when Help is first pressed
  bool busy_ = false;                   // a run is in progress
  bool ended_ = false;                  // the program has ended; commands do nothing
};

}  // namespace tarnwell::gui
