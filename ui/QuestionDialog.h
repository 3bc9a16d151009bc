#pragma once
// The question window: custom buttons in the given order, the given default, and Esc or
// the close button reported as dismissed (QMessageBox reorders buttons and maps Esc to
// one of them).

#include <QDialog>
#include <vector>

#include "ui/Dialogs.h"

namespace orv {

class QuestionDialog : public QDialog {
  Q_OBJECT
 public:
  QuestionDialog(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon,
                 const std::vector<DialogButton>& buttons);
  // The pressed button's result, or kDismissed.
  int ask();

 private:
  int answer_;
};

}  // namespace orv
