#pragma once
// The structure of one quote model and every write that changes it: the model's centers
// in order (QuoteModelSetup.ModelSWCOrder) and each center's cost element positions in
// order (ModelWC.ModelWCOrder). A center is addressed by its place in the model, a
// position by its center's WC_ID and its place within the center; places are 1-based,
// 0 standing for "before the first". Each write is one transaction that first numbers
// both orders 1..n in their present order (kept even when nothing else changes), so a
// place names the n-th row also in a file whose orders have gaps or a parked 0; a failed
// write leaves nothing behind and goes on up.

#include <cstdint>

#include "core/OrderedRows.h"

namespace orv {

enum class PositionInsert {
  Inserted,
  CostElementExists,  // refused: the center holds that cost element already
};

class ModelStructure {
 public:
  ModelStructure(Database& db, std::int64_t modelId) : db_(db), model_(modelId) {}

  // Inserts the center (a WC_ID) at place `after + 1`; later centers move one on.
  void insertCenter(std::int64_t after, std::int64_t centerId);
  // Inserts a position of the cost element at place `after + 1` of the center, with no
  // formula and counted into the price. A center holds a cost element once: formulas,
  // quote lines and worksheets know a position by model, center and cost element.
  PositionInsert insertPosition(std::int64_t centerId, std::int64_t after, std::int64_t costElementId);

  // Exchange the item with its neighbour `step` (-1 or +1) places away; false, moving
  // nothing, without one. A center's positions stay with it.
  bool moveCenter(std::int64_t place, int step);
  bool movePosition(std::int64_t centerId, std::int64_t place, int step);

  // Delete the item and close the gap; a center goes with all its positions. False,
  // deleting nothing, when there is no item at `place`. Calculated variables that name a
  // deleted result stay.
  bool deleteCenter(std::int64_t place);
  bool deletePosition(std::int64_t centerId, std::int64_t place);

 private:
  // Runs `step` in one transaction after renumber(); returns what `step` returns.
  template <class F>
  auto write(F&& step);
  void renumber();
  OrderedRows centers();
  OrderedRows positions(std::int64_t centerId);

  Database& db_;
  std::int64_t model_;
};

}  // namespace orv
