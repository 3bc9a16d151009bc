/*
 * Reads and writes the links between model positions and calculated variables through the Database
 * wrapper, binding every value as a named parameter except in calcVariableSelectText, which only
 * builds text with the ids spliced in and runs nothing. loadCalcVariable and
 * availableCalcVariables only read. saveCalcVariable runs its checks and writes in one
 * Transaction: it calls loadCalcVariable to pick up a link made in the meantime, then
 * isCalcNameTaken to refuse a clashing name before anything is written.
 */
#include "core/CalcVariables.h"

#include "core/Database.h"
#include "core/VariableType.h"

namespace orv {

std::optional<TCalcVariable> loadCalcVariable(Database& db, std::int64_t modelId, std::int64_t centerId,
                                              std::int64_t costElementId) {
  const auto row = db.queryOne(
      "SELECT CalcVarVarID, VariableName, VariableDescription FROM CalcVariable LEFT JOIN Variables "
      "ON CalcVarVarID=VariableID WHERE CalcVarModel=:Model AND CalcVarWC=:WC AND CalcVarCE=:CE "
      "ORDER BY CalcVarID",
      {{":Model", modelId}, {":WC", centerId}, {":CE", costElementId}});
  // The ORDER BY makes the lowest CalcVarID win when a position has several links. Because the
  // join is LEFT, a link whose Variables row is gone still gives a result.
  if (!row) return std::nullopt;
  return TCalcVariable{row->integer("CalcVarVarID"), row->text("VariableName"), row->text("VariableDescription")};
}

std::string calcVariableSelectText(std::int64_t modelId, std::int64_t centerId, std::int64_t costElementId) {
  return "SELECT * FROM CalcVariable LEFT JOIN Variables ON CalcVarVarID=VariableID WHERE CalcVarModel=" +
         std::to_string(modelId) + " AND CalcVarWC=" + std::to_string(centerId) +
         " AND CalcVarCE=" + std::to_string(costElementId);
}

bool isCalcNameTaken(Database& db, std::int64_t modelId, std::int64_t variableId, const std::string& name) {
  // A clash is another variable (VariableID differs) with the same name that is either a rate or
  // manual variable, in any model, or a calculated one linked in this model or in any model where
  // `variableId` itself is linked. With -1 that last subquery finds no models, so only this
  // model's links count.
  return db
      .queryOne(
          "SELECT 1 FROM Variables WHERE VariableName=:Name AND VariableID<>:Var AND "
          "(VariableType IN (:RateTable, :ManualEntry) OR (VariableType=:Calculated AND VariableID IN ("
          "SELECT CalcVarVarID FROM CalcVariable WHERE CalcVarModel=:Model OR CalcVarModel IN ("
          "SELECT CalcVarModel FROM CalcVariable WHERE CalcVarVarID=:Var)))) LIMIT 1",
          {{":Name", name},
           {":Var", variableId},
           {":Model", modelId},
           {":RateTable", stored(VariableType::RateTable)},
           {":ManualEntry", stored(VariableType::ManualEntry)},
           {":Calculated", stored(VariableType::Calculated)}})
      .has_value();
}

CalcSaveResult saveCalcVariable(Database& db, std::int64_t modelId, std::int64_t centerId,
                                std::int64_t costElementId, std::int64_t variableId, const std::string& name,
                                const std::string& description) {
  // Neither a name nor a variable: nothing to write, so no transaction is opened.
  if (name.empty() && variableId == -1) return CalcSaveResult::Saved;
  // Unless commit is reached, the Transaction rolls back when it goes out of scope, so the
  // NameTaken return and any thrown DbError leave the database as it was.
  Transaction t(db);
  // Another program may have named the result since the window read it: that link is
  // renamed rather than a second one made.
  if (variableId == -1)
    if (const auto link = loadCalcVariable(db, modelId, centerId, costElementId)) variableId = link->VariableID;
  // The early return above means `variableId` is never -1 here. Only this position's link goes;
  // the variable row is deleted only if it is calculated and no link of any model still refers to
  // it.
  if (name.empty()) {
    db.exec(
        "DELETE FROM CalcVariable WHERE CalcVarVarID=:Var AND CalcVarModel=:Model AND CalcVarWC=:WC "
        "AND CalcVarCE=:CE",
        {{":Var", variableId}, {":Model", modelId}, {":WC", centerId}, {":CE", costElementId}});
    db.exec(
        "DELETE FROM Variables WHERE VariableID=:Var AND VariableType=:Calculated AND NOT EXISTS "
        "(SELECT 1 FROM CalcVariable WHERE CalcVarVarID=:Var)",
        {{":Var", variableId}, {":Calculated", stored(VariableType::Calculated)}});
  } else {
    // Checked after the link lookup, so renaming a link found there excludes that variable's own
    // name from the clash.
    if (isCalcNameTaken(db, modelId, variableId, name)) return CalcSaveResult::NameTaken;
    if (variableId == -1) {
      db.exec(
          "INSERT INTO Variables (VariableName, VariableDescription, VariableType) "
          "VALUES (:Name, :Description, :Calculated)",
          {{":Name", name}, {":Description", description}, {":Calculated", stored(VariableType::Calculated)}});
      // lastInsertId is read right after the Variables insert on the same connection, so the link
      // gets the new variable's id; another insert in between would change it.
      db.exec(
          "INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
          "VALUES (:Var, :Model, :WC, :CE)",
          {{":Var", db.lastInsertId()}, {":Model", modelId}, {":WC", centerId}, {":CE", costElementId}});
    } else {
      // Type and links stay as they are; the description is written even when unchanged.
      db.exec("UPDATE Variables SET VariableName=:Name, VariableDescription=:Description WHERE VariableID=:Var",
              {{":Name", name}, {":Description", description}, {":Var", variableId}});
    }
  }
  t.commit();
  return CalcSaveResult::Saved;
}

std::vector<TListEntry> availableCalcVariables(Database& db, std::int64_t modelId, std::int64_t wcOrder,
                                               std::int64_t ceOrder) {
  // A center total (CalcVarCE -1) needs no ModelWC row; a position's link needs one, which drops
  // positions no longer in the model. Earlier centers give everything, the own center only
  // positions with a lower order. For example, wcOrder 3 and ceOrder 2 give all links of the
  // centers ordered 1 and 2, then position 1 of center 3. SQLite sorts the NULL ModelWCOrder of a
  // total first.
  const Rows rows = db.query(
      "SELECT DISTINCT VariableName, VariableDescription, CalcVarModel, CalcVarWC, CalcVarCE "
      "FROM QuoteModelSetup JOIN CalcVariable ON ModelSModelID=CalcVarModel AND ModelSWCID=CalcVarWC "
      "LEFT JOIN ModelWC ON ModelWCWCID=CalcVarWC AND ModelWCCostElement=CalcVarCE AND ModelWCModelID=CalcVarModel "
      "JOIN Variables ON CalcVarVarID=VariableID "
      "WHERE ModelSModelID=:Model AND VariableType=:Calculated AND (CalcVarCE=-1 OR ModelWCID IS NOT NULL) "
      "AND (ModelSWCOrder<:WCOrder OR (ModelSWCOrder=:WCOrder AND ModelWCOrder<:CEOrder AND CalcVarCE>0)) "
      "ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC",
      {{":Model", modelId},
       {":WCOrder", wcOrder},
       {":CEOrder", ceOrder},
       {":Calculated", stored(VariableType::Calculated)}});
  std::vector<TListEntry> out;
  out.reserve(rows.size());
  // Each entry is built from the center id, the name and the description, in that order.
  for (const Row& r : rows) out.push_back({r.integer("CalcVarWC"), r.text("VariableName"), r.text("VariableDescription")});
  return out;
}

}  // namespace orv
