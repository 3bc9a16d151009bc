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
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
      showPopup();
      event->accept();
      return;
    default:
      break;
  }
  if (openListOnTyping(*this, *event)) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

bool LookupCombo::openListOnTyping(QComboBox& combo, const QKeyEvent& event) {
  const QString text = event.text();
  const bool command = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (combo.isEditable() || command || text.isEmpty() || !text.at(0).isPrint()) return false;
  combo.showPopup();
  combo.view()->keyboardSearch(text);
  return true;
}

}  // namespace orv
