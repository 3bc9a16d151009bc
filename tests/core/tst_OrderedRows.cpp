// Gap-free orders: every write keeps the numbering 1..n (or 0..n-1) inside its scope,
// touches no other scope, and writes nothing when it is refused.

#include <QtTest>
#include <chrono>

#include "core/Errors.h"
#include "core/OrderedRows.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// Scenario quotes of scenario 1 (0-based) named by their quote id, with scenario 2 as a
// neighbouring scope that must never change.
struct Scenario {
  // Declared before db, so it is constructed first and env.database() already names its file when
  // db is initialised from it.
  test::TestEnvironment env;
  Database db{env.database()};

  // Scenario(4) seeds volume 1 with quotes 100..103 at orders 0..3, then volume 2 with 900:0 and
  // 901:1, the rows kOther expects.
  explicit Scenario(int quotes) {
    for (int i = 0; i < quotes; ++i) add(1, 100 + i, i);
    add(2, 900, 0);
    add(2, 901, 1);
  }
  // The arguments come as volume, quote, order while the statement lists volume, order, quote; the
  // named bindings keep each value in its own column.
  void add(int volume, int quote, int order) {
    db.exec("INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID) VALUES (:V, :O, :Q)",
            {{":V", volume}, {":O", order}, {":Q", quote}});
  }
  // Each call builds a fresh OrderedRows scoped to volume 1 alone, so every write in these tests
  // may touch volume 1 and must leave volume 2 as kOther.
  OrderedRows rows() { return OrderedRows(db, OrderedList::ScenarioQuotes, {{":Volume", 1}}); }
  // "quote:order" in order, for one scenario.
  QStringList orders(int volume = 1) {
    QStringList out;
    // VQ_ID breaks ties between equal orders, so rows that share an order, as renumberClosesGaps
    // seeds them, list in insertion order.
    for (const Row& r : db.query("SELECT VQ_QuoteSetupID, VQ_QuoteOrder FROM VolumeQuotes WHERE VQ_VolumeID=:V "
                                 "ORDER BY VQ_QuoteOrder, VQ_ID",
                                 {{":V", volume}}))
      out << QString("%1:%2").arg(r.at(0).toInt()).arg(r.at(1).toInt());
    return out;
  }
};

// Volume 2 exactly as Scenario seeds it; every test compares against it after writing to volume 1.
const QStringList kOther{"900:0", "901:1"};

}  // namespace

class TestOrderedRows : public QObject {
  Q_OBJECT
 private slots:
  void moves_data() {
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("expected");
    // The seeded volume 1, which each refused move must leave as it is. Example: "up" at order 2
    // swaps quote 102 with 101 above it, giving 100:0, 102:1, 101:2, 103:3, the same list that
    // "down" at order 1 gives.
    const QStringList same{"100:0", "101:1", "102:2", "103:3"};
    QTest::newRow("up") << "up" << 2 << true << QStringList{"100:0", "102:1", "101:2", "103:3"};
    QTest::newRow("up at the first row") << "up" << 0 << false << same;
    QTest::newRow("down") << "down" << 1 << true << QStringList{"100:0", "102:1", "101:2", "103:3"};
    QTest::newRow("down at the last row") << "down" << 3 << false << same;
    // Moving to the top shifts every row above it down by one: 102 goes from 2 to 0, 100 from 0 to
    // 1, 101 from 1 to 2, and 103 stays at 3.
    QTest::newRow("to top") << "top" << 2 << true << QStringList{"102:0", "100:1", "101:2", "103:3"};
    QTest::newRow("to top at the first row") << "top" << 0 << false << same;
    QTest::newRow("to bottom") << "bottom" << 1 << true << QStringList{"100:0", "102:1", "103:2", "101:3"};
    QTest::newRow("to bottom at the last row") << "bottom" << 3 << false << same;
    // Removing closes the gap: after 100 goes, 101..103 move from 1..3 to 0..2.
    QTest::newRow("remove the first") << "remove" << 0 << true << QStringList{"101:0", "102:1", "103:2"};
    QTest::newRow("remove in the middle") << "remove" << 2 << true << QStringList{"100:0", "101:1", "103:2"};
    // With orders 0..3 there is no row at 4, so the remove is refused and writes nothing; order 7
    // below is refused the same way for a move.
    QTest::newRow("remove past the end") << "remove" << 4 << false << same;
    QTest::newRow("no such row") << "down" << 7 << false << same;
  }
  void moves() {
    QFETCH(QString, move);
    QFETCH(int, order);
    QFETCH(bool, done);
    QFETCH(QStringList, expected);
    Scenario s(4);
    OrderedRows rows = s.rows();
    // Stays false if the move text matches none of the five branches, which would then fail
    // against a done of true.
    bool result = false;
    if (move == "up") result = rows.swap(order, -1);
    if (move == "down") result = rows.swap(order, +1);
    if (move == "top") result = rows.toTop(order);
    if (move == "bottom") result = rows.toBottom(order);
    if (move == "remove") result = rows.removeAt(order);
    // Both the result and the stored orders are checked, so a refused move must report false and
    // must also leave no partial write.
    QCOMPARE(result, done);
    QCOMPARE(s.orders(), expected);
    QCOMPARE(s.orders(2), kOther);
  }

  void insertAndAppend() {
    Scenario s(2);
    OrderedRows rows = s.rows();
    // The statement names :Order but the calls bind only :Quote, so OrderedRows supplies the order
    // value itself.
    const char* insert =
        "INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID) VALUES (1, :Order, :Quote)";
    rows.append(insert, {{":Quote", 102}});
    // Trace from 100:0, 101:1: append puts 102 at 2; insertAt(1) puts 103 at 1 and pushes 101 and
    // 102 to 2 and 3, so maxOrder is 3.
    const std::int64_t key = rows.insertAt(1, insert, {{":Quote", 103}});
    QCOMPARE(rows.orderOf(key), std::optional<std::int64_t>(1));
    QCOMPARE(s.orders(), (QStringList{"100:0", "103:1", "101:2", "102:3"}));
    QCOMPARE(rows.maxOrder(), std::int64_t(3));
    QCOMPARE(s.orders(2), kOther);

    Scenario empty(0);
    // An empty 0-based scope has no order yet and maxOrder answers -1, so the first append lands
    // at 0.
    QCOMPARE(empty.rows().maxOrder(), std::int64_t(-1));
    empty.rows().append(insert, {{":Quote", 7}});
    QCOMPARE(empty.orders(), QStringList{"7:0"});
  }

  void oneBasedListsParkAtZero() {
    test::TestEnvironment env;
    Database db(env.database());
    // CostElements takes no scope bindings and counts from 1; while empty it reports first() 1 and
    // maxOrder 0, one below first.
    OrderedRows elements(db, OrderedList::CostElements);
    QCOMPARE(elements.first(), std::int64_t(1));
    QCOMPARE(elements.maxOrder(), std::int64_t(0));
    for (const char* name : {"A", "B", "C"})
      elements.append("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:Order, :Name)",
                      {{":Name", name}});
    // A, B, C hold 1, 2, 3; moving A to the bottom gives B 1, C 2, A 3, and a swap upward from the
    // first row, now B, is refused.
    QVERIFY(elements.toBottom(1));
    QVERIFY(!elements.swap(1, -1));
    QStringList names;
    // Name and order are joined and sorted by that text, so each name carries its final order: A3,
    // B1, C2.
    for (const Row& r : db.query("SELECT CostElementName || CostElementOrder FROM CostElement ORDER BY 1"))
      names << QString::fromStdString(r.at(0).toText());
    QCOMPARE(names, (QStringList{"A3", "B1", "C2"}));
  }

  void renumberClosesGaps() {
    Scenario s(0);
    // Orders 5, 2, 2 leave gaps and a tie; renumber sorts by order, then by insertion id, into
    // 101, 102, 100 and gives them 0, 1, 2.
    s.add(1, 100, 5);
    s.add(1, 101, 2);
    s.add(1, 102, 2);
    QVERIFY(s.rows().renumber());
    QCOMPARE(s.orders(), (QStringList{"101:0", "102:1", "100:2"}));
    // The list is now gap-free, so a second renumber writes nothing and returns false.
    QVERIFY(!s.rows().renumber());
    QCOMPARE(s.orders(2), kOther);
  }

  // Showing a list never waits for another program: a list in order is only read, even
  // while another connection holds the write lock; one with a gap needs the lock.
  void renumberLocksOnlyToWrite() {
    Scenario s(3);
    // Volume 3 holds a single row at order 4, a gap that the renumber can only close by writing.
    s.add(3, 300, 4);
    // A short busy timeout lets the renumber that needs the lock give up quickly while other holds
    // it.
    connectionSettings.busyTimeout = std::chrono::milliseconds(100);
    Database db(s.env.database());
    Database other(s.env.database());
    // BEGIN IMMEDIATE takes the write lock on other's connection until the ROLLBACK below.
    other.exec("BEGIN IMMEDIATE");
    // Volume 1 is already 0..2, so the renumber only reads and returns false without meeting the
    // lock.
    QVERIFY(!OrderedRows(db, OrderedList::ScenarioQuotes, {{":Volume", 1}}).renumber());
    // Volume 3 needs a write, so the renumber waits out the busy timeout and throws DbBusy.
    QVERIFY_THROWS_EXCEPTION(DbBusy, OrderedRows(db, OrderedList::ScenarioQuotes, {{":Volume", 3}}).renumber());
    other.exec("ROLLBACK");
    // The refused renumber left order 4 as it was.
    QCOMPARE(s.orders(3), QStringList{"300:4"});
  }

  void failedMoveChangesNothing() {
    Scenario s(3);
    // The trigger aborts only an update that takes a row from order -1 to 0; the expected DbError
    // shows that toTop(2) makes such a step, and the listing after it shows that its earlier
    // updates were undone too.
    s.db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON VolumeQuotes WHEN NEW.VQ_QuoteOrder = 0 AND OLD.VQ_QuoteOrder = -1 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QVERIFY_THROWS_EXCEPTION(DbError, s.rows().toTop(2));
    QCOMPARE(s.orders(), (QStringList{"100:0", "101:1", "102:2"}));
  }

  void scopeMustBeComplete() {
    test::TestEnvironment env;
    Database db(env.database());
    // The scope is checked against the list when the row set is built: ModelPositions refuses
    // {:Model} alone, and CostElements, which takes no scope above, refuses any key.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, OrderedRows(db, OrderedList::ModelPositions, {{":Model", 1}}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, OrderedRows(db, OrderedList::CostElements, {{":Model", 1}}));
  }
};

QTEST_GUILESS_MAIN(TestOrderedRows)
#include "tst_OrderedRows.moc"
