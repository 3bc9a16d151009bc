// Volume scenarios: the quote orders of a scenario through every add, remove and move,
// the scenario orders of a package, the lists read by the scenario's own id, failed
// writes that leave nothing behind, and the volume texts.

#include <QtTest>
#include <optional>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "quoting/model/VolumeScenarios.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// Package 1 with quotes 11..15 ("Q11 : d11" ...), scenario 1 ("Base") and scenario 2
// ("Other") of package 1; quote 21 belongs to package 2. The quotes keep ids of their own,
// which no order or position shares; packages and scenarios take the first ids.
struct Fixture {
  test::TestEnvironment env;
  Database db{env.database()};
  test::ModelBuilder b{env.database()};
  VolumeScenarios s{db};

  Fixture() {
    b.package("P1", "first");
    b.package("P2", "x");
    for (int q = 11; q <= 15; ++q)
      db.exec("INSERT INTO QuoteSetup (QS_ID, QS_Name, QS_Description, QS_Package) VALUES (:Id, :Name, :Desc, 1)",
              {{":Id", q}, {":Name", "Q" + std::to_string(q)}, {":Desc", "d" + std::to_string(q)}});
    db.exec("INSERT INTO QuoteSetup (QS_ID, QS_Name, QS_Description, QS_Package) VALUES (21, 'Q21', 'd21', 2)");
    b.scenario(1, "Base");
    b.scenario(1, "Other");
  }
  // Scenario `volume` holds the quotes in this order, with volume 10 * quote.
  void fill(int volume, const std::vector<int>& quotes) {
    for (int q : quotes) b.scenarioQuote(volume, q, 10.0 * q);
  }
  // "quote:order" of a scenario in order (of every row, also one parked at -1).
  QStringList orders(int volume = 1) {
    QStringList out;
    for (const Row& r : db.query("SELECT VQ_QuoteSetupID, VQ_QuoteOrder FROM VolumeQuotes WHERE VQ_VolumeID=:V "
                                 "ORDER BY VQ_QuoteOrder, VQ_ID",
                                 {{":V", volume}}))
      out << QString("%1:%2").arg(r.at(0).toInt()).arg(r.at(1).toInt());
    return out;
  }
  // "name:order" of the package's scenarios in order.
  QStringList scenarioOrders(int package = 1) {
    QStringList out;
    for (const Row& r : db.query("SELECT VolumeName, VolumeOrder FROM Volumes WHERE VolumePackage=:P "
                                 "ORDER BY VolumeOrder, VolumeID",
                                 {{":P", package}}))
      out << QString("%1:%2").arg(QString::fromStdString(r.text("VolumeName"))).arg(r.at(1).toInt());
    return out;
  }
  int count(const char* table) { return int(db.queryOne(std::string("SELECT count(*) FROM ") + table)->at(0).toInt()); }
  void refuse(const char* table, const char* when = "1") {
    db.exec(std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table + " WHEN " + when +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
};

QStringList names(const std::vector<TQuotesData>& quotes) {
  QStringList out;
  for (const auto& q : quotes) out << QString("%1|%2|%3").arg(q.QuoteID).arg(QString::fromStdString(q.QuoteName)).arg(q.Volume);
  return out;
}

const QStringList kOtherScenario{"15:0", "11:1"};

}  // namespace

class TestVolumeScenarios : public QObject {
  Q_OBJECT
 private slots:
  // Orders 0..4 held by quotes 11..15; the other scenario of the package never changes.
  void quoteMoves_data() {
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("newOrder");  // -1: refused, nothing written
    QTest::addColumn<QStringList>("expected");
    const QStringList same{"11:0", "12:1", "13:2", "14:3", "15:4"};
    QTest::newRow("to top") << "top" << 3 << 0 << QStringList{"14:0", "11:1", "12:2", "13:3", "15:4"};
    QTest::newRow("to top from the last row") << "top" << 4 << 0 << QStringList{"15:0", "11:1", "12:2", "13:3", "14:4"};
    QTest::newRow("to top at the first row") << "top" << 0 << -1 << same;
    QTest::newRow("up") << "up" << 2 << 1 << QStringList{"11:0", "13:1", "12:2", "14:3", "15:4"};
    QTest::newRow("up at the first row") << "up" << 0 << -1 << same;
    QTest::newRow("down") << "down" << 2 << 3 << QStringList{"11:0", "12:1", "14:2", "13:3", "15:4"};
    QTest::newRow("down at the last row") << "down" << 4 << -1 << same;
    QTest::newRow("to bottom") << "bottom" << 1 << 4 << QStringList{"11:0", "13:1", "14:2", "15:3", "12:4"};
    QTest::newRow("to bottom from the first row") << "bottom" << 0 << 4
                                                  << QStringList{"12:0", "13:1", "14:2", "15:3", "11:4"};
    QTest::newRow("to bottom at the last row") << "bottom" << 4 << -1 << same;
    QTest::newRow("remove the first") << "remove" << 0 << 0 << QStringList{"12:0", "13:1", "14:2", "15:3"};
    QTest::newRow("remove in the middle") << "remove" << 1 << 0 << QStringList{"11:0", "13:1", "14:2", "15:3"};
    QTest::newRow("remove the last") << "remove" << 4 << 0 << QStringList{"11:0", "12:1", "13:2", "14:3"};
    QTest::newRow("remove past the end") << "remove" << 5 << -1 << same;
    QTest::newRow("move without a row") << "down" << -1 << -1 << same;
  }
  void quoteMoves() {
    QFETCH(QString, move);
    QFETCH(int, order);
    QFETCH(int, newOrder);
    QFETCH(QStringList, expected);
    Fixture f;
    f.fill(1, {11, 12, 13, 14, 15});
    f.fill(2, {15, 11});
    std::optional<std::int64_t> result;
    if (move == "remove") {
      if (f.s.removeQuote(1, order)) result = 0;
    } else {
      const QuoteMove m = move == "top" ? QuoteMove::ToTop
                          : move == "up" ? QuoteMove::Up
                          : move == "down" ? QuoteMove::Down
                                           : QuoteMove::ToBottom;
      result = f.s.moveQuote(1, order, m);
    }
    QCOMPARE(result.value_or(-1), std::int64_t(newOrder));
    QCOMPARE(f.orders(1), expected);
    QCOMPARE(f.orders(2), kOtherScenario);
    // The list entries stand for the orders, volumes moving with their quotes.
    const auto in = f.s.quotesIn(1);
    QCOMPARE(int(in.size()), expected.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
      QCOMPARE(QString::number(in[k].QuoteID), expected[int(k)].section(':', 0, 0));
      QCOMPARE(in[k].Volume, 10.0 * double(in[k].QuoteID));
    }
  }

  void addAppendsInOrder() {
    Fixture f;
    f.fill(2, {15, 11});
    QCOMPARE(names(f.s.quotesNotIn(1, 1)),
             (QStringList{"11|Q11 : d11|0", "12|Q12 : d12|0", "13|Q13 : d13|0", "14|Q14 : d14|0", "15|Q15 : d15|0"}));
    f.s.addQuote(1, 13, 2.5);
    f.s.addQuote(1, 11, 0);
    QCOMPARE(f.orders(), (QStringList{"13:0", "11:1"}));
    // Add all: the rest in the list's order, each with the one volume.
    std::vector<std::int64_t> rest;
    for (const auto& q : f.s.quotesNotIn(1, 1)) rest.push_back(q.QuoteID);
    f.s.addQuotes(1, rest, 7);
    QCOMPARE(f.orders(), (QStringList{"13:0", "11:1", "12:2", "14:3", "15:4"}));
    QCOMPARE(names(f.s.quotesIn(1)), (QStringList{"13|Q13 : d13|2.5", "11|Q11 : d11|0", "12|Q12 : d12|7",
                                                  "14|Q14 : d14|7", "15|Q15 : d15|7"}));
    QVERIFY(f.s.quotesNotIn(1, 1).empty());
    QCOMPARE(f.orders(2), kOtherScenario);

    f.s.removeAllQuotes(1);
    QVERIFY(f.s.quotesIn(1).empty());
    QCOMPARE(f.s.quotesNotIn(1, 1).size(), size_t(5));
    QCOMPARE(f.orders(2), kOtherScenario);
  }

  // Another program adds quote 12 just as this one adds 11, 12 and 13: 12 stays once,
  // where the other program put it.
  void addMeetsTheSameAddOfAnotherProgram() {
    Fixture f;
    test::SecondProgram second([](Database& db) { VolumeScenarios(db).addQuote(1, 12, 5); });
    f.s.addQuotes(1, {11, 12, 13}, 7);
    QVERIFY(second.ran());
    QCOMPARE(names(f.s.quotesIn(1)), (QStringList{"12|Q12 : d12|5", "11|Q11 : d11|7", "13|Q13 : d13|7"}));
  }

  void listsReadByTheScenariosOwnId() {
    Fixture f;
    // Two scenarios at the same stored position still show their own quotes.
    f.db.exec("UPDATE Volumes SET VolumeOrder=0");
    f.fill(1, {12});
    f.fill(2, {14, 13});
    QCOMPARE(names(f.s.quotesIn(1)), QStringList{"12|Q12 : d12|120"});
    QCOMPARE(names(f.s.quotesIn(2)), (QStringList{"14|Q14 : d14|140", "13|Q13 : d13|130"}));
    QCOMPARE(f.s.quotesNotIn(2, 1).size(), size_t(3));
    // A quote moved to another package stays in the scenario and is no longer offered;
    // a row whose quote is gone keeps its place, so entries and orders agree.
    f.db.exec("UPDATE QuoteSetup SET QS_Package=2 WHERE QS_ID=14");
    f.db.exec("DELETE FROM QuoteSetup WHERE QS_ID=13");
    QCOMPARE(names(f.s.quotesIn(2)), (QStringList{"14|Q14 : d14|140", "13||130"}));
    QCOMPARE(names(f.s.quotesNotIn(2, 1)), (QStringList{"11|Q11 : d11|0", "12|Q12 : d12|0", "15|Q15 : d15|0"}));
    QCOMPARE(names(f.s.quotesNotIn(2, 2)), (QStringList{"21|Q21 : d21|0"}));
  }

  void scenarioOrders() {
    Fixture f;
    f.db.exec("UPDATE Volumes SET VolumeOrder=4 WHERE VolumeID=1");
    f.b.scenario(1, "Third", 0, 1);
    f.b.scenario(2, "Elsewhere", 0, 7);
    QVERIFY(f.s.renumberScenarios(1));
    QCOMPARE(f.scenarioOrders(), (QStringList{"Other:0", "Third:1", "Base:2"}));
    QVERIFY(!f.s.renumberScenarios(1));
    QCOMPARE(f.scenarioOrders(2), QStringList{"Elsewhere:7"});

    const std::int64_t id = f.s.insertScenario(1, "New Volume3", 0);
    QCOMPARE(f.scenarioOrders(), (QStringList{"Other:0", "Third:1", "Base:2", "New Volume3:3"}));
    f.s.updateScenario(id, "Peak", 12.5);
    const auto all = f.s.scenarios(1);
    QCOMPARE(all.size(), size_t(4));
    QCOMPARE(all[3].VolumeID, id);
    QCOMPARE(all[3].VolumeName, std::string("Peak"));
    QCOMPARE(all[3].VolumeGenVolume, 12.5);

    f.s.setScenarioOrders({id, 1, 2, 3});
    QCOMPARE(f.scenarioOrders(), (QStringList{"Peak:0", "Base:1", "Other:2", "Third:3"}));

    // Deleting the second takes its quotes along and closes the gap.
    f.fill(1, {11, 12});
    f.fill(2, {13});
    f.s.deleteScenario(1);
    QCOMPARE(f.scenarioOrders(), (QStringList{"Peak:0", "Other:1", "Third:2"}));
    QVERIFY(f.orders(1).isEmpty());
    QCOMPARE(f.orders(2), QStringList{"13:0"});
    QCOMPARE(f.scenarioOrders(2), QStringList{"Elsewhere:7"});
  }

  void failedWritesLeaveNothing_data() {
    QTest::addColumn<QString>("write");
    QTest::newRow("add all: the third insert fails") << "addAll";
    QTest::newRow("delete: the scenario row stays") << "delete";
    QTest::newRow("new orders: the last one fails") << "orders";
    QTest::newRow("to bottom: placing the parked quote fails") << "move";
    QTest::newRow("remove: closing the gap fails") << "remove";
  }
  void failedWritesLeaveNothing() {
    QFETCH(QString, write);
    Fixture f;
    f.fill(1, {11, 12});
    f.fill(2, {15, 11});
    if (write == "addAll") {
      f.refuse("VolumeQuotes", "NEW.VQ_QuoteSetupID=15");
      QVERIFY_THROWS_EXCEPTION(DbError, f.s.addQuotes(1, {13, 14, 15}, 1));
    } else if (write == "delete") {
      f.db.exec("CREATE TRIGGER keep BEFORE DELETE ON Volumes BEGIN SELECT RAISE(ABORT, 'refused'); END");
      QVERIFY_THROWS_EXCEPTION(DbError, f.s.deleteScenario(1));
    } else if (write == "orders") {
      f.db.exec("CREATE TRIGGER keep BEFORE UPDATE ON Volumes WHEN NEW.VolumeID=1 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
      QVERIFY_THROWS_EXCEPTION(DbError, f.s.setScenarioOrders({2, 1}));
    } else if (write == "move") {
      f.db.exec("CREATE TRIGGER keep BEFORE UPDATE ON VolumeQuotes WHEN OLD.VQ_QuoteOrder=-1 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
      QVERIFY_THROWS_EXCEPTION(DbError, f.s.moveQuote(1, 0, QuoteMove::ToBottom));
    } else {
      f.db.exec("CREATE TRIGGER keep BEFORE UPDATE ON VolumeQuotes BEGIN SELECT RAISE(ABORT, 'refused'); END");
      QVERIFY_THROWS_EXCEPTION(DbError, f.s.removeQuote(1, 0));
    }
    QCOMPARE(f.orders(1), (QStringList{"11:0", "12:1"}));
    QCOMPARE(f.orders(2), kOtherScenario);
    QCOMPARE(f.scenarioOrders(), (QStringList{"Base:0", "Other:1"}));
    QVERIFY(!f.db.inTransaction());
  }

  // A scenario whose row was never written has the id -1: nothing is written for it.
  void nothingIsWrittenForAScenarioWithoutRow() {
    Fixture f;
    const int quotes = f.count("VolumeQuotes");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.addQuote(-1, 11, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.addQuotes(-1, {11, 12}, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.setQuoteVolumes(-1, 0, {1}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.updateScenario(-1, "x", 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.setScenarioOrders({2, -1}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.s.insertScenario(-1, "x", 0));
    QCOMPARE(f.count("VolumeQuotes"), quotes);
    QCOMPARE(f.scenarioOrders(), (QStringList{"Base:0", "Other:1"}));
    QCOMPARE(f.count("Volumes"), 2);
  }

  // Another window deleted scenario 1 with its quotes while its tab stayed open here:
  // every write for it is refused and leaves nothing behind.
  void writesForADeletedScenarioAreRefused_data() {
    QTest::addColumn<QString>("write");
    for (const char* write : {"add", "add all", "remove", "remove all", "move", "volume", "rename", "orders", "delete"})
      QTest::newRow(write) << QString(write);
  }
  void writesForADeletedScenarioAreRefused() {
    QFETCH(QString, write);
    Fixture f;
    f.fill(1, {11, 12});
    f.fill(2, {15, 11});
    Database other(f.env.database());
    other.exec("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=1");
    other.exec("DELETE FROM Volumes WHERE VolumeID=1");

    if (write == "add") QVERIFY_THROWS_EXCEPTION(DbError, f.s.addQuote(1, 13, 1));
    else if (write == "add all") QVERIFY_THROWS_EXCEPTION(DbError, f.s.addQuotes(1, {13, 14}, 1));
    else if (write == "remove") QVERIFY_THROWS_EXCEPTION(DbError, f.s.removeQuote(1, 0));
    else if (write == "remove all") QVERIFY_THROWS_EXCEPTION(DbError, f.s.removeAllQuotes(1));
    else if (write == "move") QVERIFY_THROWS_EXCEPTION(DbError, f.s.moveQuote(1, 0, QuoteMove::Down));
    else if (write == "volume") QVERIFY_THROWS_EXCEPTION(DbError, f.s.setQuoteVolumes(1, 0, {5}));
    else if (write == "rename") QVERIFY_THROWS_EXCEPTION(DbError, f.s.updateScenario(1, "Peak", 5));
    else if (write == "orders") QVERIFY_THROWS_EXCEPTION(DbError, f.s.setScenarioOrders({2, 1}));
    else QVERIFY_THROWS_EXCEPTION(DbError, f.s.deleteScenario(1));

    QVERIFY(f.orders(1).isEmpty());
    QCOMPARE(f.orders(2), kOtherScenario);
    QCOMPARE(f.scenarioOrders(), QStringList{"Other:1"});
    QVERIFY(!f.db.inTransaction());
  }

  // Another window deleted the package, or a quote of the list, after this one read
  // them: no scenario is added to the package, no quote to the scenario, and the error
  // says what is gone.
  void writesForADeletedPackageOrQuoteAreRefused_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("deleted");
    QTest::newRow("new scenario, package gone") << "new scenario" << "DELETE FROM Package WHERE Pack_ID=1";
    QTest::newRow("add, quote gone") << "add" << "DELETE FROM QuoteSetup WHERE QS_ID=13";
    QTest::newRow("add all, the last quote gone") << "add all" << "DELETE FROM QuoteSetup WHERE QS_ID=15";
  }
  void writesForADeletedPackageOrQuoteAreRefused() {
    QFETCH(QString, write);
    QFETCH(QString, deleted);
    Fixture f;
    f.fill(1, {11, 12});
    Database other(f.env.database());
    other.exec(deleted.toStdString());

    std::string message;
    try {
      if (write == "new scenario") f.s.insertScenario(1, "New Volume2", 0);
      else if (write == "add") f.s.addQuote(1, 13, 1);
      else f.s.addQuotes(1, {13, 14, 15}, 1);
    } catch (const DbError& e) {
      message = e.what();
    }
    QCOMPARE(QString::fromStdString(message),
             write == "new scenario"
                 ? QString("The package no longer exists: it has been deleted, perhaps in another window.")
                 : QString("A quote to be added no longer exists: it has been deleted, perhaps in another window. "
                           "Choose the package again to see its quotes."));
    QCOMPARE(f.orders(1), (QStringList{"11:0", "12:1"}));
    QCOMPARE(f.scenarioOrders(), (QStringList{"Base:0", "Other:1"}));
    QCOMPARE(f.count("Volumes"), 2);
    QVERIFY(!f.db.inTransaction());
  }

  void quoteVolumesGoToTheirOrders() {
    Fixture f;
    f.fill(1, {11, 12});
    f.s.setQuoteVolumes(1, 1, {12.5});
    // No quote at an order (another window took it out): nothing changes, the volumes
    // before it included, and it says so.
    QVERIFY_THROWS_EXCEPTION(DbError, f.s.setQuoteVolumes(1, 2, {3}));
    QVERIFY_THROWS_EXCEPTION(DbError, f.s.setQuoteVolumes(1, 0, {7, 8, 9}));
    QCOMPARE(names(f.s.quotesIn(1)), (QStringList{"11|Q11 : d11|110", "12|Q12 : d12|12.5"}));
    f.s.setQuoteVolumes(1, 0, {7, 8});
    QCOMPARE(names(f.s.quotesIn(1)), (QStringList{"11|Q11 : d11|7", "12|Q12 : d12|8"}));
    QVERIFY(!f.db.inTransaction());
  }

  // A stored volume that is no number (a text that is not one as the file writes numbers,
  // a blob) reads as a NULL volume does, 0, and not as its leading digits.
  void storedVolumesThatAreNoNumbers_data() {
    QTest::addColumn<QString>("stored");  // an SQL literal
    QTest::addColumn<double>("volume");
    QTest::newRow("real") << "12.5" << 12.5;
    QTest::newRow("NULL") << "NULL" << 0.0;
    QTest::newRow("text with a comma") << "'12,5'" << 0.0;
    QTest::newRow("letters") << "'abc'" << 0.0;
    QTest::newRow("blob of digits") << "x'3132'" << 0.0;
  }
  void storedVolumesThatAreNoNumbers() {
    QFETCH(QString, stored);
    QFETCH(double, volume);
    Fixture f;
    f.fill(1, {11});
    f.db.exec("UPDATE Volumes SET VolumeGenVolume=" + stored.toStdString() + " WHERE VolumeID=1");
    f.db.exec("UPDATE VolumeQuotes SET VQ_QuoteVolume=" + stored.toStdString());
    QCOMPARE(f.s.scenarios(1).at(0).VolumeGenVolume, volume);
    QCOMPARE(f.s.quotesIn(1).at(0).Volume, volume);
  }

  void volumeTexts_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("volume");         // -1: refused
    QTest::addColumn<double>("defaultVolume");  // -1: refused
    test::bothLocales("a number", QString("12.5"), 12.5, 12.5);
    test::bothLocales("a whole number", QString("40"), 40.0, 40.0);
    test::bothLocales("zero below zero", QString("-0"), 0.0, 0.0);
    test::bothLocales("empty", QString(""), -1.0, 0.0);
    test::bothLocales("the separator alone", QString("."), -1.0, 0.0);
    test::bothLocales("negative", QString("-5"), -1.0, -1.0);
    test::bothLocales("no number", QString("abc"), -1.0, -1.0);
    test::bothLocales("too large", QString("1e999"), -1.0, -1.0);
    test::bothLocales("not a number", QString("Nan"), -1.0, -1.0);
  }
  void volumeTexts() {
    QFETCH(char, separator);
    QFETCH(QString, text);
    QFETCH(double, volume);
    QFETCH(double, defaultVolume);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    const std::string typed = test::inLocale(text, separator);
    const auto v = volumeValue(typed);
    const auto d = defaultVolumeValue(typed);
    QCOMPARE(v.value_or(-1), volume);
    QCOMPARE(d.value_or(-1), defaultVolume);
    if (v) QVERIFY(!std::signbit(*v));
  }
};

QTEST_GUILESS_MAIN(TestVolumeScenarios)
#include "tst_VolumeScenarios.moc"
