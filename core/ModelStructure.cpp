#include "core/ModelStructure.h"

#include "core/Database.h"

namespace orv {

OrderedRows ModelStructure::centers() { return OrderedRows(db_, OrderedList::ModelCenters, {{":Model", model_}}); }

OrderedRows ModelStructure::positions(std::int64_t centerId) {
  return OrderedRows(db_, OrderedList::ModelPositions, {{":Model", model_}, {":Center", centerId}});
}

// The places the window shows are running numbers; a file whose orders have gaps or a
// parked 0 (a write of an older version broken off halfway) is numbered so before a
// write addresses rows by them.
void ModelStructure::renumber() {
  centers().renumber();
  for (const Row& r : db_.query("SELECT DISTINCT ModelWCWCID FROM ModelWC WHERE ModelWCModelID=:Model",
                                {{":Model", model_}}))
    positions(r.at(0).toInt()).renumber();
}

template <class F>
auto ModelStructure::write(F&& step) {
  Transaction t(db_);
  renumber();
  const auto result = step();
  t.commit();
  return result;
}

void ModelStructure::insertCenter(std::int64_t after, std::int64_t centerId) {
  write([&] {
    return centers().insertAt(after + 1,
                              "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
                              "VALUES (:Model, :Center, :Order)",
                              {{":Model", model_}, {":Center", centerId}});
  });
}

PositionInsert ModelStructure::insertPosition(std::int64_t centerId, std::int64_t after,
                                              std::int64_t costElementId) {
  const Params position{{":Model", model_}, {":Center", centerId}, {":Element", costElementId}};
  // The test and the insert under one lock, so that another program cannot add the same
  // cost element between them; a refusal writes nothing.
  Transaction t(db_);
  if (db_.queryOne("SELECT 1 FROM ModelWC WHERE ModelWCModelID=:Model AND ModelWCWCID=:Center AND "
                   "ModelWCCostElement=:Element LIMIT 1",
                   position))
    return PositionInsert::CostElementExists;
  write([&] {
    return positions(centerId).insertAt(after + 1,
                                        "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                                        "ModelWCOrder, ModelWCisAdder) VALUES (:Model, :Center, :Element, :Order, 1)",
                                        position);
  });
  t.commit();
  return PositionInsert::Inserted;
}

bool ModelStructure::moveCenter(std::int64_t place, int step) {
  return write([&] { return centers().swap(place, step); });
}

bool ModelStructure::movePosition(std::int64_t centerId, std::int64_t place, int step) {
  return write([&] { return positions(centerId).swap(place, step); });
}

bool ModelStructure::deleteCenter(std::int64_t place) {
  return write([&] {
    const auto center = db_.queryOne(
        "SELECT ModelSWCID FROM QuoteModelSetup WHERE ModelSModelID=:Model AND ModelSWCOrder=:At",
        {{":Model", model_}, {":At", place}});
    if (!center) return false;
    db_.exec("DELETE FROM ModelWC WHERE ModelWCModelID=:Model AND ModelWCWCID=:Center",
             {{":Model", model_}, {":Center", center->at(0)}});
    return centers().removeAt(place);
  });
}

bool ModelStructure::deletePosition(std::int64_t centerId, std::int64_t place) {
  return write([&] { return positions(centerId).removeAt(place); });
}

}  // namespace orv
