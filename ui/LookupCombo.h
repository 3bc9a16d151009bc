#pragma once
// A lookup combo box over keyed entries. Its list starts with an empty entry whose key is
// -1 (no choice), then the entries; before anything is chosen no entry is current.
//
// Its handler runs on every close-up of the list, whether the list closed with a pick, by
// Esc or by a click elsewhere (closedUp), and after every choice made by a key with the
// list closed, as though the list had opened and closed on it: a letter chooses the
// entry it begins, Page Up, Page Down, Home and End go to the entries at the ends. Up and
// Down open the list to step through it, as do Alt+Down, F4 and Space. The wheel does
// nothing, so no choice goes by the handler.

#include <QComboBox>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  static constexpr qint64 kEmptyKey = -1;

  explicit LookupCombo(QWidget* parent = nullptr);

  // Replaces the list: the empty entry, then (key, text) in the given order. Nothing is
  // chosen afterwards.
  void setEntries(const std::vector<std::pair<qint64, QString>>& entries);
  // The key of the chosen entry (kEmptyKey for the empty one); nothing while none is chosen.
  std::optional<qint64> currentKey() const;
  // The key of the chosen entry; kEmptyKey also while none is chosen.
  qint64 key() const { return currentKey().value_or(kEmptyKey); }
  // The entry holding `key`, or -1.
  int indexOfKey(qint64 key) const { return findData(key); }
  // Makes the entry with `key` the current one; false, changing nothing, without one.
  bool selectKey(qint64 key);
  // Makes the entry with `key` the current one, or the empty entry when none holds it.
  void setKey(qint64 key);

 signals:
  // The list closed up, after the choice it closed with (if any) has been made; or a key
  // chose another entry with the list closed.
  void closedUp();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* popup_;  // the window of the open list
};

}  // namespace orv
