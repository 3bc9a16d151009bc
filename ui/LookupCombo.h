#pragma once
// A pick-only combo box for lookup lists whose first entry is the empty one (key -1).
// closedUp() fires on every close of the list, also when the user closed it without a
// new choice, and only after a choice has become the current entry. While the list is
// closed, the wheel and the keys that step or search through the entries do nothing, so
// the choice never changes without its handler running; F4, Alt+Down and Space open the
// list.

#include <QComboBox>

namespace orv {

class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;

  void hidePopup() override;

  // The entries: the empty one (key -1) and then one per (key, text), in order.
  void setEntries(const std::vector<std::pair<qint64, QString>>& entries);
  // The key of the current entry; -1 for the empty entry or when there is none.
  qint64 key() const;
  // The entry holding `key`, or -1.
  int indexOfKey(qint64 key) const;

 signals:
  void closedUp();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orv
