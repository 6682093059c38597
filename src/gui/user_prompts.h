#pragma once

// The modal questions the desktop program puts to the user: warnings with one OK button
// and the file-open dialog of Browse. The dialog asks through this interface so that its
// commands can be driven without a person clicking the boxes away.

#include <QString>

class QWidget;

namespace tarnwell::gui {

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // Shows `text` with a warning icon and one OK button, owned by `owner`; returns when
  // the user has closed the box.
  virtual void warn(QWidget* owner, const QString& caption, const QString& text) = 0;
  // Lets the user pick an existing file; the full path chosen, or empty when cancelled.
  virtual QString chooseFile(QWidget* owner) = 0;
};

// The prompts as the user sees them: message boxes and the platform's file dialog.
class DialogPrompts : public UserPrompts {
 public:
  void warn(QWidget* owner, const QString& caption, const QString& text) override;
  QString chooseFile(QWidget* owner) override;
};

}  // namespace tarnwell::gui
