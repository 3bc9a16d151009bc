// The quote calculation: value lookup, substitution, results, totals, price, sums and the
// profit-and-loss block, as the quote worksheet shows them.

#include <QtTest>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "core/buildquote.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"
#include "tests/quoting/model/WorkedQuote.h"

using namespace orv;
using LT = QuoteLineType;
using namespace orv::test;

namespace {

CalculatedQuote loadAndCalculate(Database& db, std::int64_t quote, bool refreshRates = false) {
  CalculatedQuote c = loadedQuote(db, quote, refreshRates);
  c.calculate(db);
  return c;
}

QStringList column(const Worksheet& sheet, int column, int firstRow, int count) {
  QStringList texts;
  for (int r = firstRow; r < firstRow + count; ++r) texts << QString::fromStdString(sheet.displayText(r, column));
  return texts;
}

QStringList inLocale(QStringList texts, char separator) {
  for (QString& t : texts) t = QString::fromStdString(test::inLocale(t, separator));
  return texts;
}

// Hand-made lines for the lookup, which needs no database.
TQRecord line(const std::string& name, std::int64_t center, QuoteLineType type, std::optional<double> value) {
  TQRecord l;
  l.QuoteVariableName = name;
  l.QuoteWCID = center;
  l.QuoteVarType = type;
  l.HasValue = l.LineOk = value.has_value();
  l.Value = value.value_or(0);
  return l;
}

// A one-center model whose first result's formula each case sets:
//   a (1), b (1), Work = the case's formula, Extra = [b]+1, Shop Total, Price.
struct FaultModel {
  TestEnvironment env;
  ModelBuilder b;
  std::int64_t shop = 0, work = 0, quote = 0;

  FaultModel() {
    Transaction t(b.db());
    shop = b.center("Shop");
    const std::int64_t workCe = b.costElement("Work"), extraCe = b.costElement("Extra");
    b.manualVariable("a");
    b.manualVariable("b");
    const std::int64_t m = b.model("Faults", "USD");
    b.modelCenter(m, shop);
    work = b.position(m, shop, workCe, "[a]*[b]");
    b.position(m, shop, extraCe, "[b]+1");
    quote = b.quote(m, "Faults");
    TQuoteCreator creator;
    creator.Init(m);
    creator.SaveQuoteVariables(b.db(), quote, m);
    t.commit();
  }
};

enum FaultLine { kA = 0, kB, kWork, kExtra, kShopTotal, kFaultPrice };

}  // namespace

class TestQuoteCalculation : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

  // Input lines are seen from their own center only, result lines from every center; the
  // first qualifying line with a value wins, wherever it stands.
  void findVarValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("center");
    QTest::addColumn<QVariant>("expected");  // invalid: no value
    QTest::newRow("input of another center") << "Rate" << qint64(2) << QVariant();
    QTest::newRow("input of its own center") << "Rate" << qint64(1) << QVariant(40.0);
    QTest::newRow("total of another center") << "Material Total" << qint64(2) << QVariant(105.0);
    QTest::newRow("first line without value, second with") << "Hours" << qint64(1) << QVariant(4.0);
    QTest::newRow("result further down") << "Late" << qint64(1) << QVariant(7.0);
    QTest::newRow("names are case-sensitive") << "rate" << qint64(1) << QVariant();
    QTest::newRow("only lines without value") << "Empty" << qint64(1) << QVariant();
    QTest::newRow("no such name") << "Nothing" << qint64(1) << QVariant();
  }
  void findVarValue() {
    QFETCH(QString, name);
    QFETCH(qint64, center);
    QFETCH(QVariant, expected);
    const QuoteCalculation calc({line("Rate", 1, LT::RateInput, 40), line("Hours", 1, LT::ManualInput, std::nullopt),
                                 line("Empty", 1, LT::ManualInput, std::nullopt), line("Hours", 1, LT::ManualInput, 4),
                                 line("Material Total", 1, LT::CenterTotal, 105), line("Hours", 2, LT::ManualInput, 9),
                                 line("Late", 2, LT::Result, 7)});
    const std::optional<double> found = calc.findVarValue(name.toStdString(), center);
    QCOMPARE(found.has_value(), expected.isValid());
    if (found) QCOMPARE(*found, expected.toDouble());
  }

  void substitutionText_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");  // written with a point
    bothLocales("positive", 12.5, QString("12.5000000000000000"));
    bothLocales("zero", 0.0, QString("0.0000000000000000"));
    bothLocales("negative zero is no minus sign", -0.0, QString("0.0000000000000000"));
    bothLocales("negative", -2.5, QString("neg(2.5)"));
    bothLocales("negative keeps 15 digits", -1.0 / 3, QString("neg(0.333333333333333)"));
    bothLocales("tiny positive is not 0", 1e-20, QString("0.00000000000000000001"));
    bothLocales("tiny negative", -1e-20, QString("neg(0.00000000000000000001)"));
    bothLocales("small negative", -0.00001, QString("neg(0.00001)"));
    bothLocales("huge", 1e20, QString("100000000000000000000"));
    bothLocales("huge negative", -1e20, QString("neg(100000000000000000000)"));
  }
  void substitutionText() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    TestEnvironment env(false);
    setDecimalSeparator(separator);
    QCOMPARE(orv::substitutionText(value), test::inLocale(expected, separator));
  }

  void makeValuedFormula() {
    const QuoteCalculation calc(
        {line("a", 1, LT::ManualInput, -2.5), line("b", 1, LT::ManualInput, 12.5), line("c", 2, LT::ManualInput, 1)});
    const ValuedFormula full = calc.MakeValuedFormula("[a]*([b] + 1)", 0);
    QCOMPARE(full.Text, std::string("neg(2.5)*(12.5000000000000000 + 1)"));
    QVERIFY(!full.Error);
    const ValuedFormula partial = calc.MakeValuedFormula("[b]*[c]", 0);  // c belongs to center 2
    QCOMPARE(partial.Text, std::string("12.5000000000000000*[c]"));
    QVERIFY(partial.Error);
  }

  // The worked quote at several dates: the value, currency, state and error cells of
  // every line, and the profit-and-loss block below them.
  void workedQuote_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("values");  // column 1 of the 14 lines, with a point
    QTest::addColumn<QStringList>("errors");  // column 4
    QTest::addColumn<QStringList>("pandl");   // column 1 of the block; empty: no block
    const QStringList none(14, QString());
    const QStringList first{"10", "2.5", "25", "2", "40", "80", "105", "0.1", "10.5", "1", "40", "40", "10.5", "115.5"};
    const QStringList firstPandL{"25", "21.65 %", "120", "103.9 %", "10.5", "9.09 %", "0", "0 %"};
    bothLocales("inside the first period", QString("2024-03-15"), first, none, firstPandL);
    bothLocales("first day of the first period", QString("2024-01-01"), first, none, firstPandL);
    bothLocales("exclusive end of the first, first day of the second", QString("2024-07-01"),
                QStringList{"10", "3", "30", "2", "40", "80", "110", "0.1", "11", "1", "40", "40", "11", "121"},
                none, QStringList{"30", "24.79 %", "120", "99.17 %", "11", "9.09 %", "0", "0 %"});
    const QString missing = "Table value missing", failed = "Calculation error, check variables!";
    bothLocales("before every period", QString("2023-12-31"),
                QStringList{"10", "", "", "2", "", "", "!!!", "0.1", "", "1", "", "", "!!!", "!!!"},
                QStringList{"", missing, "", "", missing, "", failed, "", "", "", missing, "", failed, failed},
                QStringList());
  }
  void workedQuote() {
    QFETCH(char, separator);
    QFETCH(QString, date);
    QFETCH(QStringList, values);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, pandl);
    WorkedWorld world(date.toStdString());
    setDecimalSeparator(separator);
    Database& db = world.b.db();
    const CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    const Worksheet& s = c.sheet;
    QCOMPARE(column(s, 1, 5, kWorkedLines), inLocale(values, separator));
    QCOMPARE(column(s, 4, 5, kWorkedLines), errors);
    QCOMPARE(column(s, 2, 5, kWorkedLines),
             (QStringList{"", "", " EUR", "", "", " EUR", " EUR", "", " EUR", "", "", " EUR", " EUR", " EUR"}));
    QStringList states;
    for (const QString& e : errors) states << (e == "Calculation error, check variables!" ? "Line not ok" : "");
    QCOMPARE(column(s, 3, 5, kWorkedLines), states);
    QCOMPARE(c.priceOk, !pandl.isEmpty());

    // The block starts one empty row below the 14 lines (rows 5 to 18).
    QCOMPARE(column(s, 0, 19, 1), QStringList{""});
    if (pandl.isEmpty()) {
      QCOMPARE(s.rowCount(), 19);
      return;
    }
    QCOMPARE(column(s, 0, 20, 8), (QStringList{"Material", "Material %", "Labour", "Labour %", "Overhead",
                                              "Overhead %", "Freight", "Freight %"}));
    QCOMPARE(column(s, 1, 20, 8), inLocale(pandl, separator));
    QCOMPARE(column(s, 2, 20, 8), (QStringList{" EUR", "", " EUR", "", " EUR", "", " EUR", ""}));
    QCOMPARE(s.rowCount(), 28);

    // Nothing refers to a line further down, so a second run changes nothing.
    CalculatedQuote again = loadAndCalculate(db, world.w.quote);
    again.calculate(db);
    QCOMPARE(column(again.sheet, 1, 5, 23), column(s, 1, 5, 23));
  }

  // A copy of a calculation calculates on its own lines, whatever becomes of the original.
  void copyStandsAlone() {
    WorkedWorld world("2024-03-15");
    QuoteCalculation original(loadOrThrow(world.b.db(), world.w.quote).Lines);
    QVERIFY(original.runCalculation());
    QuoteCalculation copy(original);
    original.setLines({});
    QVERIFY(original.runCalculation() == false);
    QVERIFY(copy.runCalculation());
    QCOMPARE(copy.GetPrice(), 115.5);
    QuoteCalculation assigned;
    assigned = copy;
    copy.setLines({});
    QVERIFY(assigned.runCalculation());
    QCOMPARE(assigned.GetPrice(), 115.5);
  }

  // A file from before the indexes that may not be written (on read-only media, say)
  // loads and calculates as any other.
  void readOnlyFileWithoutIndexes() {
    WorkedWorld world("2024-03-15");
    const std::string file = world.env.database();
    for (const Row& r : world.b.db().query("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"))
      world.b.db().exec("DROP INDEX " + r.text("name"));
    test::ReadOnlyFile readOnly(file);
    Database db(file);
    const CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    QCOMPARE(column(c.sheet, 1, 5, kWorkedLines),
             (QStringList{"10", "2.5", "25", "2", "40", "80", "105", "0.1", "10.5", "1", "40", "40", "10.5", "115.5"}));
    QCOMPARE(column(c.sheet, 1, 20, 2), (QStringList{"25", "21.65 %"}));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("CREATE INDEX IF NOT EXISTS Probe ON Quote (QuoteOrder)"));
  }

  // The trace of a calculation as it reaches standard output (a pipe, as under a desktop
  // launcher): the engine's lines of every formula, in the order of the run.
  void calculationTrace() {
    WorkedWorld world("2024-03-15");
    Database& db = world.b.db();
    CalculatedQuote c = loadedQuote(db, world.w.quote);
    std::string text;
    {
      CapturedOutput out;
      c.calc.runCalculation();
      text = out.text();
    }
    const QStringList lines = QString::fromStdString(text).split('\n');
    const QStringList expected{
        "******** NEW CALC *******",
        "Original formula: [Weight]*[Steel price]",
        "RPN formula: [Weight] [Steel price] *",
        "******** NEW CALC *******",
        "******** NEW CALC *******",
        "Original formula: 10.0000000000000000*2.5000000000000000",
        "RPN formula: 10.0000000000000000 2.5000000000000000 *",
        "******** NEW CALC *******",
        "Original formula: [Hours]*[Rate]",
        "RPN formula: [Hours] [Rate] *",
        "******** NEW CALC *******",
        "******** NEW CALC *******",
        "Original formula: 2.0000000000000000*40.0000000000000000",
        "RPN formula: 2.0000000000000000 40.0000000000000000 *",
        "******** NEW CALC *******",
        "Original formula: {Machining total}*[Overhead rate]",
        "RPN formula: {Machining total} [Overhead rate] *",
        "******** NEW CALC *******",
        "******** NEW CALC *******",
        "Original formula: 105.0000000000000000*0.1000000000000000",
        "RPN formula: 105.0000000000000000 0.1000000000000000 *",
        "******** NEW CALC *******",
        "******** NEW CALC *******",
        "Original formula: 1.0000000000000000*40.0000000000000000",
        "RPN formula: 1.0000000000000000 40.0000000000000000 *",
        ""  // after the last line break
    };
    QCOMPARE(lines, expected);
  }

  // Every decided fault of a result line makes it "!!!" and lets the run go on; the
  // substituted numbers keep their magnitude.
  void faults_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("a");  // invalid: no value
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QStringList>("cells");  // Work: value, state, error; Extra; total; price
    const QString bad = "!!!", notOk = "Line not ok", error = "Calculation error, check variables!";
    const QStringList failed{bad, notOk, error, "3", bad, bad};
    QTest::newRow("division by zero") << "[a]/[b]" << QVariant(1.0) << QVariant(0.0)
                                      << QStringList{bad, notOk, error, "1", bad, bad};
    QTest::newRow("0/0") << "[a]/[b]" << QVariant(0.0) << QVariant(0.0) << QStringList{bad, notOk, error, "1", bad, bad};
    QTest::newRow("log of a negative number") << "log([a])" << QVariant(-1.0) << QVariant(2.0) << failed;
    QTest::newRow("formula of invalid shape") << "[a]+" << QVariant(1.0) << QVariant(2.0) << failed;
    QTest::newRow("empty formula") << "" << QVariant(1.0) << QVariant(2.0) << failed;
    // The shape is the formula's own, not that of the text with its numbers filled in.
    QTest::newRow("number before a variable") << "2[a]" << QVariant(12.5) << QVariant(2.0) << failed;
    QTest::newRow("number after a variable") << "[a]2" << QVariant(12.5) << QVariant(2.0) << failed;
    QTest::newRow("two variables side by side") << "[a][b]" << QVariant(12.5) << QVariant(2.0) << failed;
    QTest::newRow("invalid shape, variable without value") << "2[a]" << QVariant() << QVariant(2.0) << failed;
    QTest::newRow("valid shape") << "2*[a]" << QVariant(12.5) << QVariant(2.0)
                                 << QStringList{"25", "", "", "3", "28", "28"};
    QTest::newRow("operand that is no number") << "[a]*abc" << QVariant(1.0) << QVariant(2.0) << failed;
    QTest::newRow("negative manual value") << "[a]*[b]" << QVariant(-2.5) << QVariant(2.0)
                                           << QStringList{"-5", "", "", "3", "-2", "-2"};
    QTest::newRow("negative zero") << "[a]*[b]" << QVariant(-0.0) << QVariant(2.0)
                                   << QStringList{"0", "", "", "3", "3", "3"};
    QTest::newRow("tiny values stay") << "[a]/[b]" << QVariant(1e-20) << QVariant(1e-20)
                                      << QStringList{"1", "", "", "1", "2", "2"};
    QTest::newRow("huge values") << "[a]/[b]" << QVariant(1e20) << QVariant(1e18)
                                 << QStringList{"100", "", "", "1000000000000000000", "1000000000000000000",
                                                "1000000000000000000"};
    QTest::newRow("variable without value") << "[a]*[b]" << QVariant() << QVariant(2.0)
                                            << QStringList{"", "", "", "3", bad, bad};
    const QString e308 = "1" + QString(308, '0');
    QTest::newRow("overflowing total") << "[a]" << QVariant(1e308) << QVariant(1e308)
                                       << QStringList{e308, "", "", e308, bad, bad};
  }
  void faults() {
    QFETCH(QString, formula);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QStringList, cells);
    FaultModel f;
    f.b.setFormula(f.work, formula.toStdString());  // changed in the model after the quote was made
    CalculatedQuote c = loadedQuote(f.b.db(), f.quote);
    if (a.isValid()) QVERIFY(c.calc.setManualValue(kA, a.toDouble()));
    if (b.isValid()) QVERIFY(c.calc.setManualValue(kB, b.toDouble()));
    c.calculate(f.b.db());
    QCOMPARE((QStringList{c.text(kWork, 1), c.text(kWork, 3), c.text(kWork, 4), c.text(kExtra, 1),
                          c.text(kShopTotal, 1), c.text(kFaultPrice, 1)}),
             cells);
  }

  // A typed value is a change unless the line already has that value.
  void setManualValue_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<double>("value");  // the line's value afterwards
    QTest::newRow("0 into a line without value") << 0 << 0.0 << true << 0.0;
    QTest::newRow("the value it has") << 1 << 5.0 << false << 5.0;
    QTest::newRow("another value") << 1 << 6.0 << true << 6.0;
    QTest::newRow("a rate line") << 2 << 3.0 << false << 7.0;
    QTest::newRow("outside the lines") << 9 << 3.0 << false << 0.0;
  }
  void setManualValue() {
    QFETCH(int, line);
    QFETCH(double, typed);
    QFETCH(bool, changed);
    QFETCH(double, value);
    QuoteCalculation calc({::line("a", 1, LT::ManualInput, std::nullopt), ::line("b", 1, LT::ManualInput, 5),
                           ::line("r", 1, LT::RateInput, 7)});
    QCOMPARE(calc.setManualValue(static_cast<std::size_t>(line), typed), changed);
    if (line < 3) {
      QCOMPARE(calc.lines()[static_cast<std::size_t>(line)].Value, value);
      QVERIFY(calc.lines()[static_cast<std::size_t>(line)].HasValue);
    }
  }

  void sharesOfAZeroPriceStayEmpty() {
    FaultModel f;
    CalculatedQuote c = loadedQuote(f.b.db(), f.quote);
    c.calc.setManualValue(kA, 0);
    c.calc.setManualValue(kB, -1);
    c.calculate(f.b.db());
    QCOMPARE(c.text(kFaultPrice, 1), QString("0"));
    const int block = QuoteSheet::pandlRowBelow(6);
    QCOMPARE(column(c.sheet, 0, block, 4), (QStringList{"Work", "Work %", "Extra", "Extra %"}));
    QCOMPARE(column(c.sheet, 1, block, 4), (QStringList{"0", "", "0", ""}));
  }

  // A result keeps a stored value when one of its inputs has none (a rate refreshed for a
  // date before every period); the quote stays valid with the stored results.
  void storedResultsSurviveMissingInputs() {
    WorkedWorld world("2024-03-15");
    Database& db = world.b.db();
    const CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    saveQuoteValues(db, c.header, c.calc.lines());

    db.exec("UPDATE QuoteSetup SET QS_Date='2023-12-31' WHERE QS_ID=:Q", {{":Q", world.w.quote}});
    const CalculatedQuote refreshed = loadAndCalculate(db, world.w.quote, true);
    QCOMPARE(refreshed.text(kSteelPrice, 1), QString());
    QCOMPARE(refreshed.text(kSteelPrice, 4), QString("Table value missing"));
    QCOMPARE(refreshed.text(kMaterialSum, 1), QString("25"));
    QCOMPARE(refreshed.text(kMachiningTotal, 1), QString("105"));
    QCOMPARE(refreshed.text(kPrice, 1), QString("115.5"));
    QVERIFY(refreshed.priceOk);
  }

  // A value stored as text counts only when the whole text is a number as the file writes
  // one. Any other text, and a blob, is shown and calculated as NULL is: the manual value
  // is empty and the price "!!!"; the rate period gives "Table value missing" (where a
  // NULL period reads as 0).
  void storedValuesThatAreNoNumbers_data() {
    QTest::addColumn<QString>("stored");     // an SQL literal, for Weight's value and Steel price's periods
    QTest::addColumn<QStringList>("shown");  // Weight, Steel price and its note, Price
    QTest::newRow("real") << "12.5" << QStringList{"12.5", "12.5", "", "259.875"};
    QTest::newRow("NULL") << "NULL" << QStringList{"", "0", "", "!!!"};
    const QStringList none{"", "", "Table value missing", "!!!"};
    QTest::newRow("text with a comma") << "'12,5'" << none;
    QTest::newRow("number and unit") << "'12.5 kg'" << none;
    QTest::newRow("letters") << "'abc'" << none;
    QTest::newRow("empty text") << "''" << none;
    QTest::newRow("text of an infinity") << "'Inf'" << none;
    QTest::newRow("blob of digits") << "x'31322e35'" << none;
  }
  void storedValuesThatAreNoNumbers() {
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    WorkedWorld world("2024-03-15");
    Database& db = world.b.db();
    db.exec("UPDATE Quote SET QuoteVariableValue=" + stored.toStdString() + " WHERE QuoteVariableName='Weight'");
    db.exec("UPDATE VariableTable SET VariableTableVarValue=" + stored.toStdString() + " WHERE VariableTableVarID=:V",
            {{":V", world.w.steelPrice}});
    const CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    QCOMPARE((QStringList{c.text(kWeight, 1), c.text(kSteelPrice, 1), c.text(kSteelPrice, 4), c.text(kPrice, 1)}),
             shown);
  }

  // When the price turns invalid the block of the last valid run stays, with its values.
  void lastValidBlockStays() {
    WorkedWorld world("2024-03-15");
    Database& db = world.b.db();
    CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    QVERIFY(c.calc.setManualValue(kWeight, 1e308));  // 1e308 * 2.5 overflows
    c.calculate(db);
    QVERIFY(!c.priceOk);
    QCOMPARE(c.text(kMaterialSum, 1), QString("!!!"));
    QCOMPARE(c.text(kPrice, 1), QString("!!!"));
    QCOMPARE(column(c.sheet, 1, 20, 2), (QStringList{"25", "21.65 %"}));

    // A reload keeps it too; the next valid run replaces it.
    c.calc.setLines(loadOrThrow(db, world.w.quote).Lines);
    QVERIFY(c.calc.setManualValue(kWeight, 20));
    c.calculate(db);
    QCOMPARE(column(c.sheet, 1, 20, 2), (QStringList{"50", "34.97 %"}));
  }

  // A rewrite after a reload shows the reloaded lines only: an unsaved typed value and
  // the error texts of an earlier run are gone.
  void reloadBlanksEarlierTexts() {
    WorkedWorld world("2024-03-15", false);
    Database& db = world.b.db();
    CalculatedQuote c = loadAndCalculate(db, world.w.quote);
    QCOMPARE(c.text(kMachiningTotal, 1), QString("!!!"));
    QVERIFY(c.calc.setManualValue(kWeight, 10));
    QVERIFY(c.calc.setManualValue(kHoursM, 0));
    c.calculate(db);
    QCOMPARE(c.text(kWeight, 1), QString("10"));
    QCOMPARE(c.text(kMachiningTotal, 1), QString("25"));

    c.calc.setLines(loadOrThrow(db, world.w.quote).Lines);
    c.rewrite();
    QCOMPARE(c.text(kWeight, 1), QString());
    QCOMPARE(c.text(kMaterialSum, 1), QString());
    QCOMPARE(c.text(kMachiningTotal, 1), QString());
    QCOMPARE(c.text(kMachiningTotal, 3), QString());
    QCOMPARE(c.text(kMachiningTotal, 4), QString());
  }
};

QTEST_GUILESS_MAIN(TestQuoteCalculation)
#include "tst_QuoteCalculation.moc"
