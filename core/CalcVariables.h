#pragma once
// Calculated variables: a Variables row of the calculated type that names the result of
// a model position, or the total of a center (cost element -1), through a CalcVariable
// link, so that later formulas of the model can use it as «{name}».
//
// A variable may be linked to positions of several models (a copied model shares them
// with its source), so removing a name from a position removes only that position's link,
// and the variable itself only once no link is left. A name may not repeat the name of a
// rate or manual variable, nor of another calculated variable of the same model: a
// formula could not tell them apart.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ModelPositions.h"

namespace orv {

class Database;

// The calculated variable linked to a position (`costElementId` -1: the center's total).
struct TCalcVariable {
  std::int64_t VariableID = -1;
  std::string Name;
  std::string Description;
};
std::optional<TCalcVariable> loadCalcVariable(Database& db, std::int64_t modelId, std::int64_t centerId,
                                              std::int64_t costElementId);
// The text of the lookup above, with the ids in it, for the trace.
std::string calcVariableSelectText(std::int64_t modelId, std::int64_t centerId, std::int64_t costElementId);

// True when `name` is taken for a calculated variable of the model other than
// `variableId` (-1: a new one): by a rate or manual variable, or by another calculated
// variable of this model or of any other model that shares `variableId`.
bool isCalcNameTaken(Database& db, std::int64_t modelId, std::int64_t variableId, const std::string& name);

enum class CalcSaveResult { Saved, NameTaken };

// Brings the position's calculated variable in line with the two edits, in one
// transaction: a name and no variable (-1) inserts the variable and its link (or, where
// the position has a link by now, renames that one); a name and a variable renames or
// describes it; no name and a variable removes the position's link and the variable when
// no other link is left; no name and no variable does nothing.
// A taken name (isCalcNameTaken) writes nothing. A failure rolls back and goes on up.
CalcSaveResult saveCalcVariable(Database& db, std::int64_t modelId, std::int64_t centerId,
                                std::int64_t costElementId, std::int64_t variableId, const std::string& name,
                                const std::string& description);

// The calculated variables a position may use (name, description): the totals and
// results of every center before its own in the model, then the results of the positions
// before it in its own center, in model order (a center's total before its positions).
// `wcOrder` and `ceOrder` are the position's orders; 0 gives nothing. Links of positions
// or centers no longer in the model are left out.
std::vector<TListEntry> availableCalcVariables(Database& db, std::int64_t modelId, std::int64_t wcOrder,
                                               std::int64_t ceOrder);

}  // namespace orv
