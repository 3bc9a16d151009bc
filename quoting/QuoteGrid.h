#pragma once
// The grid of quote headers shared by "Select Quote" and the quote copy: name and
// description by name, whole rows, no title row, no editing; a cut-off description shows
// whole as the cell's hint.

#include <QObject>
#include <vector>

#include "quoting/model/QuoteList.h"

class QTableView;

namespace orv {

class Database;
class TableModel;

class QuoteGrid : public QObject {
  Q_OBJECT
 public:
  // Sets up `view`, which owns the grid.
  explicit QuoteGrid(QTableView* view);

  // Reads the list again; no row is current afterwards.
  void load(Database& db);

  int rowCount() const { return int(quotes_.size()); }
  // The quote of a row; nullptr for a row that does not exist (-1 included).
  const QuoteListEntry* entry(int row) const;
  // The view's current row, -1 when there is none.
  int currentRow() const;
  // Makes `row` the current row and marks it.
  void markRow(int row);

 private:
  QTableView* view_;
  TableModel* model_;
  std::vector<QuoteListEntry> quotes_;
};

}  // namespace orv
