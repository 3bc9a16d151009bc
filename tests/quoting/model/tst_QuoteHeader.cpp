// Storing a quote header together with its lines.

#include <QtTest>

#include "core/Errors.h"
#include "core/Globals.h"
#include "quoting/model/QuoteHeader.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using namespace orv::test;

namespace {

// Two models over one center: "One" with a position on [Weight], "Two" adding one on
// [Hours]; "Empty" has the center but no position.
struct Models {
  std::int64_t one, two, empty;
};

Models buildModels(ModelBuilder& b) {
  const auto wc = b.center("Machining");
  const auto material = b.costElement("Material");
  const auto labour = b.costElement("Labour");
  b.manualVariable("Weight");
  b.manualVariable("Hours");
  // The models are created in the order one, two, empty, so in a fresh database m.one gets id 1,
  // which the header check in createStoresHeaderAndLines expects.
  Models m{b.model("One"), b.model("Two"), b.model("Empty")};
  b.modelCenter(m.one, wc);
  // One and Two share this Material position; Two also has Labour on [Hours], so moving a quote
  // from One to Two adds the Hours and Labour lines.
  b.position(m.one, wc, material, "[Weight]*2");
  b.modelCenter(m.two, wc);
  b.position(m.two, wc, material, "[Weight]*2");
  b.position(m.two, wc, labour, "[Hours]*3");
  b.modelCenter(m.empty, wc);
  return m;
}

// The quote's lines as "name=value" in line order ("name=" without a value).
QStringList lines(Database& db, std::int64_t quote) {
  QStringList out;
  // A NULL value is shown as nothing after "=", so freshly generated lines read like "Weight=".
  for (const Row& r : db.query("SELECT * FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder", {{":Q", quote}}))
    out << QString::fromStdString(r.text("QuoteVariableName") + "=" +
                                  (r.isNull("QuoteVariableValue") ? "" : r.text("QuoteVariableValue")));
  return out;
}

// Every header as "name|description|date|model|package|currency type".
QStringList headers(Database& db) {
  QStringList out;
  // typeof reports SQLite's storage class of the currency column, so the tests can check that it
  // is stored as text.
  for (const Row& r : db.query("SELECT *, typeof(QS_Currency) AS CurrencyType FROM QuoteSetup ORDER BY QS_ID"))
    out << QString::fromStdString(r.text("QS_Name") + "|" + r.text("QS_Description") + "|" + r.text("QS_Date") + "|" +
                                  r.text("QS_Model") + "|" + r.text("QS_Package") + "|" + r.text("CurrencyType"));
  return out;
}

// A test database with the three models and a connection to it.
struct Fixture {
  TestEnvironment env;
  ModelBuilder b;
  // Members initialise in declaration order: the environment exists before the builder, and the
  // models are built before the connection is opened.
  Models m = buildModels(b);
  Database db = GlobalSettings.openDatabase();
};

TQuoteHeader header(std::int64_t model, const std::string& name = "Q1", std::int64_t package = -1) {
  // Fields not named here keep their defaults; the package defaults to -1, and that is stored as
  // -1, as updateSyncsLinesAsAsked checks.
  return {.Name = name, .Description = "Bracket", .Date = "2024-03-05", .Model = model, .Package = package};
}

// These are model One's generated lines in QuoteOrder (input, position result, center total,
// price), all without values.
const QStringList kOneLines{"Weight=", "Material=", "Machining Total=", "Price="};

}  // namespace

class TestQuoteHeader : public QObject {
  Q_OBJECT
 private slots:
  void createStoresHeaderAndLines() {
    Fixture f;
    const Models& m = f.m;
    Database& db = f.db;
    // An id of -1 asks for a new header; the quotes in the name check that the name is stored and
    // read back as written.
    const auto id = SaveQuoteHeader(db, -1, header(m.one, "It's \"Q1\"", 7), LineSync::Always);
    QVERIFY(id > 0);
    QCOMPARE(headers(db), QStringList({"It's \"Q1\"|Bracket|2024-03-05|1|7|text"}));
    QCOMPARE(lines(db, id), kOneLines);
    const auto read = readQuoteHeader(db, id);
    QVERIFY(read);
    QCOMPARE(read->Name, std::string("It's \"Q1\""));
    QCOMPARE(read->Package, 7);
    // No header has id + 1, so reading it yields nothing.
    QVERIFY(!readQuoteHeader(db, id + 1));
  }

  // Values: Weight 4, the total 8. A refresh keeps input values and clears totals.
  void updateSyncsLinesAsAsked_data() {
    QTest::addColumn<int>("sync");
    QTest::addColumn<bool>("otherModel");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same model: lines untouched")
        << int(LineSync::WhenModelChanges) << false
        << QStringList{"Weight=4", "Material=", "Machining Total=8", "Price="};
    QTest::newRow("same model, always: refreshed")
        << int(LineSync::Always) << false << QStringList{"Weight=4", "Material=", "Machining Total=", "Price="};
    QTest::newRow("other model: re-synchronised")
        << int(LineSync::WhenModelChanges) << true
        << QStringList{"Weight=4", "Material=", "Hours=", "Labour=", "Machining Total=", "Price="};
  }
  void updateSyncsLinesAsAsked() {
    QFETCH(int, sync);
    QFETCH(bool, otherModel);
    QFETCH(QStringList, expected);
    Fixture f;
    const Models& m = f.m;
    Database& db = f.db;
    const auto id = SaveQuoteHeader(db, -1, header(m.one), LineSync::Always);
    // Weight gets 4, and the line of type 4 (Machining Total here) gets 8, so the cases can tell
    // kept values from cleared ones.
    db.exec("UPDATE Quote SET QuoteVariableValue=4 WHERE QuoteVariableName='Weight'");
    db.exec("UPDATE Quote SET QuoteVariableValue=8 WHERE QuoteVarType=4");

    const auto model = otherModel ? m.two : m.one;
    // An update returns the id it was given. With WhenModelChanges and the same model, the lines
    // stay as they were. Always regenerates them, keeping Weight's input but clearing the total.
    QCOMPARE(SaveQuoteHeader(db, id, header(model, "Renamed"), LineSync(sync)), id);
    QCOMPARE(headers(db), QStringList({QString("Renamed|Bracket|2024-03-05|%1|-1|text").arg(model)}));
    QCOMPARE(lines(db, id), expected);
  }

  // A model without positions: nothing is stored, a new header neither.
  void refusedLineGenerationStoresNothing() {
    Fixture f;
    const Models& m = f.m;
    Database& db = f.db;
    // A return of -1 means line generation was refused, and no header row is written.
    QCOMPARE(SaveQuoteHeader(db, -1, header(m.empty), LineSync::Always), -1);
    QVERIFY(headers(db).isEmpty());

    const auto id = SaveQuoteHeader(db, -1, header(m.one), LineSync::Always);
    const QStringList before = headers(db);
    // The refused update leaves the old name and model in the header and the old lines in place.
    QCOMPARE(SaveQuoteHeader(db, id, header(m.empty, "Renamed"), LineSync::WhenModelChanges), -1);
    QCOMPARE(headers(db), before);
    QCOMPARE(lines(db, id), kOneLines);
  }

  void failureLeavesEverythingAsBefore_data() {
    QTest::addColumn<bool>("existing");  // update the stored quote, else create one
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("error");
    QTest::newRow("line insert fails") << false
        << "CREATE TRIGGER t BEFORE INSERT ON Quote BEGIN SELECT RAISE(ABORT, 'no lines'); END" << "no lines";
    QTest::newRow("header insert fails") << false
        << "CREATE TRIGGER t BEFORE INSERT ON QuoteSetup BEGIN SELECT RAISE(ABORT, 'no header'); END" << "no header";
    QTest::newRow("line insert fails on a new model") << true
        << "CREATE TRIGGER t BEFORE INSERT ON Quote BEGIN SELECT RAISE(ABORT, 'no lines'); END" << "no lines";
    // RAISE(IGNORE) skips the update, so no row changes, and that is reported like a missing
    // header.
    QTest::newRow("update changes no row") << true
        << "CREATE TRIGGER t BEFORE UPDATE ON QuoteSetup BEGIN SELECT RAISE(IGNORE); END" << "no longer exists";
    // Deleting every header makes the update of the stored id find nothing.
    QTest::newRow("header gone") << true << "DELETE FROM QuoteSetup" << "no longer exists";
  }
  void failureLeavesEverythingAsBefore() {
    QFETCH(bool, existing);
    QFETCH(QString, trigger);
    QFETCH(QString, error);
    Fixture f;
    const Models& m = f.m;
    Database& db = f.db;
    // Only the update cases store a quote first; the others create one with id -1.
    const auto id = existing ? SaveQuoteHeader(db, -1, header(m.one), LineSync::Always) : -1;
    db.exec(trigger.toStdString());
    // The snapshot is taken after the trigger or the deletion, so it holds the state the failed
    // save must restore.
    const QStringList headersBefore = headers(db);
    const auto linesBefore = db.query("SELECT * FROM Quote").size();

    try {
      SaveQuoteHeader(db, id, header(m.two, "Renamed"), LineSync::WhenModelChanges);
      QFAIL("no error");
    } catch (const DbError& e) {
      QVERIFY2(QString(e.what()).contains(error), e.what());
    }
    QCOMPARE(headers(db), headersBefore);
    QCOMPARE(db.query("SELECT * FROM Quote").size(), linesBefore);
    // The failed save must not leave a transaction open on the connection.
    QVERIFY(!db.inTransaction());
  }

  void headerWithoutModelIsRefused() {
    TestEnvironment env;
    Database db = GlobalSettings.openDatabase();
    // Model -1 is rejected with a DbError rather than with a -1 return.
    QVERIFY_THROWS_EXCEPTION(DbError, SaveQuoteHeader(db, -1, header(-1), LineSync::WhenModelChanges));
    QVERIFY(headers(db).isEmpty());
  }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestQuoteHeader)
#include "tst_QuoteHeader.moc"
