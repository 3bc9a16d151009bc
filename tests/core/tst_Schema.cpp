// The database file: its fourteen tables, the seed rows, and the gateway's refusal to
// create or accept anything that is not an existing SQLite file.

#include <QtTest>
#include <fstream>
#include <filesystem>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "tests/fixtures/TempDatabase.h"

using namespace orv;

namespace {

std::vector<std::string> tableNames(Database& db) {
  std::vector<std::string> names;
  for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY rowid"))
    names.push_back(row.text("name"));
  return names;
}

int count(Database& db, const std::string& sql) { return int(db.queryOne(sql)->at(0).toInt()); }

}  // namespace

class TestSchema : public QObject {
  Q_OBJECT
 private slots:
  void newFileGetsEveryTableAsStored() {
    test::TempDatabase env(false);
    const std::string file = env.path("new.db");
    createBaseTables(file);
    Database db(file);
    std::vector<std::string> expected;
    for (const auto& t : schema::kTables) expected.emplace_back(t.table);
    QCOMPARE(tableNames(db), expected);
    // The stored text is the statement without its closing semicolon.
    for (const auto& [table, create] : schema::kTables) {
      auto row = db.queryOne("SELECT sql FROM sqlite_master WHERE name=:n", {{":n", std::string(table)}});
      QVERIFY(row);
      std::string statement(create);
      statement.pop_back();
      QCOMPARE(row->text("sql"), statement);
    }
    QVERIFY(std::string(schema::kTables[6].create).find("\"ModelName\"\tVARCHAR(128)") != std::string::npos);
    auto types = db.query("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1");
    QCOMPARE(types.size(), size_t(2));
    QCOMPARE(types[0].text("VariableTypeName"), std::string("Rate Table"));
    QCOMPARE(types[1].integer("VariableTypeID"), std::int64_t(1));
    QCOMPARE(types[1].text("VariableTypeName"), std::string("Manual Entry"));
    QCOMPARE(count(db, "SELECT count(*) FROM WC") + count(db, "SELECT count(*) FROM Quote"), 0);
  }

  void secondRunChangesNothing() {
    test::TempDatabase env;
    Database db(env.database());
    db.exec("INSERT INTO WC (WC_Name) VALUES ('Milling')");
    createBaseTables(env.database());
    QCOMPARE(count(db, "SELECT count(*) FROM VariableType"), 2);
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  void onlyMissingTablesAreCreated() {
    test::TempDatabase env;
    {
      Database db(env.database());
      db.exec("DROP TABLE Volumes");
      db.exec("DROP TABLE VolumeQuotes");
      db.exec("DELETE FROM VariableType WHERE VariableTypeID=1");
    }
    createBaseTables(env.database());
    Database db(env.database());
    QCOMPARE(tableNames(db).size(), size_t(14));
    QCOMPARE(count(db, "SELECT count(*) FROM VariableType"), 1);  // existing table left alone
  }

  // A run that fails halfway leaves none of its tables behind; a later table that
  // cannot be created here stands in for a full disk.
  void failedRunLeavesNoTable() {
    test::TempDatabase env(false);
    const std::string file = env.path("half.db");
    {
      Database db = Database::openOrCreate(file);
      db.exec("CREATE VIEW Volumes AS SELECT 1 AS VolumeID");
    }
    try {
      createBaseTables(file);
      QFAIL("no DbError");
    } catch (const DbError& e) {
      QVERIFY2(std::string(e.what()).find(file) != std::string::npos, e.what());
    }
    Database db(file);
    QCOMPARE(tableNames(db), std::vector<std::string>());
    QCOMPARE(count(db, "SELECT count(*) FROM sqlite_master WHERE name='Volumes' AND type='view'"), 1);
  }

  // An earlier run that stopped right after creating VariableType left it empty; the
  // next run gives it its two rows and touches nothing else.
  void emptyVariableTypeGetsItsRows() {
    test::TempDatabase env;
    {
      Database db(env.database());
      db.exec("DELETE FROM VariableType");
      db.exec("INSERT INTO WC (WC_Name) VALUES ('Milling')");
    }
    createBaseTables(env.database());
    Database db(env.database());
    auto types = db.query("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1");
    QCOMPARE(types.size(), size_t(2));
    QCOMPARE(types[0].integer("VariableTypeID"), std::int64_t(0));
    QCOMPARE(types[0].text("VariableTypeName"), std::string("Rate Table"));
    QCOMPARE(types[1].integer("VariableTypeID"), std::int64_t(1));
    QCOMPARE(types[1].text("VariableTypeName"), std::string("Manual Entry"));
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  void tableNameTestIgnoresCase() {
    test::TempDatabase env(false);
    const std::string file = env.path("lower.db");
    {
      Database db = Database::openOrCreate(file);
      db.exec("CREATE TABLE wc (x INTEGER)");
    }
    createBaseTables(file);
    Database db(file);
    QCOMPARE(count(db, "SELECT count(*) FROM sqlite_master WHERE lower(name)='wc'"), 1);
    QVERIFY(db.queryOne("SELECT sql FROM sqlite_master WHERE lower(name)='wc'")->text("sql").find("x INTEGER") !=
            std::string::npos);
  }

  void refusesWhatIsNoDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty path") << "empty";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("text file") << "text";
    QTest::newRow("folder") << "folder";
  }
  void refusesWhatIsNoDatabase() {
    QFETCH(QString, kind);
    test::TempDatabase env(false);
    std::string path;
    if (kind == "missing") path = env.path("gone.db");
    if (kind == "text") {
      path = env.path("notes.txt");
      std::ofstream(path) << "not a database, just some text that is long enough to matter\n";
    }
    if (kind == "folder") path = env.path("");
    try {
      Database db(path);
      QFAIL("opened");
    } catch (const DbError& e) {
      if (!path.empty()) QVERIFY2(std::string(e.what()).find(path) != std::string::npos, e.what());
    }
    if (kind == "missing") QVERIFY(!std::filesystem::exists(path));
    if (kind == "text") {
      QVERIFY_THROWS_EXCEPTION(DbError, createBaseTables(path));
    }
  }

  void realToIntegerClampsAsSqlite_data() {
    QTest::addColumn<double>("real");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("fraction") << -2.75 << qint64(-2);
    QTest::newRow("too large") << 1e30 << std::numeric_limits<qint64>::max();
    QTest::newRow("too small") << -1e30 << std::numeric_limits<qint64>::min();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << std::numeric_limits<qint64>::max();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
  }
  void realToIntegerClampsAsSqlite() {
    QFETCH(double, real);
    QFETCH(qint64, expected);
    QCOMPARE(qint64(Value(real).toInt()), expected);
  }

  void transactionRollsBackUnlessCommitted() {
    test::TempDatabase env;
    Database db(env.database());
    try {
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "A"}});
      db.exec("INSERT INTO NoSuchTable VALUES (1)");
      t.commit();
    } catch (const DbError&) {
    }
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 0);
    {
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "it's \"quoted\""}});
      QCOMPARE(db.lastInsertId(), std::int64_t(1));
      t.commit();
    }
    QCOMPARE(db.queryOne("SELECT WC_Name FROM WC")->text("WC_Name"), std::string("it's \"quoted\""));
  }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
