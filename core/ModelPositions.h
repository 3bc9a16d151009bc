#pragma once
// The positions of a quote model as the formula editor walks them: the models (also as
// a new quote offers them), the centers of a model in model order, the cost element
// positions of a center in order, and one position's formula, price flag and orders. A
// position is addressed by model, center and cost element (a center holds a cost element
// once). Also the models, centers and cost elements that a model's structure is built
// from, as the structure window offers them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/VariableType.h"

namespace orv {

class Database;

struct TListEntry {
  std::int64_t ID = 0;
  std::string Name;
  std::string Description;
};

// Every model by name (ModelID and the text a list shows). Versions of a model share its
// name, so where a name repeats each entry tells its version: "Bracket (version 2)".
std::vector<TListEntry> modelList(Database& db);
// The centers of a model in model order (ModelSWCID, WC_Name). The rows and their order
// are those of the model check, so the n-th center here is its n-th center.
std::vector<TListEntry> modelCenters(Database& db, std::int64_t modelId);
// The cost element positions of a center within a model, in order (ModelWCCostElement,
// CostElementName), again as the model check lists them.
std::vector<TListEntry> centerPositions(Database& db, std::int64_t modelId, std::int64_t centerId);
// The variables of one type by name, with descriptions.
std::vector<TListEntry> variablesOfType(Database& db, VariableType type);

// Every model as "name Rev: version", by name without regard to case.
std::vector<TListEntry> modelRevisions(Database& db);
// The centers a model does not hold yet, every center for a model id <= 0 (none chosen),
// as "name : description" (a missing part shows empty), by name without regard to case.
std::vector<TListEntry> centersToInsert(Database& db, std::int64_t modelId);
// Every cost element (CostElementID, CostElementName) by name without regard to case.
std::vector<TListEntry> costElementsByName(Database& db);

struct TPositionFormula {
  std::string Formula;  // a Null formula reads as empty
  bool isAdder = false; // ModelWCisAdder is 1
};

// The formula and price flag of a position; nothing when the position does not exist.
std::optional<TPositionFormula> readPositionFormula(Database& db, std::int64_t modelId, std::int64_t centerId,
                                                    std::int64_t costElementId);
// Stores the formula (as given, checked or not) and the price flag. False when no row
// was changed: the position does not exist (any more).
bool savePositionFormula(Database& db, std::int64_t modelId, std::int64_t centerId, std::int64_t costElementId,
                         const std::string& formula, bool isAdder);

struct TPositionOrders {
  std::int64_t WCOrder = 0;  // ModelSWCOrder of the center within the model
  std::int64_t CEOrder = 0;  // ModelWCOrder of the position within the center
};

// The orders of a position; both 0 when it does not exist.
TPositionOrders positionOrders(Database& db, std::int64_t modelId, std::int64_t centerId,
                               std::int64_t costElementId);

}  // namespace orv
