#include "ui/GridHints.h"

#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace orv {

GridHints::GridHints(QTableView* grid, QString gridHint, bool cellHints)
    : QObject(grid), grid_(grid), gridHint_(std::move(gridHint)), cellHints_(cellHints) {
  grid_->setToolTip(QString());  // the hint comes from here, over the rows as well
  grid_->viewport()->installEventFilter(this);
}

bool GridHints::isCutOff(const QTableView& grid, const QModelIndex& index) {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return false;
  // The item delegate leaves a margin on either side of the text.
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  QFont font = grid.font();
  if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>()) font = f.value<QFont>();
  return QFontMetrics(font).horizontalAdvance(text) + 2 * margin > grid.visualRect(index).width();
}

QString GridHints::hintAt(const QPoint& viewportPos) const {
  const QModelIndex index = grid_->indexAt(viewportPos);
  if (cellHints_ && index.isValid() && isCutOff(*grid_, index)) return index.data(Qt::DisplayRole).toString();
  return gridHint_;
}

bool GridHints::eventFilter(QObject* watched, QEvent* event) {
  // The type first: while the grid is being destroyed its viewport still sends events,
  // and the grid may no longer be asked for anything.
  if (event->type() != QEvent::ToolTip || watched != grid_->viewport()) return QObject::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString hint = hintAt(help->pos());
  if (hint.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), hint, grid_->viewport());
  }
  return true;
}

}  // namespace orv
