#pragma once
// A line edit that says "editing done" each time the user leaves it or presses Enter in
// it, changed or not. QLineEdit::editingFinished stays silent when focus leaves an
// unchanged edit, but a save that runs on leaving must also run then (it writes the row
// again and reloads what is stored).

#include <QLineEdit>

namespace orv {

class DoneLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

 signals:
  // The user left the edit (Tab, a click elsewhere, a shortcut) or pressed Enter in it.
  // Switching to another window or opening a context menu is no leaving: the focus
  // comes back to the edit.
  void done();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orv
