#pragma once
// A lookup list: an empty first entry with the key -1, then one entry per row of a query
// (the text shown and the row's key). The choice changes only through the open list:
// while it is closed, the wheel, the arrow keys and typed letters leave it alone, so that
// nothing is chosen by accident on the way through the form. closedUp() is emitted every
// time the open list closes, whether or not another entry was chosen (right after the
// closing, from the event loop, with the choice made).

#include <QComboBox>
#include <QString>
#include <utility>
#include <vector>

namespace orv {

class LookupBox : public QComboBox {
  Q_OBJECT
 public:
  using Entry = std::pair<QString, qint64>;  // text, key

  explicit LookupBox(QWidget* parent = nullptr);

  // Replaces the entries. The chosen key stays chosen while it is listed; otherwise the
  // empty entry is chosen.
  void setEntries(const std::vector<Entry>& entries);
  // The key of the chosen entry; -1 for the empty entry.
  qint64 key() const;
  // Chooses the entry with this key; a key that is not listed chooses the empty entry.
  void setKey(qint64 key);

 signals:
  void closedUp();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* popup_ = nullptr;  // the open list's window
};

}  // namespace orv
