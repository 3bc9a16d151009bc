// The database gateway: it opens only existing SQLite files, binds every value, reads
// values as SQLite converts them, and keeps a write of several statements whole.

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

std::int64_t count(Database& db, const std::string& sql) { return db.queryOne(sql)->at(0).toInt(); }

}  // namespace

class TestDatabase : public QObject {
  Q_OBJECT
 private slots:
  void refusesWhatIsNoDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty path") << "empty";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("text file") << "text";
    QTest::newRow("folder") << "folder";
  }
  void refusesWhatIsNoDatabase() {
    QFETCH(QString, kind);
    test::TestEnvironment env(false);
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
    if (kind == "text") QVERIFY_THROWS_EXCEPTION(DbError, createBaseTables(path));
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

  void boundTextIsStoredVerbatim() {
    test::TestEnvironment env;
    Database db(env.database());
    const std::string hostile = "x'); DROP TABLE WC; --\"%_";
    db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", hostile}});
    QCOMPARE(db.queryOne("SELECT WC_Name FROM WC WHERE WC_Name=:n", {{":n", hostile}})->text("WC_Name"), hostile);
    QVERIFY(db.tableExists("wc"));
  }

  void transactionRollsBackUnlessCommitted() {
    test::TestEnvironment env;
    Database db(env.database());
    try {
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "A"}});
      db.exec("INSERT INTO NoSuchTable VALUES (1)");
      t.commit();
    } catch (const DbError&) {
    }
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 0);
    QVERIFY(!db.inTransaction());
    {
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "B"}});
      t.commit();
    }
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  // A rule that keeps its own writes whole can be one step of a larger write: a failed
  // inner step undoes only itself, and nothing stands before the outer commit.
  void innerTransactionIsASavepoint() {
    test::TestEnvironment env;
    Database db(env.database());
    Database other(env.database());
    {
      Transaction outer(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES ('outer')");
      {
        Transaction inner(db);
        db.exec("INSERT INTO WC (WC_Name) VALUES ('kept')");
        inner.commit();
      }
      try {
        Transaction inner(db);
        db.exec("INSERT INTO WC (WC_Name) VALUES ('undone')");
        throw DbError("step failed");
      } catch (const DbError&) {
      }
      QVERIFY(db.inTransaction());
      QCOMPARE(count(other, "SELECT count(*) FROM WC"), 0);  // nothing committed yet
      outer.commit();
    }
    QCOMPARE(count(other, "SELECT group_concat(WC_Name) = 'outer,kept' FROM WC"), 1);

    // Without the outer commit even the committed inner step is gone.
    {
      Transaction outer(db);
      Transaction inner(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES ('lost')");
      inner.commit();
    }
    QCOMPARE(count(other, "SELECT count(*) FROM WC"), 2);
  }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_Database.moc"
