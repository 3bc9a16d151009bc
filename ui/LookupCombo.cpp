#include "ui/LookupCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace orv {

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFocusPolicy(Qt::StrongFocus);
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

void LookupCombo::hidePopup() {
  const bool wasOpen = view() && view()->isVisible();
  QComboBox::hidePopup();
  // The list closes before the item chosen in it becomes current: the handler runs once
  // that has happened.
  if (wasOpen) QMetaObject::invokeMethod(this, [this] { emit closedUp(); }, Qt::QueuedConnection);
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
