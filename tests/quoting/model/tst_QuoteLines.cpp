// Loading a quote's lines with formulas and rates, and saving their values.

#include <QtTest>
#include <optional>

#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/buildquote.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"
#include "tests/quoting/model/WorkedQuote.h"

using namespace orv;
using namespace orv::test;

namespace {

std::vector<std::optional<double>> storedValues(Database& db) {
  std::vector<std::optional<double>> values;
  for (const Row& r : db.query("SELECT QuoteVariableValue FROM Quote ORDER BY QuoteID"))
    values.push_back(r.isNull("QuoteVariableValue") ? std::nullopt : std::optional(r.real("QuoteVariableValue")));
  return values;
}

// A rate variable R, a one-position model of that formula and a quote of `date` with its
// lines.
struct OnePosition {
  TestEnvironment env;
  ModelBuilder b;
  std::int64_t rate = 0, quote = 0;

  explicit OnePosition(const std::string& date, const std::string& formula = "[R]*2") {
    Transaction t(b.db());
    const std::int64_t wc = b.center("Shop"), ce = b.costElement("Work");
    rate = b.rateVariable("R");
    const std::int64_t m = b.model("Rates");
    b.modelCenter(m, wc);
    b.position(m, wc, ce, formula);
    quote = b.quote(m, "Rates", date);
    TQuoteCreator creator;
    creator.Init(m);
    creator.SaveQuoteVariables(b.db(), quote, m);
    t.commit();
  }
  const TQRecord rateLine(bool refreshRates = false) { return loadOrThrow(b.db(), quote, refreshRates).Lines.at(0); }
};

}  // namespace

class TestQuoteLines : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

  void loadReadsHeaderAndLines() {
    WorkedWorld world("2024-03-15");
    const WorkedQuote& w = world.w;
    const LoadedQuote q = loadOrThrow(world.b.db(), w.quote);
    QCOMPARE(q.Header.QSID, w.quote);
    QCOMPARE(q.Header.Name, std::string("Bracket 100"));
    QCOMPARE(q.Header.Date, std::string("2024-03-15"));
    QCOMPARE(q.Header.Model, w.model);
    QCOMPARE(q.Header.Currency, std::string("EUR"));
    QCOMPARE(q.Lines.size(), std::size_t(kWorkedLines));
    QVERIFY(!q.RatesFromSave);

    const TQRecord& weight = q.Lines[kWeight];
    QCOMPARE(weight.QuoteVariableName, std::string("Weight"));
    QCOMPARE(weight.QuoteVarType, QuoteLineType::ManualInput);
    QCOMPARE(weight.QuoteWCID, w.machining);
    QVERIFY(weight.HasValue && weight.LineOk);
    QCOMPARE(weight.Value, 10.0);
    QCOMPARE(weight.Formula, std::string());

    const TQRecord& material = q.Lines[kMaterialSum];
    QCOMPARE(material.QuoteVarType, QuoteLineType::Result);
    QCOMPARE(material.Formula, std::string("[Weight]*[Steel price]"));
    QVERIFY(!material.HasValue && !material.LineOk);
    QVERIFY(material.QuoteAdder);
    QVERIFY(!q.Lines[kLabourA].QuoteAdder);
    QCOMPARE(q.Lines[kLabourA].Formula, std::string("[Hours]*[Rate]"));
    QCOMPARE(q.Lines[kPrice].QuoteVariableName, std::string("Price"));

    // The rate looked up for the date counts as a value but not as a stored result.
    const TQRecord& steel = q.Lines[kSteelPrice];
    QVERIFY(steel.HasValue && !steel.LineOk);
    QCOMPARE(steel.Value, 2.5);
    QCOMPARE(steel.Note, LineNote::None);
  }

  // A cost element placed twice in a center gives its formula once, from the first
  // position: one line per Quote row. A header without lines has none; no header, no quote.
  void oneLinePerQuoteRow() {
    TestEnvironment env;
    ModelBuilder b;
    const std::int64_t wc = b.center("Shop"), ce = b.costElement("Work");
    const std::int64_t m = b.model("Twice");
    b.modelCenter(m, wc);
    b.position(m, wc, ce, "1+1");
    b.position(m, wc, ce, "2+2");
    const std::int64_t quote = b.quote(m, "Twice");
    b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
                "QuoteVarType, QuoteAdder, QuoteOrder) VALUES (:Q, :WC, :CE, -1, 'Work', 3, 1, 1)",
                {{":Q", quote}, {":WC", wc}, {":CE", ce}});
    const LoadedQuote q = loadOrThrow(b.db(), quote);
    QCOMPARE(q.Lines.size(), std::size_t(1));
    QCOMPARE(q.Lines[0].Formula, std::string("1+1"));

    const std::int64_t empty = b.quote(m, "Empty", "2024-02-02");
    const LoadedQuote e = loadOrThrow(b.db(), empty);
    QCOMPARE(e.Header.Name, std::string("Empty"));
    QCOMPARE(e.Header.Date, std::string("2024-02-02"));
    QVERIFY(e.Lines.empty());
    QVERIFY(!loadQuote(b.db(), empty + 100, false));
  }

  // A stored kind outside the list loads whole: 2^32 + 1 is no manual input line.
  void kindOutsideTheListLoadsWhole() {
    TestEnvironment env;
    ModelBuilder b;
    const std::int64_t quote = b.quote(b.model("Odd"));
    b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteVariable, QuoteVariableName, QuoteVarType, QuoteOrder) "
                "VALUES (:Q, -1, 'Odd', 4294967297, 1)",
                {{":Q", quote}});
    const LoadedQuote q = loadOrThrow(b.db(), quote);
    QCOMPARE(q.Lines.size(), std::size_t(1));
    QCOMPARE(stored(q.Lines[0].QuoteVarType), std::int64_t(4294967297));
  }

  // A result line takes the formula of its own model's position, the first in model
  // order (order, then id) where the model holds its center and cost element more than
  // once, also when other models and versions in the file hold the same pair. The
  // positions of the quote's model are given as order:formula in the order they are
  // written ("-" a NULL formula).
  void formulaOfTheQuotesModel_data() {
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QString>("formula");
    QTest::newRow("one position") << QStringList{"1:1+1"} << "1+1";
    QTest::newRow("repeated: the lower order, written later") << QStringList{"2:2+2", "1:1+1"} << "1+1";
    QTest::newRow("repeated on one order: the one written first") << QStringList{"1:1+1", "1:2+2"} << "1+1";
    QTest::newRow("the first has no formula") << QStringList{"1:-", "2:2+2"} << "";
    QTest::newRow("gone from the model") << QStringList{} << "";
  }
  void formulaOfTheQuotesModel() {
    QFETCH(QStringList, positions);
    QFETCH(QString, formula);
    TestEnvironment env;
    ModelBuilder b;
    const std::int64_t wc = b.center("Shop"), ce = b.costElement("Work"), other = b.costElement("Other");
    // Versions and models around the quote's own, written before and after it.
    auto crowd = [&](int version) {
      const std::int64_t m = b.model("Crowd", "EUR", version);
      b.modelCenter(m, wc);
      b.position(m, wc, ce, "9+" + std::to_string(version));
      b.position(m, wc, other, "8+" + std::to_string(version));
    };
    crowd(1);
    const std::int64_t m = b.model("Own");
    b.modelCenter(m, wc);
    b.position(m, wc, other, "3*3");
    for (const QString& p : positions) {
      const QStringList parts = p.split(':');
      const std::int64_t id =
          b.position(m, wc, ce, parts[1] == "-" ? std::nullopt : std::optional(parts[1].toStdString()));
      b.db().exec("UPDATE ModelWC SET ModelWCOrder=:O WHERE ModelWCID=:ID", {{":O", parts[0].toInt()}, {":ID", id}});
    }
    crowd(2);
    const std::int64_t quote = b.quote(m);
    b.quote(b.model("Empty"));
    const auto line = [&](std::int64_t lineCe, QuoteLineType type, int order) {
      b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
                  "QuoteVarType, QuoteAdder, QuoteOrder) VALUES (:Q, :WC, :CE, -1, 'Line', :T, 1, :O)",
                  {{":Q", quote}, {":WC", wc}, {":CE", lineCe}, {":T", stored(type)}, {":O", order}});
    };
    line(ce, QuoteLineType::Result, 2);
    line(ce, QuoteLineType::ManualInput, 1);  // the same position, but no result
    line(other, QuoteLineType::Result, 3);

    const LoadedQuote q = loadOrThrow(b.db(), quote);
    QCOMPARE(q.Lines.size(), std::size_t(3));
    QCOMPARE(q.Lines[0].Formula, std::string());
    QCOMPARE(QString::fromStdString(q.Lines[1].Formula), formula);
    QCOMPARE(q.Lines[2].Formula, std::string("3*3"));
  }

  // The model check and the line generation read only the quote's own model, in its
  // center order, although other models in the file hold the same centers, cost elements
  // and calculated variables: a result named by a variable whose row is gone takes the cost
  // element's name, a position of a center the model no longer holds gives no line, and a
  // center without positions fails the check but gives no total.
  void modelReadInACrowdedFile() {
    TestEnvironment env;
    ModelBuilder b;
    b.manualVariable("a"), b.manualVariable("b"), b.manualVariable("c");
    const std::int64_t wcA = b.center("A"), wcB = b.center("B"), wcC = b.center("C"), wcD = b.center("D");
    const std::int64_t x = b.costElement("X"), y = b.costElement("Y");
    auto crowd = [&](int version) {
      const std::int64_t m = b.model("Crowd", "EUR", version);
      for (std::int64_t wc : {wcA, wcB, wcC}) {
        b.modelCenter(m, wc);
        b.position(m, wc, x, "[b]*9");
        b.position(m, wc, y, "[a]*9");
        b.calcVariable(m, wc, y, "Crowd Y");
        b.calcVariable(m, wc, -1, "Crowd total");
      }
    };
    crowd(1);
    const std::int64_t m = b.model("Own");
    const std::int64_t setupA = b.modelCenter(m, wcA), setupB = b.modelCenter(m, wcB);
    b.modelCenter(m, wcD);
    // B moved before A.
    b.db().exec("UPDATE QuoteModelSetup SET ModelSWCOrder=3-ModelSWCOrder WHERE ModelSID IN (:A, :B)",
                {{":A", setupA}, {":B", setupB}});
    b.position(m, wcA, x, "[a]");
    b.position(m, wcA, y, "[b]");
    b.position(m, wcB, y, "[c]");
    b.position(m, wcC, x, "[c]*2");  // C is not a center of the model
    b.calcVariable(m, wcA, x, "Own X");
    const std::int64_t gone = b.calcVariable(m, wcA, y, "Gone");
    b.db().exec("DELETE FROM Variables WHERE VariableID=:V", {{":V", gone}});
    b.calcVariable(m, wcB, -1, "B sum");
    crowd(2);

    TQuoteCreator creator;
    creator.Init(m);
    QVERIFY(!creator.checkQuoteModel(b.db()));
    QStringList checked;
    for (const TQuoteErrorList& e : creator.ErrorList)
      checked << QString::fromStdString(e.WCName + "/" + e.CEName + (e.HasError ? " fails" : " passes"));
    QCOMPARE(checked, (QStringList{"B/Y passes", "A/X passes", "A/Y passes", "D/ fails"}));

    const std::int64_t quote = b.quote(m);
    QVERIFY(creator.SaveQuoteVariables(b.db(), quote, m));
    QStringList lines;
    for (const Row& r : b.db().query("SELECT QuoteVarType, QuoteVariableName, QuoteVariable FROM Quote "
                                     "WHERE QuoteSetupID=:Q ORDER BY QuoteOrder",
                                     {{":Q", quote}}))
      lines << QString::fromStdString(r.text("QuoteVarType") + " " + r.text("QuoteVariableName") +
                                      (r.integer("QuoteVariable") == -1 ? "" : " (named)"));
    QCOMPARE(lines, (QStringList{"1 c (named)", "3 Y", "4 B sum (named)", "1 a (named)", "3 Own X (named)",
                                 "1 b (named)", "3 Y", "4 A Total", "5 Price"}));
  }

  // A period holds from its first day to the day before its end; an empty end is open.
  void rateForTheQuoteDate_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QVariant>("expected");  // invalid: "Table value missing"
    QTest::newRow("before every period") << "2023-12-31" << QVariant();
    QTest::newRow("first day of a period") << "2024-01-01" << QVariant(2.5);
    QTest::newRow("last day of a period") << "2024-06-30" << QVariant(2.5);
    QTest::newRow("its exclusive end: the next one") << "2024-07-01" << QVariant(3.0);
    QTest::newRow("open end") << "2099-12-31" << QVariant(3.0);
  }
  void rateForTheQuoteDate() {
    QFETCH(QString, date);
    QFETCH(QVariant, expected);
    OnePosition r(date.toStdString());
    r.b.ratePeriod(r.rate, "2024-01-01", "2024-07-01", 2.5);
    r.b.ratePeriod(r.rate, "2024-07-01", "", 3);
    const TQRecord line = r.rateLine();
    QCOMPARE(line.HasValue, expected.isValid());
    QCOMPARE(line.Value, expected.isValid() ? expected.toDouble() : 0.0);
    QCOMPARE(line.Note, expected.isValid() ? LineNote::None : LineNote::TableValueMissing);
  }

  // Of overlapping periods the one entered first (lowest id) holds, not the earliest.
  void overlappingPeriods() {
    OnePosition r("2024-03-15");
    r.b.ratePeriod(r.rate, "2024-03-01", "", 9);
    r.b.ratePeriod(r.rate, "2024-01-01", "2024-07-01", 2.5);
    QCOMPARE(r.rateLine().Value, 9.0);
  }

  // A stored rate is kept and reported, unless rates are refreshed.
  void storedRates() {
    OnePosition r("2024-03-15");
    r.b.ratePeriod(r.rate, "2024-01-01", "", 4);
    r.b.db().exec("UPDATE Quote SET QuoteVariableValue=7 WHERE QuoteVarType=0");
    LoadedQuote kept = loadOrThrow(r.b.db(), r.quote);
    QVERIFY(kept.RatesFromSave);
    QCOMPARE(kept.Lines[0].Value, 7.0);
    LoadedQuote refreshed = loadOrThrow(r.b.db(), r.quote, true);
    QCOMPARE(refreshed.Lines[0].Value, 4.0);
    QVERIFY(refreshed.Lines[0].HasValue);

    r.b.db().exec("UPDATE QuoteSetup SET QS_Date='2023-01-01'");
    const TQRecord missing = r.rateLine(true);
    QVERIFY(!missing.HasValue);
    QVERIFY(missing.LineOk);  // as loaded: the stored value was not NULL
    QCOMPARE(missing.Note, LineNote::TableValueMissing);
  }

  void unknownVariable() {
    OnePosition ghost("2024-01-01", "[Ghost]*2");
    const LoadedQuote q = loadOrThrow(ghost.b.db(), ghost.quote);
    QCOMPARE(q.Lines[0].QuoteVarType, QuoteLineType::UnknownVariable);
    QCOMPARE(q.Lines[0].Note, LineNote::WrongVariableType);
  }

  // Typed values and calculated results go to table Quote and come back with the next load.
  void roundTrip() {
    WorkedWorld world("2024-03-15", false);
    ModelBuilder& b = world.b;
    const WorkedQuote& w = world.w;
    LoadedQuote loaded = loadOrThrow(b.db(), w.quote);
    QuoteCalculation calc(std::move(loaded.Lines));
    QVERIFY(calc.setManualValue(kWeight, 10));
    QVERIFY(calc.setManualValue(kHoursM, 2));
    QVERIFY(calc.setManualValue(kOverheadRate, 0.1));
    QVERIFY(calc.setManualValue(kHoursA, 1));
    QVERIFY(calc.runCalculation());
    saveQuoteValues(b.db(), loaded.Header, calc.lines());

    const std::vector<std::optional<double>> expected{10, 2.5, 25, 2, 40, 80, 105, 0.1, 10.5, 1, 40, 40, 10.5, 115.5};
    std::vector<std::optional<double>> stored;
    for (const Row& r : b.db().query("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder",
                                     {{":Q", w.quote}}))
      stored.push_back(r.isNull("QuoteVariableValue") ? std::nullopt : std::optional(r.real("QuoteVariableValue")));
    QCOMPARE(stored, expected);

    const LoadedQuote again = loadOrThrow(b.db(), w.quote);
    QVERIFY(again.RatesFromSave);
    for (std::size_t i = 0; i < again.Lines.size(); ++i) {
      QVERIFY(again.Lines[i].HasValue && again.Lines[i].LineOk);
      QCOMPARE(again.Lines[i].Value, *expected[i]);
    }
  }

  // A save writes every line of the quote or none: a failure on the last line, a line
  // deleted meanwhile, or a line id that now belongs to another quote (the file replaced
  // by another one) leave every stored value as it was.
  void saveWritesEveryLineOrNone_data() {
    QTest::addColumn<QString>("meanwhile");  // run between the two saves
    QTest::addColumn<QString>("error");
    QTest::newRow("failure on the last line") << "CREATE TRIGGER refuse BEFORE UPDATE ON Quote WHEN "
                                                 "NEW.QuoteVariableValue = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                              << "refused";
    QTest::newRow("line deleted") << "DELETE FROM Quote WHERE QuoteID=3"
                                  << "The quote \"Cover\" was not saved: some of its lines are no longer in the "
                                     "database file (deleted, or the file was replaced). Nothing was saved.";
    QTest::newRow("line of another quote") << "UPDATE Quote SET QuoteSetupID=2 WHERE QuoteID=3"
                                           << "The quote \"Cover\" was not saved";
  }
  void saveWritesEveryLineOrNone() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, error);
    test::TestEnvironment env;
    Database db = GlobalSettings.openDatabase();
    const QuoteHeader cover{1, "Cover", "2024-01-01", 1, "EUR"};
    std::vector<TQRecord> lines(3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableValue) VALUES (1, 9)");
      lines[i].QuoteID = db.lastInsertId();
    }
    lines[0].Value = 2.75, lines[0].HasValue = true;
    lines[1].Value = 5, lines[1].HasValue = false;  // no value: stored as NULL
    lines[2].Value = -1.5, lines[2].HasValue = true;
    saveQuoteValues(db, cover, lines);
    QCOMPARE(storedValues(db), (std::vector<std::optional<double>>{2.75, std::nullopt, -1.5}));

    db.exec(meanwhile.toStdString());
    const std::vector<std::optional<double>> before = storedValues(db);
    for (TQRecord& l : lines) l.Value = 1, l.HasValue = true;
    lines[2].Value = 7;
    try {
      saveQuoteValues(db, cover, lines);
      QFAIL("saved");
    } catch (const DbError& e) {
      QVERIFY2(QString(e.what()).contains(error), e.what());
    }
    QCOMPARE(storedValues(db), before);
  }
};

QTEST_GUILESS_MAIN(TestQuoteLines)
#include "tst_QuoteLines.moc"
