#include "core/Schema.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/Errors.h"

namespace orv::schema {

// sqlite_master keeps each statement's text as it was run, so these must stay byte for
// byte as they are, the TAB characters of QuoteModel included.
const std::array<TableStatement, 14> kTables{{
    {"WC",
     R"sql(CREATE TABLE "WC" ("WC_ID" INTEGER,"WC_Name" VARCHAR(64),"WC_Description" TEXT,PRIMARY KEY("WC_ID" AUTOINCREMENT));)sql"},
    {"CostElement",
     R"sql(CREATE TABLE "CostElement" ("CostElementID" INTEGER,"CostElementOrder" INTEGER,"CostElementName" VARCHAR(255),PRIMARY KEY("CostElementID" AUTOINCREMENT));)sql"},
    {"VariableTable",
     R"sql(CREATE TABLE "VariableTable" ("VariableTableID" INTEGER,"VariableTableDateFrom" TEXT,"VariableTableDateTo" TEXT,"VariableTableVarID" INTEGER,"VariableTableVarValue" FLOAT,PRIMARY KEY("VariableTableID" AUTOINCREMENT));)sql"},
    {"Variables",
     R"sql(CREATE TABLE "Variables" ("VariableID" INTEGER,"VariableName" VARCHAR(255),"VariableDescription" VARCHAR(255),"VariableType" INTEGER,PRIMARY KEY("VariableID" AUTOINCREMENT));)sql"},
    {"VariableType",
     R"sql(CREATE TABLE "VariableType" ("VariableTypeID" INTEGER,"VariableTypeName" VARCHAR(128),PRIMARY KEY("VariableTypeID" AUTOINCREMENT));)sql"},
    {"ModelWC",
     R"sql(CREATE TABLE "ModelWC" ("ModelWCID" INTEGER,"ModelWCModelID" INTEGER,"ModelWCWCID" INTEGER,"ModelWCCostElement" INTEGER,"ModelWCFormula" TEXT,"ModelWCOrder" INTEGER,"ModelWCisAdder" INTEGER,PRIMARY KEY("ModelWCID" AUTOINCREMENT));)sql"},
    {"QuoteModel",
     R"sql(CREATE TABLE "QuoteModel" ("ModelID" INTEGER,"ModelName")sql" "\t" R"sql(VARCHAR(128),"ModelDescription" TEXT,"ModelVersion" INTEGER,"ModelCurrency")sql" "\t" R"sql(VARCHAR(3),PRIMARY KEY("ModelID" AUTOINCREMENT));)sql"},
    {"QuoteModelSetup",
     R"sql(CREATE TABLE "QuoteModelSetup" ("ModelSID" INTEGER,"ModelSModelID" INTEGER, "ModelSWCID" INTEGER,"ModelSWCOrder" INTEGER,PRIMARY KEY("ModelSID" AUTOINCREMENT));)sql"},
    {"Quote",
     R"sql(CREATE TABLE "Quote" ("QuoteID" INTEGER,"QuoteSetupID" INTEGER,"QuoteLine" INTEGER,"QuoteWCID" INTEGER,"QuoteCEID" INTEGER,"QuoteVariable" INTEGER,"QuoteVariableName" TEXT,"QuoteVariableValue" FLOAT,"QuoteVarType" INTEGER,"QuoteAdder" INTEGER,"QuoteOk" INTEGER, "QuoteOrder" INTEGER, PRIMARY KEY("QuoteID" AUTOINCREMENT));)sql"},
    {"CalcVariable",
     R"sql(CREATE TABLE "CalcVariable" ("CalcVarID" INTEGER,"CalcVarVarID" INTEGER,"CalcVarModel" INTEGER,"CalcVarWC" INTEGER,"CalcVarCE" INTEGER,PRIMARY KEY("CalcVarID" AUTOINCREMENT));)sql"},
    {"QuoteSetup",
     R"sql(CREATE TABLE "QuoteSetup" ("QS_ID" INTEGER,"QS_Name" TEXT,"QS_Description" TEXT,"QS_Model" INTEGER,"QS_Date" TEXT,"QS_Package" INTEGER,"QS_Currency" Text,"QS_Locked" INTEGER,PRIMARY KEY("QS_ID" AUTOINCREMENT));)sql"},
    {"Package",
     R"sql(CREATE TABLE "Package" ("Pack_ID" INTEGER,"Pack_Name" TEXT,"Pack_Description" TEXT,PRIMARY KEY("Pack_ID" AUTOINCREMENT));)sql"},
    {"VolumeQuotes",
     R"sql(CREATE TABLE VolumeQuotes (VQ_ID INTEGER PRIMARY KEY AUTOINCREMENT, VQ_VolumeID INTEGER,  VQ_QuoteOrder INTEGER, VQ_QuoteSetupID INTEGER, VQ_QuoteVolume REAL);)sql"},
    {"Volumes",
     R"sql(CREATE TABLE Volumes (VolumeID INTEGER PRIMARY KEY AUTOINCREMENT, VolumeName TEXT,VolumePackage INTEGER, VolumeGenVolume REAL, VolumeOrder INTEGER);)sql"},
}};

const std::array<std::string_view, 2> kVariableTypeSeed{
    R"sql(INSERT INTO VariableType (VariableTypeID, VariableTypeName) VALUES (0, "Rate Table"))sql",
    R"sql(INSERT INTO VariableType (VariableTypeID, VariableTypeName) VALUES (1, "Manual Entry");)sql",
};

const std::array<IndexStatement, 7> kIndexes{{
    {"Quote", "Quote_QuoteSetupID", "CREATE INDEX IF NOT EXISTS Quote_QuoteSetupID ON Quote (QuoteSetupID)"},
    {"ModelWC", "ModelWC_ModelWCModelID",
     "CREATE INDEX IF NOT EXISTS ModelWC_ModelWCModelID ON ModelWC (ModelWCModelID)"},
    {"QuoteModelSetup", "QuoteModelSetup_ModelSModelID",
     "CREATE INDEX IF NOT EXISTS QuoteModelSetup_ModelSModelID ON QuoteModelSetup (ModelSModelID)"},
    {"CalcVariable", "CalcVariable_CalcVarModel",
     "CREATE INDEX IF NOT EXISTS CalcVariable_CalcVarModel ON CalcVariable (CalcVarModel)"},
    {"QuoteSetup", "QuoteSetup_QS_Package",
     "CREATE INDEX IF NOT EXISTS QuoteSetup_QS_Package ON QuoteSetup (QS_Package)"},
    {"Volumes", "Volumes_VolumePackage", "CREATE INDEX IF NOT EXISTS Volumes_VolumePackage ON Volumes (VolumePackage)"},
    {"VolumeQuotes", "VolumeQuotes_VQ_VolumeID",
     "CREATE INDEX IF NOT EXISTS VolumeQuotes_VQ_VolumeID ON VolumeQuotes (VQ_VolumeID)"},
}};

}  // namespace orv::schema

namespace orv {
namespace {

// The indexes the file lacks on tables it has (table names ignore letter case, as the
// table test does), in one read of the schema.
std::vector<std::string_view> missingIndexes(Database& db) {
  std::set<std::string> indexes, tables;
  db.forEachRow("SELECT type, lower(name) FROM sqlite_master WHERE type IN ('index', 'table')", {},
                [&](const RowView& r) { (r.text(0) == "index" ? indexes : tables).insert(r.text(1)); });
  auto lowered = [](std::string_view name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::vector<std::string_view> missing;
  for (const auto& index : schema::kIndexes)
    if (!indexes.count(lowered(index.name)) && tables.count(lowered(index.table))) missing.push_back(index.create);
  return missing;
}

// Creates the indexes, each on a savepoint of its own, so that one that cannot be made (a
// table of that name with other columns, a file that cannot be written) leaves the
// others and the tables as they are. A lock held elsewhere ends the run (DbBusy goes on
// up): one busy wait is enough. True when every one was made.
bool createIndexes(Database& db, const std::vector<std::string_view>& creates) {
  bool all = true;
  for (std::string_view create : creates) {
    try {
      Transaction step(db);
      db.exec(create);
      step.commit();
    } catch (const DbBusy&) {
      throw;
    } catch (const DbError&) {
      all = false;
    }
  }
  return all;
}

}  // namespace

void createBaseTables(const std::string& path) {
  Database db = Database::openOrCreate(path);
  // All or nothing: a run that fails halfway (a full disk) must not leave a file that
  // has some of the tables, or VariableType without its rows.
  Transaction transaction(db);
  for (const auto& [table, create] : schema::kTables)
    if (!db.tableExists(table)) db.exec(create);
  // Empty also when an earlier run stopped between creating the table and seeding it.
  if (!db.queryOne("SELECT 1 FROM VariableType LIMIT 1"))
    for (auto seed : schema::kVariableTypeSeed) db.exec(seed);
  createIndexes(db, missingIndexes(db));
  transaction.commit();
}

bool addMissingIndexes(const std::string& path) {
  try {
    Database db(path);
    const std::vector<std::string_view> missing = missingIndexes(db);
    if (missing.empty()) return true;  // the common case: nothing is written
    // The write lock once for all of them: a file that another program holds is used
    // without them after one busy wait, and the next start adds them.
    Transaction transaction(db);
    const bool all = createIndexes(db, missing);
    transaction.commit();
    return all;
  } catch (const std::exception&) {
    return false;  // no database, or locked: the reads do without
  }
}

}  // namespace orv
