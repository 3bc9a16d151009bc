// The database gateway: it opens only existing SQLite files, binds every value, reads
// values as SQLite converts them, and keeps a write of several statements whole.

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Schema.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// Runs a query that yields one row and reads its first column as an integer; the result of
// queryOne is dereferenced directly, so the query must return a row, as count(*) always does.
std::int64_t count(Database& db, const std::string& sql) { return db.queryOne(sql)->at(0).toInt(); }

}  // namespace

// Each slot opens its own TestEnvironment, so no database file or table contents carry over from
// one test to the next.
class TestDatabase : public QObject {
  Q_OBJECT
 private slots:
  // Each row names a kind of path that is not an SQLite database; the test builds the path from
  // that kind.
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
    // The "empty" kind never assigns a path, so it stays the empty string.
    std::string path;
    if (kind == "missing") path = env.path("gone.db");
    if (kind == "text") {
      path = env.path("notes.txt");
      // The temporary stream is flushed and closed at the end of this statement, so the file is
      // complete before Database tries to open it.
      std::ofstream(path) << "not a database, just some text that is long enough to matter\n";
    }
    // An empty name gives the environment's directory, so this kind opens a folder.
    if (kind == "folder") path = env.path("");
    try {
      Database db(path);
      QFAIL("opened");
    } catch (const DbError& e) {
      // The message must name the path. The empty path is skipped because find of an empty string
      // always succeeds at position 0, so that check would prove nothing.
      if (!path.empty()) QVERIFY2(std::string(e.what()).find(path) != std::string::npos, e.what());
    }
    // A failed open must not leave a new file behind, although a plain SQLite open creates a
    // missing file by default.
    if (kind == "missing") QVERIFY(!std::filesystem::exists(path));
    // createBaseTables must also refuse the text file with a DbError.
    if (kind == "text") QVERIFY_THROWS_EXCEPTION(DbError, createBaseTables(path));
  }

  // Reals become integers by truncation toward zero (-2.75 gives -2) and saturate at the int64
  // limits; infinity saturates upward and NaN gives 0.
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
    // The cast to qint64 makes both sides of QCOMPARE the same type.
    QCOMPARE(qint64(Value(real).toInt()), expected);
  }

  // A row stepped through reads each stored value as a materialised row reads it.
  void steppedRowsReadAsMaterialisedRows_data() {
    QTest::addColumn<QString>("stored");  // an SQL literal
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "42" << qint64(42) << 42.0 << "42";
    QTest::newRow("real") << "2.5" << qint64(2) << 2.5 << "2.5";
    // The text of a large real is the form SQLite prints, "1e+30", and its integer saturates at
    // the int64 maximum.
    QTest::newRow("large real") << "1e30" << std::numeric_limits<qint64>::max() << 1e30 << "1e+30";
    QTest::newRow("null") << "NULL" << qint64(0) << 0.0 << "";
    // A text is read as far as its leading number goes: " 12.5abc" gives the integer 12 and the
    // real 12.5.
    QTest::newRow("text with a number") << "' 12.5abc'" << qint64(12) << 12.5 << " 12.5abc";
    QTest::newRow("text without one") << "'abc'" << qint64(0) << 0.0 << "abc";
    // fromLatin1 with an explicit length keeps the NUL byte in the expected text.
    QTest::newRow("blob") << "x'41420043'" << qint64(0) << 0.0 << QString::fromLatin1("AB\0C", 4);
  }
  void steppedRowsReadAsMaterialisedRows() {
    QFETCH(QString, stored);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QFETCH(QString, text);
    test::TestEnvironment env;
    Database db(env.database());
    // The bound :p column checks that both reading paths bind parameters the same way.
    const std::string sql = "SELECT " + stored.toStdString() + " AS v, :p AS p";
    const Row row = *db.queryOne(sql, {{":p", 7}});
    int rows = 0;
    // A failing QCOMPARE inside the callback returns only from the lambda. The row count
    // afterwards shows the callback ran, and ran once.
    db.forEachRow(sql, {{":p", 7}}, [&](const RowView& r) {
      ++rows;
      QCOMPARE(qint64(r.integer(0)), integer);
      QCOMPARE(r.real(0), real);
      QCOMPARE(QString::fromStdString(r.text(0)), text);
      QCOMPARE(r.isNull(0), row.at(0).isNull());
      QCOMPARE(r.isInteger(0), row.at(0).isInteger());
      QCOMPARE(r.isReal(0), row.at(0).isReal());
      QCOMPARE(r.isText(0), stored.startsWith('\''));  // a blob reads as text, but is none
      // Comparing the variants checks that the stepped value has the same stored type and content
      // as the materialised one, not just the same conversions.
      QVERIFY(r.value(0).variant() == row.at(0).variant());
      QCOMPARE(r.integer(1), std::int64_t(7));
    });
    QCOMPARE(rows, 1);
    QCOMPARE(qint64(row.at(0).toInt()), integer);
    QCOMPARE(row.at(0).toDouble(), real);
    QCOMPARE(QString::fromStdString(row.at(0).toText()), text);
  }

  // A stored value as a number (a quantity, a rate): a text only when the whole of it is
  // a number as SQLite writes one, whatever the user's decimal separator; a blob never.
  void storedNumbers_data() {
    QTest::addColumn<QString>("stored");  // an SQL literal, read without a column's affinity
    QTest::addColumn<QVariant>("number");  // invalid: none
    const QVariant none;
    const double inf = std::numeric_limits<double>::infinity();
    // An integer counts as a number and comes back as a double.
    QTest::newRow("integer") << "42" << QVariant(42.0);
    QTest::newRow("real") << "-2.5" << QVariant(-2.5);
    // The literal 1e999 is parsed by SQLite as a real infinity and stays a number. The text
    // '1e999' below gives none.
    QTest::newRow("real beyond the range stays infinite") << "1e999" << QVariant(inf);
    QTest::newRow("NULL") << "NULL" << none;
    QTest::newRow("text") << "'12.5'" << QVariant(12.5);
    QTest::newRow("text in blanks") << "' \t12.5\n '" << QVariant(12.5);
    QTest::newRow("text with sign and exponent") << "'+1.5E3'" << QVariant(1500.0);
    QTest::newRow("text without leading digit") << "'-.25'" << QVariant(-0.25);
    // A comma is never accepted, even under a comma separator, because the loop below tries both
    // separators.
    QTest::newRow("text with a comma") << "'12,5'" << none;
    QTest::newRow("text with a group mark") << "'1,250.5'" << none;
    QTest::newRow("text after the number") << "'12.5abc'" << none;
    QTest::newRow("letters") << "'abc'" << none;
    QTest::newRow("empty text") << "''" << none;
    QTest::newRow("blanks") << "'  '" << none;
    QTest::newRow("hex text") << "'0x10'" << none;
    QTest::newRow("exponent without digits") << "'1e'" << none;
    QTest::newRow("text of an infinity") << "'Inf'" << none;
    QTest::newRow("text of no number") << "'nan'" << none;
    QTest::newRow("text beyond the range") << "'1e999'" << none;
    QTest::newRow("blob of digits") << "x'31322e35'" << none;
  }
  void storedNumbers() {
    QFETCH(QString, stored);
    QFETCH(QVariant, number);
    test::TestEnvironment env;
    Database db(env.database());
    // Maps an empty optional to an invalid QVariant, which is how the rows write none.
    const auto variant = [](std::optional<double> n) { return n ? QVariant(*n) : QVariant(); };
    const std::string sql = "SELECT " + stored.toStdString() + " AS v";
    // The number read from a stored value must not depend on the user's decimal separator, so each
    // literal is checked under both.
    for (const char separator : {'.', ','}) {
      setDecimalSeparator(separator);
      // The materialised row is read by column name and the stepped row by index; both must agree
      // with the expected number.
      QCOMPARE(variant(db.queryOne(sql)->number("v")), number);
      QVariant stepped;
      db.forEachRow(sql, {}, [&](const RowView& r) { stepped = variant(r.number(0)); });
      QCOMPARE(stepped, number);
    }
  }

  // The rows come in order; a failure names the file; a caller that throws leaves no
  // statement running on the table.
  void forEachRowStepsAndFinishes() {
    test::TestEnvironment env;
    Database db(env.database());
    for (const char* name : {"Milling", "Turning", "Welding"})
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", std::string(name)}});
    std::vector<std::string> names;
    // In the fresh table the three names get IDs 1 to 3 in insertion order. Binding :from to 2
    // drops Milling, and DESC puts Welding before Turning.
    db.forEachRow("SELECT WC_Name FROM WC WHERE WC_ID>=:from ORDER BY WC_Name DESC", {{":from", 2}},
                  [&](const RowView& r) { names.push_back(r.text(0)); });
    QCOMPARE(names, (std::vector<std::string>{"Welding", "Turning"}));
    try {
      // An unknown column fails when the statement is prepared, and the DbError must name the
      // database file.
      db.forEachRow("SELECT nothing FROM WC", {}, [](const RowView&) {});
      QFAIL("no DbError");
    } catch (const DbError& e) {
      QVERIFY2(std::string(e.what()).find(env.database()) != std::string::npos, e.what());
    }
    // An exception from the callback reaches the caller as the same std::runtime_error and is not
    // turned into a DbError.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.forEachRow("SELECT WC_ID FROM WC", {}, [](const RowView&) {
      throw std::runtime_error("stop");
    }));
    db.exec("DROP TABLE WC");  // refused while a statement still reads the table
    // The table is really gone, so the statement that stopped early was finished.
    QVERIFY(!db.tableExists("WC"));
  }

  void boundTextIsStoredVerbatim() {
    test::TestEnvironment env;
    Database db(env.database());
    // The text holds a quote, a statement end, an SQL comment, a double quote and LIKE wildcards.
    // Bound as a value, each of them is just text.
    const std::string hostile = "x'); DROP TABLE WC; --\"%_";
    db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", hostile}});
    QCOMPARE(db.queryOne("SELECT WC_Name FROM WC WHERE WC_Name=:n", {{":n", hostile}})->text("WC_Name"), hostile);
    // The table survives, and the lower-case name finds it, so tableExists matches table names
    // regardless of case.
    QVERIFY(db.tableExists("wc"));
  }

  void transactionRollsBackUnlessCommitted() {
    test::TestEnvironment env;
    Database db(env.database());
    try {
      // A Transaction left by an exception without a commit rolls back as it is destroyed.
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "A"}});
      // This statement throws DbError, so commit is never reached.
      db.exec("INSERT INTO NoSuchTable VALUES (1)");
      t.commit();
    } catch (const DbError&) {
    }
    // The insert made before the failure is undone.
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 0);
    // The rollback leaves no transaction open on the connection.
    QVERIFY(!db.inTransaction());
    {
      Transaction t(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{":n", "B"}});
      t.commit();
    }
    // The destructor after a commit keeps the row.
    QCOMPARE(count(db, "SELECT count(*) FROM WC"), 1);
  }

  // A rule that keeps its own writes whole can be one step of a larger write: a failed
  // inner step undoes only itself, and nothing stands before the outer commit.
  void innerTransactionIsASavepoint() {
    test::TestEnvironment env;
    Database db(env.database());
    // A second connection sees only what has been committed, so it shows whether the outer
    // transaction has ended.
    Database other(env.database());
    {
      Transaction outer(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES ('outer')");
      {
        // A Transaction opened while another is active on the same connection acts as a savepoint
        // within it.
        Transaction inner(db);
        db.exec("INSERT INTO WC (WC_Name) VALUES ('kept')");
        inner.commit();
      }
      try {
        Transaction inner(db);
        db.exec("INSERT INTO WC (WC_Name) VALUES ('undone')");
        // Unwinding past the uncommitted inner Transaction undoes only 'undone'; the outer
        // transaction stays open, as the next line checks.
        throw DbError("step failed");
      } catch (const DbError&) {
      }
      QVERIFY(db.inTransaction());
      QCOMPARE(count(other, "SELECT count(*) FROM WC"), 0);  // nothing committed yet
      outer.commit();
    }
    // The comparison yields 1 only when exactly 'outer' and 'kept' were written.
    QCOMPARE(count(other, "SELECT group_concat(WC_Name) = 'outer,kept' FROM WC"), 1);

    // Without the outer commit even the committed inner step is gone.
    {
      Transaction outer(db);
      // The inner commit only ends the savepoint. Destroying the uncommitted outer Transaction
      // then rolls back everything, 'lost' included.
      Transaction inner(db);
      db.exec("INSERT INTO WC (WC_Name) VALUES ('lost')");
      inner.commit();
    }
    // Still the two rows from the first block.
    QCOMPARE(count(other, "SELECT count(*) FROM WC"), 2);
  }
};

// Creates a QCoreApplication without a GUI and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_Database.moc"
