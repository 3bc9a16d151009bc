/*
 * Answers the in-use and name-taken questions by running existence queries that use LIMIT 1 and
 * checking whether any row comes back. anyRow binds each query's ":id" to one value and stops at
 * the first query that finds a row, so later tables are not queried. nameTaken leaves out the
 * row's own id, so keeping a row's current name is not counted as a clash. isNameExists also
 * reports the next free version number of a model name.
 */
#include "core/InUse.h"

#include <initializer_list>

#include "core/Database.h"

namespace orv {
namespace {

// True when any of the queries returns a row for ":id".
bool anyRow(Database& db, std::initializer_list<const char*> queries, const Value& id) {
  // Queries run in list order. A failing query throws out of the loop, and the queries after it
  // are not run.
  for (const char* sql : queries)
    if (db.queryOne(sql, {{":id", id}})) return true;
  return false;
}

// True when the query returns a row for ":name" and ":id".
bool nameTaken(Database& db, const char* sql, const std::string& name, std::int64_t id) {
  return db.queryOne(sql, {{":name", name}, {":id", id}}).has_value();
}

}  // namespace

bool isWCExists(Database& db, std::int64_t centerId) {
  return anyRow(db,
                {"SELECT 1 FROM QuoteModelSetup WHERE ModelSWCID=:id LIMIT 1",
                 "SELECT 1 FROM Quote WHERE QuoteWCID=:id LIMIT 1"},
                centerId);
}

bool isCostExists(Database& db, std::int64_t costElementId) {
  return anyRow(db,
                {"SELECT 1 FROM ModelWC WHERE ModelWCCostElement=:id LIMIT 1",
                 "SELECT 1 FROM Quote WHERE QuoteCEID=:id LIMIT 1",
                 "SELECT 1 FROM CalcVariable WHERE CalcVarCE=:id LIMIT 1"},
                costElementId);
}

bool isVariableNameUsed(Database& db, const std::string& name) {
  // The name is bound as ":id" and wrapped in brackets inside SQL. instr treats "%" and "_" as
  // plain characters, which LIKE would not. lower on both sides removes letter case from the
  // match.
  return anyRow(db, {"SELECT 1 FROM ModelWC WHERE instr(lower(ModelWCFormula), lower('[' || :id || ']')) > 0 LIMIT 1"},
                name);
}

bool isModelUsed(Database& db, std::int64_t modelId) {
  return anyRow(db,
                {"SELECT 1 FROM QuoteModelSetup WHERE ModelSModelID=:id LIMIT 1",
                 "SELECT 1 FROM QuoteSetup WHERE QS_Model=:id LIMIT 1"},
                modelId);
}

bool isPackageUsed(Database& db, std::int64_t packageId) {
  return anyRow(db, {"SELECT 1 FROM QuoteSetup WHERE QS_Package=:id LIMIT 1"}, packageId);
}

bool isCenterNameTaken(Database& db, const std::string& name, std::int64_t id) {
  // Passing an id that matches no row turns this into a plain check of whether the name exists at
  // all.
  return nameTaken(db, "SELECT 1 FROM WC WHERE WC_Name=:name AND WC_ID<>:id LIMIT 1", name, id);
}

bool isPackageNameTaken(Database& db, const std::string& name, std::int64_t id) {
  return nameTaken(db, "SELECT 1 FROM Package WHERE Pack_Name=:name AND Pack_ID<>:id LIMIT 1", name, id);
}

bool isVariableNameTaken(Database& db, const std::string& name, std::int64_t id) {
  return nameTaken(db, "SELECT 1 FROM Variables WHERE VariableName=:name AND VariableID<>:id LIMIT 1", name, id);
}

bool isNameExists(Database& db, const std::string& name, std::int64_t& version) {
  const auto row = db.queryOne(
      "SELECT ModelVersion FROM QuoteModel WHERE ModelName=:name ORDER BY ModelVersion DESC LIMIT 1",
      {{":name", name}});
  // ORDER BY DESC LIMIT 1 returns the highest version. If versions 1 and 3 exist, version becomes
  // 4. If no model has this name, version is 1 and the function returns false.
  version = row ? row->integer("ModelVersion") + 1 : 1;
  return row.has_value();
}

}  // namespace orv
