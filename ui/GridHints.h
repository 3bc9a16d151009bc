#pragma once
// The hints of a grid: over a cell whose text is cut off, the cell's full text (where
// the grid shows cell hints); anywhere else over the grid, over rows and over the empty
// area alike, the grid's own hint (where it has one).

#include <QObject>
#include <QString>

class QTableView;

namespace orv {

class GridHints : public QObject {
  Q_OBJECT
 public:
  // Installs itself on `grid`, which owns it.
  GridHints(QTableView* grid, QString gridHint, bool cellHints);

  // The hint at a point of the grid's viewport; empty for none.
  QString hintAt(const QPoint& viewportPos) const;
  // True when the cell's display text does not fit its column.
  static bool isCutOff(const QTableView& grid, const QModelIndex& index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* grid_;
  // Kept apart from grid_: the viewport still sends events while the grid is being
  // destroyed, when grid_ must no longer be called.
  QObject* viewport_;
  QString gridHint_;
  bool cellHints_;
};

}  // namespace orv
