/*
 * Reads the lists and single position rows of quote models with SQL queries on the Database, one
 * free function per list or value, keeping no state between calls. Most list readers pass their
 * rows through entries(), which turns column 0 into the ID, column 1 into the shown name and an
 * optional column 2 into the description, so each SELECT must keep that column order. The three
 * position functions address one ModelWC row by model, center and cost element, two of them
 * through the shared kPositionWhere condition.
 */
#include "core/ModelPositions.h"

#include <map>

#include "core/Database.h"
#include "core/NumberText.h"

namespace orv {
namespace {

// Columns are read by place, not name: the ID must come first and the shown text second, and a
// two-column query such as modelCenters leaves every Description empty.
std::vector<TListEntry> entries(const Rows& rows) {
  std::vector<TListEntry> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back({r.at(0).toInt(), r.at(1).toText(), r.size() > 2 ? r.at(2).toText() : ""});
  return out;
}

// The leading space lets it follow the table name directly; a query using it must bind :Model, :WC
// and :CE.
const char* const kPositionWhere =
    " WHERE ModelWCModelID=:Model AND ModelWCWCID=:WC AND ModelWCCostElement=:CE";

}  // namespace

// Reads columns by name instead of through entries(), because the shown text is built here.
std::vector<TListEntry> modelList(Database& db) {
  const Rows rows = db.query("SELECT ModelID, ModelName, ModelVersion FROM QuoteModel ORDER BY ModelName ASC");
  std::map<std::string, int> uses;
  // The first pass counts each name so the second pass can tell apart only the names that repeat:
  // rows "Bracket" v1, "Bracket" v2 and "Frame" give "Bracket (version 1)", "Bracket (version 2)"
  // and "Frame".
  for (const Row& r : rows) ++uses[r.text("ModelName")];
  std::vector<TListEntry> out;
  out.reserve(rows.size());
  for (const Row& r : rows) {
    std::string name = r.text("ModelName");
    // The version goes through formatNumber, so it shows with the user's decimal separator. Every
    // name was counted above, so this lookup never adds a key.
    if (uses[name] > 1) name += " (version " + formatNumber(r.real("ModelVersion")) + ")";
    out.push_back({r.integer("ModelID"), std::move(name), ""});
  }
  return out;
}

std::vector<TListEntry> modelCenters(Database& db, std::int64_t modelId) {
  // The LEFT JOIN keeps a setup row even when no WC row matches it, so the list has one entry per
  // center of the model.
  return entries(db.query(
      "SELECT ModelSWCID, WC_Name FROM QuoteModelSetup LEFT JOIN WC ON ModelSWCID=WC_ID "
      "WHERE ModelSModelID=:Model ORDER BY ModelSWCOrder ASC",
      {{":Model", modelId}}));
}

std::vector<TListEntry> centerPositions(Database& db, std::int64_t modelId, std::int64_t centerId) {
  return entries(db.query(
      "SELECT ModelWCCostElement, CostElementName FROM ModelWC LEFT JOIN CostElement "
      "ON ModelWCCostElement=CostElementID WHERE ModelWCModelID=:Model AND ModelWCWCID=:WC "
      "ORDER BY ModelWCOrder ASC",
      {{":Model", modelId}, {":WC", centerId}}));
}

std::vector<TListEntry> variablesOfType(Database& db, VariableType type) {
  return entries(db.query(
      "SELECT VariableID, VariableName, VariableDescription FROM Variables WHERE VariableType=:Type "
      "ORDER BY VariableName ASC",
      {{":Type", stored(type)}}));
}

std::vector<TListEntry> modelRevisions(Database& db) {
  // The name and version are joined by SQLite, so the version shows in SQLite's notation and not
  // with the user's separator.
  return entries(db.query(
      "SELECT ModelID, ModelName || ' Rev: ' || ModelVersion AS ModelInfo FROM QuoteModel "
      "ORDER BY ModelName COLLATE NOCASE ASC"));
}

std::vector<TListEntry> centersToInsert(Database& db, std::int64_t modelId) {
  if (modelId <= 0)
    return entries(db.query(
        "SELECT WC_ID, ifnull(WC_Name, '') || ' : ' || ifnull(WC_Description, '') AS WC_ConName FROM WC "
        "ORDER BY WC_Name COLLATE NOCASE ASC"));
  // The model filter sits inside the subquery, so a center used only by other models still counts
  // as free. Only centers with no setup row for this model survive the IS NULL test.
  return entries(db.query(
      "SELECT WC_ID, ifnull(WC_Name, '') || ' : ' || ifnull(WC_Description, '') AS WC_ConName FROM WC "
      "LEFT JOIN (SELECT * FROM QuoteModelSetup WHERE ModelSModelID=:Model) AS B ON B.ModelSWCID=WC_ID "
      "WHERE B.ModelSID IS NULL ORDER BY WC_Name COLLATE NOCASE ASC",
      {{":Model", modelId}}));
}

std::vector<TListEntry> costElementsByName(Database& db) {
  std::vector<TListEntry> out;
  // SELECT * is read by column name, so the table's column order does not matter.
  for (const Row& r : db.query("SELECT * FROM CostElement ORDER BY CostElementName COLLATE NOCASE ASC"))
    out.push_back({r.integer("CostElementID"), r.text("CostElementName"), ""});
  return out;
}

std::optional<TPositionFormula> readPositionFormula(Database& db, std::int64_t modelId, std::int64_t centerId,
                                                    std::int64_t costElementId) {
  const auto row = db.queryOne(std::string("SELECT ModelWCFormula, ModelWCisAdder FROM ModelWC") + kPositionWhere,
                               {{":Model", modelId}, {":WC", centerId}, {":CE", costElementId}});
  if (!row) return std::nullopt;
  // The flag is true only for exactly 1; any other stored value reads as false.
  return TPositionFormula{row->text("ModelWCFormula"), row->integer("ModelWCisAdder") == 1};
}

bool savePositionFormula(Database& db, std::int64_t modelId, std::int64_t centerId, std::int64_t costElementId,
                         const std::string& formula, bool isAdder) {
  const int changed =
      db.exec(std::string("UPDATE ModelWC SET ModelWCFormula=:Formula, ModelWCisAdder=:isAdder") + kPositionWhere,
              {{":Formula", formula},
               {":isAdder", isAdder ? 1 : 0},
               {":Model", modelId},
               {":WC", centerId},
               {":CE", costElementId}});
  // exec's count of changed rows decides the result, so an update that matches no position reports
  // false without writing.
  return changed > 0;
}

TPositionOrders positionOrders(Database& db, std::int64_t modelId, std::int64_t centerId,
                               std::int64_t costElementId) {
  // The join also needs the center's QuoteModelSetup row. A ModelWC row whose center is not set up
  // in the model gives no row, and so both orders 0.
  const auto row = db.queryOne(
      "SELECT ModelSWCOrder, ModelWCOrder FROM QuoteModelSetup JOIN ModelWC "
      "ON ModelSWCID=ModelWCWCID AND ModelSModelID=ModelWCModelID "
      "WHERE ModelSModelID=:Model AND ModelSWCID=:WC AND ModelWCCostElement=:CE",
      {{":Model", modelId}, {":WC", centerId}, {":CE", costElementId}});
  if (!row) return {};
  return {row->integer("ModelSWCOrder"), row->integer("ModelWCOrder")};
}

}  // namespace orv
