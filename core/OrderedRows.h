#pragma once
// The gap-free orders of the program's ordered lists, and every write that keeps them so.
//
// A list is one of a fixed set: its table, key, order column and scope (the rows that
// share one numbering) are constants below, so no caller's text reaches the SQL. The
// 1-based lists park a moving row at 0, the 0-based ones at -1; every write is one
// transaction (a savepoint when the caller has one open), so a parked value or a gap
// never outlives a commit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Database.h"

namespace orv {

enum class OrderedList {
  CostElements,    // CostElement.CostElementOrder: 1..n over the whole table
  ModelCenters,    // QuoteModelSetup.ModelSWCOrder: 1..n per model (":Model")
  ModelPositions,  // ModelWC.ModelWCOrder: 1..n per model and center (":Model", ":Center")
  Scenarios,       // Volumes.VolumeOrder: 0..n-1 per package (":Package")
  ScenarioQuotes,  // VolumeQuotes.VQ_QuoteOrder: 0..n-1 per scenario (":Volume")
};

struct OrderedListShape;  // table, key, order column and scope of a list

class OrderedRows {
 public:
  // `scope` binds exactly the list's scope parameters, e.g. {{":Model", 4}}.
  OrderedRows(Database& db, OrderedList list, Params scope = {});

  // The order of the first row: 1 or 0.
  std::int64_t first() const;
  // The highest order; first() - 1 when the scope holds no row.
  std::int64_t maxOrder();
  std::optional<std::int64_t> orderOf(std::int64_t key);
  std::optional<std::int64_t> keyAt(std::int64_t order);

  // Runs `insertSql` with ":Order" bound to `order` after moving the rows at and after
  // that order one place on. Returns the new row's key.
  std::int64_t insertAt(std::int64_t order, std::string_view insertSql, Params params);
  std::int64_t append(std::string_view insertSql, Params params);

  // Deletes the row at `order` and closes the gap; false, writing nothing, without one.
  bool removeAt(std::int64_t order);
  // Exchanges the row at `order` with its neighbour at `order + step` (step -1 or +1);
  // false, writing nothing, when either is missing.
  bool swap(std::int64_t order, int step);
  // Moves the row at `order` to the first or last place, the rows between shifting by
  // one; false, writing nothing, when there is no such row or it is there already.
  bool toTop(std::int64_t order);
  bool toBottom(std::int64_t order);
  // Numbers the rows first()..first()+n-1 in their present order (ties by key); true
  // when some order changed. A list already so is only read.
  bool renumber();

 private:
  // The (key, new order) of each row whose order renumber() changes.
  std::vector<std::pair<std::int64_t, std::int64_t>> renumbering();
  Params with(Params extra) const;
  void setOrder(std::int64_t from, std::int64_t to);

  Database& db_;
  const OrderedListShape& shape_;
  Params scope_;
  std::string where_;  // the scope as "<condition> AND ", or empty
};

}  // namespace orv
