// The figures of the charts are those of the profit-and-loss records: a quote's block and
// price as the worksheet writes them, a scenario's blocks, revenues and totals as the
// scenario view writes them. Each case checks the chart's figures literally and against the
// texts of the sheet written from the same records.

#include <QtTest>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/buildquote.h"
#include "quoting/model/ChartData.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/ScenarioPandL.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr std::int64_t kGoneQuote = 999;  // no such header

// Cost elements in the global order: Material, Labour, Scrap, Freight (used by no quote),
// then E001 to E200. Quotes are written as specs: one position per word, "Name=formula",
// "~" before the formula when the result is not included in the price, "2:" before the
// name for a position in a second center.
struct World {
  TestEnvironment env;
  ModelBuilder b;
  std::int64_t centers[2] = {b.center("Machining"), b.center("Assembly")};
  std::map<std::string, std::int64_t> elements;
  int models = 0;

  World() {
    Transaction t(b.db());
    for (const char* name : {"Material", "Labour", "Scrap", "Freight"}) elements[name] = b.costElement(name);
    for (int i = 1; i <= 200; ++i) {
      const std::string name = QString("E%1").arg(i, 3, 10, QChar('0')).toStdString();
      elements[name] = b.costElement(name);
    }
    t.commit();
  }

  // A quote of a model of its own, with its lines.
  std::int64_t quote(const QString& spec, const std::string& name, std::int64_t package = -1) {
    Transaction t(b.db());
    const std::int64_t model = b.model("Model " + std::to_string(++models));
    bool second = false;
    for (const QString& word : spec.split(' ', Qt::SkipEmptyParts)) second |= word.startsWith("2:");
    b.modelCenter(model, centers[0]);
    if (second) b.modelCenter(model, centers[1]);
    for (QString word : spec.split(' ', Qt::SkipEmptyParts)) {
      const int center = word.startsWith("2:") ? 1 : 0;
      if (center) word = word.mid(2);
      const std::string element = word.section('=', 0, 0).toStdString();
      QString formula = word.section('=', 1);
      const bool included = !formula.startsWith('~');
      if (!included) formula = formula.mid(1);
      b.position(model, centers[center], elements.at(element), formula.toStdString(), included);
    }
    const std::int64_t q = b.quote(model, name, "2024-03-01", package);
    TQuoteCreator creator;
    creator.Init(model);
    creator.SaveQuoteVariables(b.db(), q, model);
    t.commit();
    return q;
  }

  std::int64_t scenario(std::int64_t package, const std::string& name,
                        const std::vector<std::pair<std::int64_t, double>>& quotes) {
    const Row next = *b.db().queryOne("SELECT COUNT(*) AS n FROM Volumes WHERE VolumePackage=:p", {{":p", package}});
    b.db().exec("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder) VALUES (:n, :p, 0, :o)",
                {{":n", name}, {":p", package}, {":o", next.integer("n")}});
    const std::int64_t volume = b.db().lastInsertId();
    for (std::size_t i = 0; i < quotes.size(); ++i)
      b.db().exec("INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID, VQ_QuoteVolume) "
                  "VALUES (:v, :o, :q, :a)",
                  {{":v", volume}, {":o", static_cast<std::int64_t>(i)}, {":q", quotes[i].first}, {":a", quotes[i].second}});
    return volume;
  }
};

// The specs of E001=1 ... E200=200.
QString twoHundredElements() {
  QStringList words;
  for (int i = 1; i <= 200; ++i) words << QString("E%1=%2").arg(i, 3, 10, QChar('0')).arg(i);
  return words.join(' ');
}

QString shown(double value, NumberStyle style) { return QString::fromStdString(Worksheet::numberText(value, style)); }
QString cell(const Worksheet& s, int row, int column) { return QString::fromStdString(s.displayText(row, column)); }

// A quote chart as text: the price, then per bar its name, amount, share (or "-") and
// whether it counts in the price, or the note.
QString quoteText(const QuoteChartData& d) {
  if (!d.note().empty()) return QString::fromStdString(d.note());
  QStringList out{"price " + shown(*d.Price, NumberStyle::Amount)};
  for (const QuoteChartBar& bar : d.Bars) {
    const char* in = bar.InPrice == PriceInclusion::Included ? "in" : bar.InPrice == PriceInclusion::NotIncluded ? "out" : "part";
    out << QString::fromStdString(bar.Element.Name) + " " + shown(bar.Amount, NumberStyle::Amount) + " " +
               (bar.Share ? shown(*bar.Share, NumberStyle::Share) : QString("-")) + " " + in;
  }
  return out.join(" | ");
}

// A stacked chart as text: the elements, then per bar its amounts, revenue and margin, or
// its gap; or the empty state.
QStringList stackedText(const StackedChartData& d) {
  if (!d.Empty.empty()) return {QString::fromStdString(d.Empty)};
  QStringList names;
  for (const ChartElement& e : d.Elements) names << QString::fromStdString(e.Name);
  QStringList out{names.join(',')};
  for (const StackedBar& bar : d.Bars) {
    QString line = QString::fromStdString(bar.Label) + ":";
    for (double a : bar.Amounts) line += " " + shown(a, NumberStyle::Amount2);
    if (bar.Revenue) line += " rev " + shown(*bar.Revenue, NumberStyle::Amount2);
    if (bar.Margin) line += " margin " + shown(*bar.Margin, NumberStyle::Amount2);
    if (bar.MarginShare) line += " " + shown(*bar.MarginShare, NumberStyle::Share);
    if (!bar.Gap.empty()) line += " gap " + QString::fromStdString(bar.Gap);
    out << line;
  }
  return out;
}

// Every figure of a quote chart is the text the worksheet shows in the quote's block.
void agreesWithQuoteSheet(const QuoteChartData& d, const QuoteCalculation& calc, const Worksheet& sheet, int pandlRow) {
  if (!d.Price) return;
  const int priceRow = QuoteSheet::kFirstLineRow + static_cast<int>(calc.lines().size()) - 1;
  QCOMPARE(shown(*d.Price, QuoteChartData::AmountStyle), cell(sheet, priceRow, 1));
  for (const QuoteChartBar& bar : d.Bars) {
    const int row = pandlRow + 2 * static_cast<int>(bar.Element.ColourIndex);
    QCOMPARE(QString::fromStdString(bar.Element.Name), cell(sheet, row, 0));
    QCOMPARE(shown(bar.Amount, QuoteChartData::AmountStyle), cell(sheet, row, 1));
    QCOMPARE(bar.Share ? shown(*bar.Share, NumberStyle::Share) : QString(), cell(sheet, row + 1, 1));
  }
}

// Every amount and revenue of a scenario chart is the text of the scenario's sheet: the
// quotes' blocks, and the Total block for the last bar.
void agreesWithScenarioSheet(const StackedChartData& d, const Worksheet& sheet) {
  for (std::size_t b = 0; b < d.Bars.size(); ++b) {
    const StackedBar& bar = d.Bars[b];
    const int column = static_cast<int>(b) * QuoteSheet::kColumns + 1;
    if (bar.Revenue) QCOMPARE(shown(*bar.Revenue, StackedChartData::AmountStyle), cell(sheet, ScenarioPandL::kRevenueRow, column));
    for (std::size_t e = 0; e < bar.Amounts.size(); ++e) {
      const int row = ScenarioPandL::kFirstPandLRow + 2 * static_cast<int>(d.Elements[e].ColourIndex);
      QCOMPARE(QString::fromStdString(d.Elements[e].Name), cell(sheet, row, column - 1));
      QCOMPARE(shown(bar.Amounts[e], StackedChartData::AmountStyle), cell(sheet, row, column));
    }
  }
}

}  // namespace

class TestChartData : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

  void quoteChart_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("chart");
    QTest::newRow("one cost element") << "Material=5" << "price 5 | Material 5 100 % in";
    QTest::newRow("not included, partly included")
        << "Material=5 Labour=~3 2:Labour=2"
        << "price 7 | Material 5 71.43 % in | Labour 5 71.43 % part";
    QTest::newRow("only not included") << "Material=5 Scrap=~1.5" << "price 5 | Material 5 100 % in | Scrap 1.5 30 % out";
    QTest::newRow("negative") << "Material=5 Scrap=0-2" << "price 3 | Material 5 166.67 % in | Scrap -2 -66.67 % in";
    QTest::newRow("negative price") << "Scrap=0-4" << "price -4 | Scrap -4 100 % in";
    QTest::newRow("price 0") << "Material=0 Labour=~2" << "price 0 | Material 0 - in | Labour 2 - out";
    QTest::newRow("invalid price") << "Material=5 Labour=1/0" << "Price: !!!\nCalculation error, check variables!";
    // Its one result is invalid, but not included in the price, which is valid.
    QTest::newRow("no cost elements") << "Material=~1/0" << "This quote has no cost elements with an amount.";
    QTest::newRow("200 cost elements") << twoHundredElements() << "";
  }
  void quoteChart() {
    QFETCH(QString, spec);
    QFETCH(QString, chart);
    World w;
    const std::int64_t q = w.quote(spec, "Bracket");
    std::optional<LoadedQuote> loaded = loadQuote(w.b.db(), q, false);
    QVERIFY(loaded);
    QuoteCalculation calc(std::move(loaded->Lines));
    if (calc.runCalculation()) calc.GeneratePandL(readCostElements(w.b.db()));
    Worksheet sheet;
    const int pandlRow = QuoteSheet::pandlRowBelow(calc.lines().size());
    QuoteSheet(0).write(sheet, loaded->Header, calc, pandlRow);

    const QuoteChartData d = quoteChartData(loaded->Header, calc, true, QuotePandL::Written);
    QCOMPARE(QString::fromStdString(d.title()), QString("Bracket (2024-03-01)"));
    QCOMPARE(QString::fromStdString(d.Currency), QString("EUR"));
    agreesWithQuoteSheet(d, calc, sheet, pandlRow);
    if (!chart.isEmpty()) {
      QCOMPARE(quoteText(d), chart);
      return;
    }
    // 200 cost elements: a bar each, in the block's order, with its colour place.
    QCOMPARE(d.Bars.size(), std::size_t(200));
    QCOMPARE(shown(*d.Price, NumberStyle::Amount), QString("20100"));
    QCOMPARE(QString::fromStdString(d.Bars[199].Element.Name), QString("E200"));
    QCOMPARE(d.Bars[199].Element.ColourIndex, std::size_t(203));
    QCOMPARE(shown(*d.Bars[199].Share, NumberStyle::Share), QString("1 %"));
  }

  // The quote's block on the worksheet decides whether there are bars.
  void quoteChartStates_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("pandL");
    QTest::addColumn<bool>("withoutPriceLine");
    QTest::addColumn<QString>("note");
    QTest::newRow("deleted meanwhile") << false << int(QuotePandL::NotWritten) << false << "This quote no longer exists.";
    QTest::newRow("another quote's price invalid")
        << true << int(QuotePandL::NotWritten) << false
        << "No profit and loss: the price of another quote of the package is invalid.";
    QTest::newRow("no price line") << true << int(QuotePandL::Written) << true << "This quote has no price line.";
  }
  void quoteChartStates() {
    QFETCH(bool, exists);
    QFETCH(int, pandL);
    QFETCH(bool, withoutPriceLine);
    QFETCH(QString, note);
    World w;
    const std::int64_t q = w.quote("Material=5", "Bracket");
    if (withoutPriceLine) w.b.db().exec("DELETE FROM Quote WHERE QuoteVarType=5");
    LoadedQuote loaded = *loadQuote(w.b.db(), q, false);
    QuoteCalculation calc(std::move(loaded.Lines));
    calc.runCalculation();
    calc.GeneratePandL(readCostElements(w.b.db()));  // a block of an earlier run stays on the sheet
    const QuoteChartData d = quoteChartData(loaded.Header, calc, exists, QuotePandL(pandL));
    QVERIFY(d.Bars.empty());
    QVERIFY(!d.Price);
    QCOMPARE(QString::fromStdString(d.note()), note);
  }

  void scenarioChart_data() {
    QTest::addColumn<QStringList>("specs");  // a quote each, "volume:spec"
    QTest::addColumn<QStringList>("chart");
    QTest::newRow("two quotes")
        << QStringList{"100:Material=5 Labour=15", "50:Material=5 Labour=5"}
        << QStringList{"Material,Labour", "P1: 500 1500 rev 2000 margin 0 0 %", "P2: 250 250 rev 500 margin 0 0 %",
                       "Total: 750 1750 rev 2500 margin 0 0 %"};
    // Costs not in the price are on the bar: the margin falls short of the revenue by them.
    QTest::newRow("not included, negative")
        << QStringList{"10:Material=5 Labour=~3 Scrap=0-2"}
        << QStringList{"Material,Labour,Scrap", "P1: 50 30 -20 rev 30 margin -30 -100 %",
                       "Total: 50 30 -20 rev 30 margin -30 -100 %"};
    QTest::newRow("zero revenue")
        << QStringList{"0:Material=5", "10:Material=0"}
        << QStringList{"Material", "P1: 0 rev 0 margin 0", "P2: 0 rev 0 margin 0", "Total: 0 rev 0 margin 0"};
    QTest::newRow("invalid price")
        << QStringList{"10:Material=5", "5:Material=1/0"}
        << QStringList{"", "P1: rev 50 gap No costs: a price of this scenario is invalid.",
                       "P2: gap Price: !!!\nCalculation error, check variables!",
                       "Total: gap No total: a price of this scenario is invalid."};
    QTest::newRow("empty scenario") << QStringList{} << QStringList{"This scenario has no quotes."};
    QTest::newRow("quote deleted meanwhile")
        << QStringList{"10:Material=5", "gone"} << QStringList{"A quote of this scenario no longer exists."};
    QTest::newRow("200 cost elements") << QStringList{"2:" + twoHundredElements()} << QStringList{};
  }
  void scenarioChart() {
    QFETCH(QStringList, specs);
    QFETCH(QStringList, chart);
    World w;
    const std::int64_t package = w.b.package("Fleet");
    std::vector<std::pair<std::int64_t, double>> quotes;
    for (const QString& s : specs) {
      const std::string name = "P" + std::to_string(quotes.size() + 1);
      quotes.emplace_back(s == "gone" ? kGoneQuote : w.quote(s.section(':', 1), name, package), s.section(':', 0, 0).toDouble());
    }
    w.scenario(package, "Other", {{quotes.empty() ? kGoneQuote : quotes[0].first, 3}});  // not read
    ScenarioPandL pnl;
    pnl.GetQuoteNumbers(w.b.db(), w.scenario(package, "Spring", quotes));
    if (pnl.load(w.b.db())) pnl.runCalculation(w.b.db());
    Worksheet sheet;
    pnl.write(sheet, "Spring");

    const StackedChartData d = scenarioChartData(pnl, "Spring");
    QCOMPARE(QString::fromStdString(d.Title), QString("Scenario Spring"));
    agreesWithScenarioSheet(d, sheet);
    if (!chart.isEmpty()) {
      QCOMPARE(stackedText(d), chart);
      return;
    }
    // 200 cost elements at volume 2.
    QCOMPARE(d.Elements.size(), std::size_t(200));
    QCOMPARE(d.Bars.size(), std::size_t(2));
    QCOMPARE(shown(d.Bars[1].Amounts[199], NumberStyle::Amount2), QString("400"));
    QCOMPARE(shown(*d.Bars[1].Revenue, NumberStyle::Amount2), QString("40200"));
    QCOMPARE(shown(*d.Bars[1].Margin, NumberStyle::Amount2), QString("0"));
  }

  // A scenario chart names the currencies of its bars once each, in order.
  void scenarioCurrencies() {
    World w;
    const std::int64_t package = w.b.package("Fleet");
    const std::int64_t eur = w.quote("Material=5", "P1", package);
    Transaction t(w.b.db());
    const std::int64_t model = w.b.model("Dollar", "USD");
    w.b.modelCenter(model, w.centers[0]);
    w.b.position(model, w.centers[0], w.elements.at("Labour"), "4");
    const std::int64_t usd = w.b.quote(model, "P2", "2024-03-01", package);
    TQuoteCreator creator;
    creator.Init(model);
    creator.SaveQuoteVariables(w.b.db(), usd, model);
    t.commit();
    ScenarioPandL pnl;
    pnl.GetQuoteNumbers(w.b.db(), w.scenario(package, "Spring", {{eur, 1}, {usd, 1}, {eur, 2}}));
    if (pnl.load(w.b.db())) pnl.runCalculation(w.b.db());
    const StackedChartData d = scenarioChartData(pnl, "Spring");
    QCOMPARE(d.Currencies, (std::vector<std::string>{"EUR", "USD"}));
    QCOMPARE(d.Bars.back().Currency, std::string("EUR"));  // the total's: the last quote's
  }

  // One bar per scenario in the order given: its totals, total revenue and margin as the
  // Total block of its view shows them, or why it has none.
  void comparison() {
    World w;
    const std::int64_t package = w.b.package("Fleet");
    const std::int64_t p1 = w.quote("Material=5 Labour=15", "P1", package);
    const std::int64_t p2 = w.quote("Material=5 Labour=~5", "P2", package);
    const std::int64_t bad = w.quote("Material=1/0", "Bad", package);
    const std::int64_t spring = w.scenario(package, "Spring", {{p1, 100}, {p2, 50}});
    const std::int64_t empty = w.scenario(package, "Empty", {});
    const std::int64_t broken = w.scenario(package, "Broken", {{p1, 1}, {bad, 1}});
    const std::int64_t gone = w.scenario(package, "Gone", {{p1, 1}, {kGoneQuote, 1}});
    const std::int64_t summer = w.scenario(package, "Summer", {{p2, 10}});

    const StackedChartData d = scenarioComparisonData(
        w.b.db(), "Scenarios of Fleet",
        {{summer, "Summer"}, {spring, "Spring"}, {empty, "Empty"}, {broken, "Broken"}, {gone, "Gone"}});
    QCOMPARE(QString::fromStdString(d.Title), QString("Scenarios of Fleet"));
    QCOMPARE(stackedText(d), (QStringList{"Material,Labour", "Summer: 50 50 rev 50 margin -50 -100 %",
                                          "Spring: 750 1750 rev 2250 margin -250 -11.11 %",
                                          "Empty: gap This scenario has no quotes.",
                                          "Broken: gap Price of Bad: !!!\nCalculation error, check variables!",
                                          "Gone: gap A quote of this scenario no longer exists."}));

    // Spring's bar is its view's Total block.
    ScenarioPandL pnl;
    pnl.GetQuoteNumbers(w.b.db(), spring);
    QVERIFY(pnl.load(w.b.db()));
    pnl.runCalculation(w.b.db());
    Worksheet sheet;
    pnl.write(sheet, "Spring");
    const int total = 2 * QuoteSheet::kColumns + 1;
    QCOMPARE(shown(*d.Bars[1].Revenue, NumberStyle::Amount2), cell(sheet, ScenarioPandL::kRevenueRow, total));
    QCOMPARE(shown(d.Bars[1].Amounts[1], NumberStyle::Amount2), cell(sheet, ScenarioPandL::kFirstPandLRow + 2, total));
  }
};

QTEST_GUILESS_MAIN(TestChartData)
#include "tst_ChartData.moc"
