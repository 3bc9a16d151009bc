#include "ui/LookupCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace orv {

void LookupCombo::hidePopup() {
  const bool wasShown = view() && view()->isVisible();
  QComboBox::hidePopup();
  // QComboBox closes the list before it makes the picked entry current; the signal waits
  // until that has happened.
  if (wasShown) QMetaObject::invokeMethod(this, &LookupCombo::closedUp, Qt::QueuedConnection);
}

void LookupCombo::setEntries(const std::vector<std::pair<qint64, QString>>& entries) {
  const QSignalBlocker quiet(this);
  clear();
  addItem(QString(), qint64(-1));
  for (const auto& [key, text] : entries) addItem(text, key);
  setCurrentIndex(0);
}

qint64 LookupCombo::key() const {
  const QVariant entryKey = currentData();
  return entryKey.isValid() ? entryKey.toLongLong() : -1;
}

int LookupCombo::indexOfKey(qint64 key) const { return findData(key); }

void LookupCombo::wheelEvent(QWheelEvent* event) { event->ignore(); }

void LookupCombo::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  switch (event->key()) {
    case Qt::Key_F4:
    case Qt::Key_Space:
      showPopup();
      event->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (alt) {
        showPopup();
        event->accept();
        return;
      }
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      QComboBox::keyPressEvent(event);
      return;
    default:
      break;
  }
  // Steps (arrows, Page Up/Down, Home, End) and type-ahead search would change the
  // entry without closing a list.
  event->ignore();
}

}  // namespace orv
