#include "ui/DoneLineEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace orv {

void DoneLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit done();
}

void DoneLineEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // Enter ends the edit here and goes no further up
    emit done();
  }
}

}  // namespace orv
