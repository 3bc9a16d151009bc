// The database file's fourteen tables, their seed rows and the indexes the reads use.

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// sqlite_sequence is the table SQLite adds for AUTOINCREMENT; rowid order follows creation, so the
// names come in the order they were created.
std::vector<std::string> tableNames(Database& db) {
  std::vector<std::string> names;
  for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY rowid"))
    names.push_back(row.text("name"));
  return names;
}

// Reads the first column of the first row; the query must return a row, since the optional is
// dereferenced without a check.
int count(Database& db, const std::string& sql) { return int(db.queryOne(sql)->at(0).toInt()); }

// Opens its own connection, which closes on return; sql IS NOT NULL leaves out the indexes SQLite
// makes by itself for constraints, and the names sort by byte value.
std::vector<std::string> indexNames(const std::string& file) {
  Database db(file);
  std::vector<std::string> names;
  for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name"))
    names.push_back(row.text("name"));
  return names;
}

// Listed in the order indexNames returns: after "Quote", the next bytes M, S and _ sort in that
// order, so Quote_QuoteSetupID comes after QuoteModelSetup_ and QuoteSetup_.
const std::vector<std::string> kIndexNames{"CalcVariable_CalcVarModel",  "ModelWC_ModelWCModelID",
                                           "QuoteModelSetup_ModelSModelID", "QuoteSetup_QS_Package",
                                           "Quote_QuoteSetupID",         "VolumeQuotes_VQ_VolumeID",
                                           "Volumes_VolumePackage"};

// Lists the indexes through a second connection, then drops each one through this one.
void dropIndexes(const std::string& file) {
  Database db(file);
  for (const std::string& name : indexNames(file)) db.exec("DROP INDEX " + name);
}

}  // namespace

class TestSchema : public QObject {
  Q_OBJECT
 private slots:
  void newFileGetsEveryTableAsStored() {
    test::TestEnvironment env(false);
    const std::string file = env.path("new.db");
    // createBaseTables makes new.db from nothing; the test then reads back what it stored.
    createBaseTables(file);
    Database db(file);
    // The stored text is each statement as run, without its closing semicolon; note the
    // TABs of QuoteModel and the blanks of QuoteModelSetup, Quote and VolumeQuotes.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"WC", R"(CREATE TABLE "WC" ("WC_ID" INTEGER,"WC_Name" VARCHAR(64),"WC_Description" TEXT,PRIMARY KEY("WC_ID" AUTOINCREMENT)))"},
        {"CostElement", R"(CREATE TABLE "CostElement" ("CostElementID" INTEGER,"CostElementOrder" INTEGER,"CostElementName" VARCHAR(255),PRIMARY KEY("CostElementID" AUTOINCREMENT)))"},
        {"VariableTable", R"(CREATE TABLE "VariableTable" ("VariableTableID" INTEGER,"VariableTableDateFrom" TEXT,"VariableTableDateTo" TEXT,"VariableTableVarID" INTEGER,"VariableTableVarValue" FLOAT,PRIMARY KEY("VariableTableID" AUTOINCREMENT)))"},
        {"Variables", R"(CREATE TABLE "Variables" ("VariableID" INTEGER,"VariableName" VARCHAR(255),"VariableDescription" VARCHAR(255),"VariableType" INTEGER,PRIMARY KEY("VariableID" AUTOINCREMENT)))"},
        {"VariableType", R"(CREATE TABLE "VariableType" ("VariableTypeID" INTEGER,"VariableTypeName" VARCHAR(128),PRIMARY KEY("VariableTypeID" AUTOINCREMENT)))"},
        {"ModelWC", R"(CREATE TABLE "ModelWC" ("ModelWCID" INTEGER,"ModelWCModelID" INTEGER,"ModelWCWCID" INTEGER,"ModelWCCostElement" INTEGER,"ModelWCFormula" TEXT,"ModelWCOrder" INTEGER,"ModelWCisAdder" INTEGER,PRIMARY KEY("ModelWCID" AUTOINCREMENT)))"},
        {"QuoteModel", "CREATE TABLE \"QuoteModel\" (\"ModelID\" INTEGER,\"ModelName\"\tVARCHAR(128),\"ModelDescription\" TEXT,\"ModelVersion\" INTEGER,\"ModelCurrency\"\tVARCHAR(3),PRIMARY KEY(\"ModelID\" AUTOINCREMENT))"},
        {"QuoteModelSetup", R"(CREATE TABLE "QuoteModelSetup" ("ModelSID" INTEGER,"ModelSModelID" INTEGER, "ModelSWCID" INTEGER,"ModelSWCOrder" INTEGER,PRIMARY KEY("ModelSID" AUTOINCREMENT)))"},
        {"Quote", R"(CREATE TABLE "Quote" ("QuoteID" INTEGER,"QuoteSetupID" INTEGER,"QuoteLine" INTEGER,"QuoteWCID" INTEGER,"QuoteCEID" INTEGER,"QuoteVariable" INTEGER,"QuoteVariableName" TEXT,"QuoteVariableValue" FLOAT,"QuoteVarType" INTEGER,"QuoteAdder" INTEGER,"QuoteOk" INTEGER, "QuoteOrder" INTEGER, PRIMARY KEY("QuoteID" AUTOINCREMENT)))"},
        {"CalcVariable", R"(CREATE TABLE "CalcVariable" ("CalcVarID" INTEGER,"CalcVarVarID" INTEGER,"CalcVarModel" INTEGER,"CalcVarWC" INTEGER,"CalcVarCE" INTEGER,PRIMARY KEY("CalcVarID" AUTOINCREMENT)))"},
        {"QuoteSetup", R"(CREATE TABLE "QuoteSetup" ("QS_ID" INTEGER,"QS_Name" TEXT,"QS_Description" TEXT,"QS_Model" INTEGER,"QS_Date" TEXT,"QS_Package" INTEGER,"QS_Currency" Text,"QS_Locked" INTEGER,PRIMARY KEY("QS_ID" AUTOINCREMENT)))"},
        {"Package", R"(CREATE TABLE "Package" ("Pack_ID" INTEGER,"Pack_Name" TEXT,"Pack_Description" TEXT,PRIMARY KEY("Pack_ID" AUTOINCREMENT)))"},
        {"VolumeQuotes", R"(CREATE TABLE VolumeQuotes (VQ_ID INTEGER PRIMARY KEY AUTOINCREMENT, VQ_VolumeID INTEGER,  VQ_QuoteOrder INTEGER, VQ_QuoteSetupID INTEGER, VQ_QuoteVolume REAL))"},
        {"Volumes", R"(CREATE TABLE Volumes (VolumeID INTEGER PRIMARY KEY AUTOINCREMENT, VolumeName TEXT,VolumePackage INTEGER, VolumeGenVolume REAL, VolumeOrder INTEGER))"},
    };
    // Tables are read in creation order, so the order of creation is itself part of what is
    // checked.
    std::vector<std::pair<std::string, std::string>> stored;
    for (const auto& row : db.query("SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                    "name <> 'sqlite_sequence' ORDER BY rowid"))
      stored.emplace_back(row.text("name"), row.text("sql"));
    QCOMPARE(stored, expected);
    // The seed rows by id: Rate Table first, then Manual Entry with id 1.
    auto types = db.query("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1");
    QCOMPARE(types.size(), size_t(2));
    QCOMPARE(types[0].text("VariableTypeName"), std::string("Rate Table"));
    QCOMPARE(types[1].integer("VariableTypeID"), std::int64_t(1));
    QCOMPARE(types[1].text("VariableTypeName"), std::string("Manual Entry"));
    // Summing the two counts checks that neither WC nor Quote got any rows.
    QCOMPARE(count(db, "SELECT count(*) FROM WC") + count(db, "SELECT count(*) FROM Quote"), 0);
  }

  void secondRunChangesNothing() {
    test::TestEnvironment env;
    Database db(env.database());
    // A row written before the second run; it must survive that run.
    db.exec("INSERT INTO WC (WC_Name) VALUES ('Milling')");
    // createBaseTables opens the file itself while db stays open on it.
    createBaseTables(env.database());
    // Still two seed rows: a second run does not seed VariableType again.
    QCOMPARE(count(db, "SELECT count(*) FROM VariableType"), 2);
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  void onlyMissingTablesAreCreated() {
    test::TestEnvironment env;
    {
      Database db(env.database());
      db.exec("DROP TABLE Volumes");
      db.exec("DROP TABLE VolumeQuotes");
      // Leaves VariableType with one row, so the run below must not add seed rows to a table that
      // already has any.
      db.exec("DELETE FROM VariableType WHERE VariableTypeID=1");
    }
    createBaseTables(env.database());
    Database db(env.database());
    // Both dropped tables are back, fourteen in all.
    QCOMPARE(tableNames(db).size(), size_t(14));
    QCOMPARE(count(db, "SELECT count(*) FROM VariableType"), 1);  // existing table left alone
  }

  // A run that fails halfway leaves none of its tables behind; a later table that
  // cannot be created here stands in for a full disk.
  void failedRunLeavesNoTable() {
    test::TestEnvironment env(false);
    const std::string file = env.path("half.db");
    {
      Database db = Database::openOrCreate(file);
      // A view named Volumes makes the creation of the table Volumes, the last in the expected
      // order above, fail after every table before it has been created.
      db.exec("CREATE VIEW Volumes AS SELECT 1 AS VolumeID");
    }
    try {
      createBaseTables(file);
      // Reached only if createBaseTables returns normally.
      QFAIL("no DbError");
    } catch (const DbError& e) {
      // The error text names the file, so the message shows which database failed.
      QVERIFY2(std::string(e.what()).find(file) != std::string::npos, e.what());
    }
    Database db(file);
    // None of the thirteen tables created before Volumes remains, so the run's creates were undone
    // together.
    QCOMPARE(tableNames(db), std::vector<std::string>());
    // The view itself is left as it was.
    QCOMPARE(count(db, "SELECT count(*) FROM sqlite_master WHERE name='Volumes' AND type='view'"), 1);
  }

  // An earlier run that stopped right after creating VariableType left it empty; the
  // next run gives it its two rows and touches nothing else.
  void emptyVariableTypeGetsItsRows() {
    test::TestEnvironment env;
    {
      Database db(env.database());
      // VariableType is emptied while a WC row is added; the run must refill the first and leave
      // the second alone.
      db.exec("DELETE FROM VariableType");
      db.exec("INSERT INTO WC (WC_Name) VALUES ('Milling')");
    }
    createBaseTables(env.database());
    Database db(env.database());
    auto types = db.query("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1");
    QCOMPARE(types.size(), size_t(2));
    // The seed ids are 0 for Rate Table and 1 for Manual Entry.
    QCOMPARE(types[0].integer("VariableTypeID"), std::int64_t(0));
    QCOMPARE(types[0].text("VariableTypeName"), std::string("Rate Table"));
    QCOMPARE(types[1].integer("VariableTypeID"), std::int64_t(1));
    QCOMPARE(types[1].text("VariableTypeName"), std::string("Manual Entry"));
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  // A new file reads a quote's lines, a model's rows, a package's quotes and scenarios and
  // a scenario's quotes through an index each.
  void newFileGetsTheIndexes() {
    test::TestEnvironment env(false);
    const std::string file = env.path("new.db");
    createBaseTables(file);
    QCOMPARE(indexNames(file), kIndexNames);
    Database db(file);
    // EXPLAIN QUERY PLAN describes how SQLite would run the query; the detail of its first row
    // names the index it uses for QuoteSetupID.
    const auto plan = db.query("EXPLAIN QUERY PLAN SELECT QuoteID FROM Quote WHERE QuoteSetupID=1 ORDER BY QuoteOrder");
    QVERIFY(!plan.empty());
    QCOMPARE(plan.front().text("detail"), std::string("SEARCH Quote USING INDEX Quote_QuoteSetupID (QuoteSetupID=?)"));
  }

  // A file from before the indexes gets them, and nothing else changes; a second run
  // writes nothing.
  void missingIndexesAreAdded() {
    test::TestEnvironment env;
    // Drops all seven indexes, giving a file without them.
    dropIndexes(env.database());
    {
      Database db(env.database());
      // A row written before the indexes come back; it must remain afterwards.
      db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (7, 'Weight')");
    }
    // addMissingIndexes returns true once the indexes are in place.
    QVERIFY(addMissingIndexes(env.database()));
    QCOMPARE(indexNames(env.database()), kIndexNames);
    Database db(env.database());
    QCOMPARE(tableNames(db).size(), size_t(14));
    QCOMPARE(count(db, "SELECT count(*) FROM Quote WHERE QuoteSetupID=7 AND QuoteVariableName='Weight'"), 1);
    // The modification time before the second run; if it is unchanged afterwards, the second run
    // did not write to the file.
    const auto before = std::filesystem::last_write_time(env.database());
    const int changes = count(db, "SELECT total_changes()");
    QVERIFY(addMissingIndexes(env.database()));
    QCOMPARE(std::filesystem::last_write_time(env.database()), before);
    QCOMPARE(count(db, "SELECT total_changes()"), changes);
  }

  // A file that cannot be written, or is no database, stays as it is, and the check
  // says so instead of failing; one with a table of its own shape gets the other indexes.
  void filesThatTakeNoIndex_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("indexes");
    // A read-only file and a text file take no index, and the check returns false instead of
    // throwing.
    QTest::newRow("read-only") << "read-only" << false << QStringList();
    QTest::newRow("no database") << "text" << false << QStringList();
    // A table named quote in lower case counts as Quote, since SQLite table names ignore case, but
    // it has no QuoteSetupID column: that one index is left out and the check returns false, while
    // the six others are created.
    QTest::newRow("a Quote table of another shape")
        << "other Quote" << false
        << QStringList{"CalcVariable_CalcVarModel", "ModelWC_ModelWCModelID", "QuoteModelSetup_ModelSModelID",
                       "QuoteSetup_QS_Package", "VolumeQuotes_VQ_VolumeID", "Volumes_VolumePackage"};
    // Without Volumes and VolumeQuotes their two indexes are skipped, yet the check returns true,
    // so a missing table does not count as a failure.
    QTest::newRow("no scenario tables")
        << "no scenarios" << true
        << QStringList{"CalcVariable_CalcVarModel", "ModelWC_ModelWCModelID", "QuoteModelSetup_ModelSModelID",
                       "QuoteSetup_QS_Package", "Quote_QuoteSetupID"};
  }
  void filesThatTakeNoIndex() {
    QFETCH(QString, kind);
    QFETCH(bool, added);
    QFETCH(QStringList, indexes);
    test::TestEnvironment env;
    const std::string file = env.database();
    // Every case starts from a file without indexes.
    dropIndexes(file);
    {
      Database db(file);
      if (kind == "other Quote") {
        db.exec("DROP TABLE Quote");
        db.exec("CREATE TABLE quote (x INTEGER)");
      }
      if (kind == "no scenarios") {
        db.exec("DROP TABLE Volumes");
        db.exec("DROP TABLE VolumeQuotes");
      }
    }
    // Once every connection is closed, the file is overwritten with text, so it is no database at
    // all.
    if (kind == "text") std::ofstream(file, std::ios::trunc) << "not a database";
    {
      // readOnly lives until the end of this block, so the index listing below runs after it is
      // gone.
      std::optional<test::ReadOnlyFile> readOnly;
      if (kind == "read-only") readOnly.emplace(file);
      QCOMPARE(addMissingIndexes(file), added);
      if (kind == "read-only") {
        Database db(file);  // opens and reads as before
        QCOMPARE(count(db, "SELECT count(*) FROM VariableType"), 2);
      }
    }
    // A text file has no index list to read.
    if (kind == "text") return;
    QStringList names;
    for (const std::string& n : indexNames(file)) names << QString::fromStdString(n);
    QCOMPARE(names, indexes);
  }

  // Another program holds the write lock: the check waits for it once, not once per
  // index, and writes nothing; once the lock is gone the next check adds all seven.
  void lockedFileIsWaitedForOnce() {
    test::TestEnvironment env;
    dropIndexes(env.database());
    // Half a second of busy wait, which sets the time limit below.
    connectionSettings.busyTimeout = std::chrono::milliseconds(500);
    {
      Database other(env.database());
      other.exec("BEGIN IMMEDIATE");  // released as the connection closes
      QElapsedTimer clock;
      clock.start();
      // other holds the write lock, so the check returns false without adding anything.
      QVERIFY(!addMissingIndexes(env.database()));
      // One wait takes about 500 ms, while waiting once per index would take about 7 × 500 = 3500
      // ms, above the 1500 ms allowed.
      QVERIFY2(clock.elapsed() < 3 * 500, QByteArray::number(clock.elapsed()));
    }
    // Leaving the block closed other and released its lock; the refused check wrote no index.
    QCOMPARE(indexNames(env.database()), std::vector<std::string>());
    QVERIFY(addMissingIndexes(env.database()));
    QCOMPARE(indexNames(env.database()), kIndexNames);
  }

  void tableNameTestIgnoresCase() {
    test::TestEnvironment env(false);
    const std::string file = env.path("lower.db");
    {
      Database db = Database::openOrCreate(file);
      // A table wc in lower case with a single column x, unlike the schema's WC.
      db.exec("CREATE TABLE wc (x INTEGER)");
    }
    // wc counts as WC, so createBaseTables neither makes a second table nor fails on the name.
    createBaseTables(file);
    Database db(file);
    // There is exactly one table named wc in any case, and it still has its column x.
    QCOMPARE(count(db, "SELECT count(*) FROM sqlite_master WHERE lower(name)='wc'"), 1);
    QVERIFY(db.queryOne("SELECT sql FROM sqlite_master WHERE lower(name)='wc'")->text("sql").find("x INTEGER") !=
            std::string::npos);
  }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
