#include "ui/LookupCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace orv {

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFocusPolicy(Qt::StrongFocus);
  popup_ = view()->parentWidget();
  popup_->installEventFilter(this);
}

void LookupCombo::setEntries(const std::vector<std::pair<qint64, QString>>& entries) {
  clear();
  addItem(QString(), kEmptyKey);
  for (const auto& [key, text] : entries) addItem(text, key);
  setCurrentIndex(-1);
}

std::optional<qint64> LookupCombo::currentKey() const {
  if (currentIndex() < 0) return std::nullopt;
  return itemData(currentIndex()).toLongLong();
}

bool LookupCombo::selectKey(qint64 key) {
  const int index = findData(key);
  if (index < 0) return false;
  setCurrentIndex(index);
  return true;
}

void LookupCombo::setKey(qint64 key) {
  if (!selectKey(key)) setCurrentIndex(count() > 0 ? 0 : -1);
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
  // The list closes by a pick, by Esc or by a click elsewhere; only its hiding is common
  // to all. It hides before the entry picked in it becomes current, so the news goes out
  // once the pick is complete.
  if (watched == popup_ && event->type() == QEvent::Hide)
    QMetaObject::invokeMethod(this, &LookupCombo::closedUp, Qt::QueuedConnection);
  return QComboBox::eventFilter(watched, event);
}

void LookupCombo::wheelEvent(QWheelEvent* event) { event->ignore(); }

void LookupCombo::keyPressEvent(QKeyEvent* event) {
  // Up and Down open the list to step through it, so that stepping runs the handler once,
  // for the entry the list closes on, not for every entry on the way.
  const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
  if (step && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
    showPopup();
    event->accept();
    return;
  }
  const int before = currentIndex();
  QComboBox::keyPressEvent(event);
  // A key chose another entry without the list: the news goes out as after a close-up.
  if (currentIndex() != before && !view()->isVisible())
    QMetaObject::invokeMethod(this, &LookupCombo::closedUp, Qt::QueuedConnection);
}

}  // namespace orv
