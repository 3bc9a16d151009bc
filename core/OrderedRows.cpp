/*
 * Keeps a running order column within a scoped set of rows for several tables. Each table is
 * described by a shape giving its table, key, order column, scope condition and first order (1 or
 * 0). An OrderedRows ties one list kind to the parameter values of its scope. Every method builds
 * its SQL from the shape and runs it with the scope's parameters plus its own. Insert, remove and
 * the moves shift neighbours so the orders stay a run without gaps. A row that moves is parked at
 * first()-1 so that, in the middle of a move, no two rows share an order. renumber restores the
 * run for a list whose orders have gaps, repeats or non-integers.
 */
#include "core/OrderedRows.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv {

struct OrderedListShape {
  const char* table;
  const char* key;
  const char* order;
  // Condition, table, key and order are pasted into SQL text as they stand.
  const char* scope;  // a condition over bound parameters, or empty for the whole table
  std::vector<const char*> parameters;
  std::int64_t first;
};

namespace {

// Indexed by the numeric value of OrderedList, so these entries must keep the order of its
// enumerators; at() throws for a value beyond them.
const std::vector<OrderedListShape>& shapes() {
  static const std::vector<OrderedListShape> all{
      {"CostElement", "CostElementID", "CostElementOrder", "", {}, 1},
      {"QuoteModelSetup", "ModelSID", "ModelSWCOrder", "ModelSModelID=:Model", {":Model"}, 1},
      {"ModelWC", "ModelWCID", "ModelWCOrder", "ModelWCModelID=:Model AND ModelWCWCID=:Center",
       {":Model", ":Center"}, 1},
      {"Volumes", "VolumeID", "VolumeOrder", "VolumePackage=:Package", {":Package"}, 0},
      {"VolumeQuotes", "VQ_ID", "VQ_QuoteOrder", "VQ_VolumeID=:Volume", {":Volume"}, 0},
  };
  return all;
}

const OrderedListShape& shapeOf(OrderedList list) { return shapes().at(static_cast<std::size_t>(list)); }

}  // namespace

OrderedRows::OrderedRows(Database& db, OrderedList list, Params scope)
    : db_(db), shape_(shapeOf(list)), scope_(std::move(scope)) {
  // The scope must bind exactly the list's parameters: a missing one would bind NULL and
  // silently match no row.
  bool complete = scope_.size() == shape_.parameters.size();
  for (const char* name : shape_.parameters)
    complete = complete && std::any_of(scope_.begin(), scope_.end(), [&](const auto& p) { return p.first == name; });
  if (!complete) throw std::invalid_argument(std::string("wrong scope for the order of ") + shape_.table);
  // The trailing " AND " lets each method append its own condition. For an unscoped list where_
  // stays empty, which gives "WHERE CostElementOrder=:At".
  if (*shape_.scope) where_ = std::string(shape_.scope) + " AND ";
}

std::int64_t OrderedRows::first() const { return shape_.first; }

Params OrderedRows::with(Params extra) const {
  Params all = scope_;
  for (auto& p : extra) all.push_back(std::move(p));
  return all;
}

std::int64_t OrderedRows::maxOrder() {
  const std::string sql = std::string("SELECT Max(") + shape_.order + ") FROM " + shape_.table +
                          (*shape_.scope ? std::string(" WHERE ") + shape_.scope : std::string());
  const auto row = db_.queryOne(sql, scope_);
  // An empty list gives first()-1, so append places its first row at first(): 0 for Volumes, 1 for
  // a model's centers.
  return row && !row->at(0).isNull() ? row->at(0).toInt() : first() - 1;
}

std::optional<std::int64_t> OrderedRows::orderOf(std::int64_t key) {
  const std::string sql = std::string("SELECT ") + shape_.order + " FROM " + shape_.table + " WHERE " + where_ +
                          shape_.key + "=:Key";
  const auto row = db_.queryOne(sql, with({{":Key", key}}));
  if (!row) return std::nullopt;
  return row->at(0).toInt();
}

std::optional<std::int64_t> OrderedRows::keyAt(std::int64_t order) {
  // Where orders repeat, the lowest key at that order is returned.
  const std::string sql = std::string("SELECT ") + shape_.key + " FROM " + shape_.table + " WHERE " + where_ +
                          shape_.order + "=:At ORDER BY " + shape_.key + " LIMIT 1";
  const auto row = db_.queryOne(sql, with({{":At", order}}));
  if (!row) return std::nullopt;
  return row->at(0).toInt();
}

// Moves every row at `from`, so a caller must park one row before giving its order to another.
void OrderedRows::setOrder(std::int64_t from, std::int64_t to) {
  db_.exec(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=:To WHERE " + where_ + shape_.order +
               "=:From",
           with({{":To", to}, {":From", from}}));
}

// Rows at `order` and above move up one before the insert takes that place. For orders 1,2,3 and
// insertAt(2), the old rows become 1,3,4 and the new row gets 2, bound as :Order. The new key is
// returned.
std::int64_t OrderedRows::insertAt(std::int64_t order, std::string_view insertSql, Params params) {
  Transaction t(db_);
  db_.exec(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=" + shape_.order + "+1 WHERE " +
               where_ + shape_.order + ">=:At",
           with({{":At", order}}));
  params.emplace_back(":Order", order);
  db_.exec(insertSql, params);
  const std::int64_t key = db_.lastInsertId();
  t.commit();
  return key;
}

std::int64_t OrderedRows::append(std::string_view insertSql, Params params) {
  Transaction t(db_);
  const std::int64_t key = insertAt(maxOrder() + 1, insertSql, std::move(params));
  t.commit();
  return key;
}

// Deletes every row at that order, then closes the gap. With 1..4 and removeAt(2), rows 3 and 4
// become 2 and 3.
bool OrderedRows::removeAt(std::int64_t order) {
  Transaction t(db_);
  if (!keyAt(order)) return false;
  db_.exec(std::string("DELETE FROM ") + shape_.table + " WHERE " + where_ + shape_.order + "=:At",
           with({{":At", order}}));
  db_.exec(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=" + shape_.order + "-1 WHERE " +
               where_ + shape_.order + ">:At",
           with({{":At", order}}));
  t.commit();
  return true;
}

bool OrderedRows::swap(std::int64_t order, int step) {
  Transaction t(db_);
  const std::int64_t other = order + step;
  // Without a row on either side, nothing is written and the result is false.
  if (!keyAt(order) || !keyAt(other)) return false;
  const std::int64_t park = first() - 1;
  // Swapping place 3 with step -1 runs: row 3 goes to the park (0), row 2 to 3, then the park to
  // 2. Without the park, the second update would also catch the first row.
  setOrder(order, park);
  setOrder(other, order);
  setOrder(park, other);
  t.commit();
  return true;
}

bool OrderedRows::toTop(std::int64_t order) {
  Transaction t(db_);
  if (order == first() || !keyAt(order)) return false;
  const std::int64_t park = first() - 1;
  setOrder(order, park);
  // With 1..5 and toTop(4): row 4 is parked at 0, rows 1..3 become 2..4 (">:Park" leaves the
  // parked row alone), and the park then takes 1.
  db_.exec(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=" + shape_.order + "+1 WHERE " +
               where_ + shape_.order + ">:Park AND " + shape_.order + "<:At",
           with({{":Park", park}, {":At", order}}));
  setOrder(park, first());
  t.commit();
  return true;
}

bool OrderedRows::toBottom(std::int64_t order) {
  Transaction t(db_);
  // last is read before parking; once the row sits at the park, Max would still give the same
  // value, but only if the moved row was not the last.
  const std::int64_t last = maxOrder();
  if (order == last || !keyAt(order)) return false;
  const std::int64_t park = first() - 1;
  setOrder(order, park);
  // With 1..5 and toBottom(2): row 2 is parked at 0, rows 3..5 become 2..4, and the park takes 5.
  db_.exec(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=" + shape_.order + "-1 WHERE " +
               where_ + shape_.order + ">:At",
           with({{":At", order}}));
  setOrder(park, last);
  t.commit();
  return true;
}

std::vector<std::pair<std::int64_t, std::int64_t>> OrderedRows::renumbering() {
  // Ties in order are broken by key, so repeated orders are numbered the same way on every run;
  // SQLite sorts NULL orders first.
  const std::string sql = std::string("SELECT ") + shape_.key + ", " + shape_.order + " FROM " + shape_.table +
                          (*shape_.scope ? std::string(" WHERE ") + shape_.scope : std::string()) + " ORDER BY " +
                          shape_.order + ", " + shape_.key;
  std::vector<std::pair<std::int64_t, std::int64_t>> moves;
  std::int64_t next = first();
  db_.forEachRow(sql, scope_, [&](const RowView& r) {
    // Lists only the rows whose order differs from the running number. For orders 1,3,3, one move
    // gives the first row at 3 the order 2, and the second keeps 3.
    if (!r.isInteger(1) || r.integer(1) != next) moves.emplace_back(r.integer(0), next);
    ++next;
  });
  return moves;
}

bool OrderedRows::renumber() {
  // A list in order is left without taking the write lock, so that showing it never waits
  // for another program; one out of order is read again under the lock.
  if (!db_.inTransaction() && renumbering().empty()) return false;
  Transaction t(db_);
  const auto moves = renumbering();
  // Updates address rows by key, not by order, so overlapping old and new orders need no parking.
  Statement update = db_.prepare(std::string("UPDATE ") + shape_.table + " SET " + shape_.order + "=:To WHERE " +
                                 shape_.key + "=:Key");
  for (const auto& [key, to] : moves) update.bind(":To", to).bind(":Key", key).exec();
  t.commit();
  // True only when some row got a new order.
  return !moves.empty();
}

}  // namespace orv
