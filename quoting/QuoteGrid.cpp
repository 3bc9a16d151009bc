/*
 * Turns a QTableView into a read-only, single-row list of quote headers. load keeps the entries in
 * quotes_ and hands their names and descriptions to the model, each row keyed by its QS_ID. As a
 * result, view row i and quotes_[i] always match. entry, currentRow and markRow translate between
 * rows and entries, and treat any row outside quotes_ as absent.
 */
#include "quoting/QuoteGrid.h"

#include <QHeaderView>
#include <QTableView>

#include "ui/GridHints.h"
#include "ui/TableModel.h"

namespace orv {

// Parented to the view, so the grid is destroyed with it. The model is in turn parented to the
// grid.
QuoteGrid::QuoteGrid(QTableView* view) : QObject(view), view_(view), model_(new TableModel(this)) {
  model_->setColumns({{QStringLiteral("QS_Name")}, {QStringLiteral("QS_Description")}});
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setTabKeyNavigation(false);  // Tab goes on to the next control
  view_->setShowGrid(true);
  view_->setWordWrap(false);
  view_->horizontalHeader()->hide();
  view_->verticalHeader()->hide();
  // The name 250 wide; the description takes the rest, so nothing scrolls sideways.
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setColumnWidth(0, 250);
  new GridHints(view_, QString(), /*cellHints=*/true);
}

void QuoteGrid::load(Database& db) {
  quotes_ = readQuoteList(db);
  std::vector<QStringList> rows;
  std::vector<qint64> keys;
  for (const QuoteListEntry& q : quotes_) {
    rows.push_back({QString::fromStdString(q.QS_Name), QString::fromStdString(q.QS_Description)});
    keys.push_back(q.QS_ID);
  }
  model_->setRows(std::move(rows), std::move(keys));
}

const QuoteListEntry* QuoteGrid::entry(int row) const {
  // With 3 entries, row 3 or -1 gives nullptr.
  return row >= 0 && row < rowCount() ? &quotes_[size_t(row)] : nullptr;
}

int QuoteGrid::currentRow() const {
  const QModelIndex index = view_->currentIndex();
  // A view index past the entries counts as no row.
  return index.isValid() && index.row() < rowCount() ? index.row() : -1;
}

void QuoteGrid::markRow(int row) {
  // A row without an entry is not marked.
  if (!entry(row)) return;
  const QModelIndex index = model_->index(row, 0);
  // Clears the previous mark and marks the whole row.
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace orv
