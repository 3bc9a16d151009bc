/*
 * Holds the columns and the materialised rows in plain vectors; every setter resets the whole
 * model, so attached views reread everything.
 */
#include "ui/TableModel.h"

#include <QFont>

namespace orv {

void TableModel::setColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

void TableModel::setRows(std::vector<QStringList> rows, std::vector<qint64> keys) {
  beginResetModel();
  rows_ = std::move(rows);
  keys_ = std::move(keys);
  // Pads the keys with 0, or cuts them, to one per row: with no keys given, every row's key is 0.
  keys_.resize(rows_.size(), 0);
  endResetModel();
}

int TableModel::rowOfKey(qint64 key) const {
  // A linear scan where the first match wins, so with padded zero keys rowOfKey(0) gives row 0.
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return int(i);
  return -1;
}

QString TableModel::text(int row, int column) const {
  if (row < 0 || row >= int(rows_.size())) return {};
  const QStringList& r = rows_[size_t(row)];
  // A row shorter than the column count yields empty text for its missing cells.
  return column >= 0 && column < r.size() ? r[column] : QString();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return text(index.row(), index.column());
    case Qt::ToolTipRole:
      if (!textTips_) return {};
      // Empty cells get no tooltip.
      if (const QString t = text(index.row(), index.column()); !t.isEmpty()) return t;
      return {};
    case Qt::TextAlignmentRole:
      // The alignment is the column's, whatever the row.
      if (index.column() < int(columns_.size())) return QVariant::fromValue(columns_[size_t(index.column())].alignment);
      return {};
    default:
      return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
  if (role == Qt::DisplayRole) return columns_[size_t(section)].title;
  if (role == Qt::FontRole) {
    // The title row is bold in every grid.
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

}  // namespace orv
