#include "quoting/LookupBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace orv {

LookupBox::LookupBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  popup_ = view()->parentWidget();
  popup_->installEventFilter(this);
  setEntries({});
}

void LookupBox::setEntries(const std::vector<Entry>& entries) {
  const qint64 chosen = count() > 0 ? key() : -1;
  const QSignalBlocker quiet(this);
  clear();
  addItem(QString(), qint64(-1));
  for (const auto& [text, entryKey] : entries) addItem(text, entryKey);
  setKey(chosen);
}

qint64 LookupBox::key() const {
  const int index = currentIndex();
  return index < 0 ? -1 : itemData(index).toLongLong();
}

void LookupBox::setKey(qint64 wanted) {
  const int index = wanted < 0 ? 0 : findData(wanted);
  setCurrentIndex(index < 0 ? 0 : index);
}

bool LookupBox::eventFilter(QObject* watched, QEvent* event) {
  // The open list closes by a pick, by Esc or by a click elsewhere; only its hiding is
  // common to all. It hides before the entry picked in it becomes the chosen one, so the
  // news goes out once the pick is complete.
  if (watched == popup_ && event->type() == QEvent::Hide)
    QMetaObject::invokeMethod(this, &LookupBox::closedUp, Qt::QueuedConnection);
  return QComboBox::eventFilter(watched, event);
}

void LookupBox::keyPressEvent(QKeyEvent* event) {
  // The keys that open the list (F4, Alt+Down, Space) and those that leave the field
  // (Tab, Enter, Esc) keep their meaning; stepping and searching do nothing.
  const bool alt = event->modifiers() & Qt::AltModifier;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (alt) break;
      [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
      event->accept();
      return;
    default:
      if (!event->text().isEmpty() && event->text().front().isPrint() && event->key() != Qt::Key_Space) {
        event->accept();
        return;
      }
  }
  QComboBox::keyPressEvent(event);
}

void LookupBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace orv
