// "Scenario Chart": a stacked bar per quote and the total, a segment per cost element; the
// revenue as a marker; the margin in a label above the bar in the locale's format; a gap
// where a bar cannot be drawn; the empty state of a scenario without bars.

#include <QBarCategoryAxis>
#include <QChart>
#include <QValueAxis>
#include <QtTest>

#include "quoting/ScenarioChart.h"
#include "tests/fixtures/Locales.h"
#include "tests/quoting/ChartReading.h"
#include "tests/fixtures/WindowTest.h"

using namespace orv;
using namespace orv::test;

namespace {

// Quotes A (volume 100) and B (50) and the total; B has a cost element not in its price.
StackedChartData spring() {
  StackedChartData d;
  d.Title = "Scenario Spring";
  d.Currencies = {"EUR"};
  d.Elements = {{11, "Material", 0}, {12, "Labour", 1}, {14, "Scrap", 3}};
  d.Bars = {{"A", "EUR", {500, 1500, 0}, 2000, 0, 0.0, {}},
            {"B", "EUR", {250, 262.5, -12.5}, 450, -50, -50 / 450.0, {}},
            {"Total", "EUR", {750, 1762.5, -12.5}, 2450, -50, -50 / 2450.0, {}}};
  return d;
}

}  // namespace

class TestScenarioChart : public WindowTest {
  Q_OBJECT
 private slots:
  void drawsTheScenario_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("labels");
    bothLocales("labels", QStringList{"Margin: 0 EUR\n0 %", "Margin: -50 EUR\n-11.11 %", "Margin: -50 EUR\n-2.04 %"});
  }
  void drawsTheScenario() {
    QFETCH(char, separator);
    QFETCH(QStringList, labels);
    setDecimalSeparator(separator);
    ScenarioChart w;
    w.Init(spring());
    QCOMPARE(w.windowTitle(), QString("Scenario Chart"));
    QCOMPARE(w.chart()->title(), QString("Scenario Spring"));
    QCOMPARE(qobject_cast<QBarCategoryAxis*>(w.chart()->axes(Qt::Horizontal).first())->categories(),
             (QStringList{"A", "B", "Total"}));
    QCOMPARE(stackedSegments(w.chart()), (QStringList{"Material=500,250,750", "Labour=1500,262.5,1762.5", "Scrap=0,-12.5,-12.5"}));
    QCOMPARE(pointSeries(w.chart()), QStringList{"Revenue 0:2000 1:450 2:2450"});
    for (QString& l : labels) l = QString::fromStdString(inLocale(l, separator));
    QCOMPARE(w.labelTexts(), labels);
    QCOMPARE(w.chart()->axes(Qt::Vertical).first()->titleText(), QString("Amount (EUR)"));
    // Negative amounts reach below the axis's 0.
    QVERIFY(qobject_cast<QValueAxis*>(w.chart()->axes(Qt::Vertical).first())->min() <= -12.5);
  }

  // A bar that cannot be drawn leaves a gap with its reason, upright in its place; a
  // revenue the sheet shows keeps its marker. Without revenue there is no margin share.
  void gapsAndMarkers() {
    StackedChartData d;
    d.Title = "Scenario Spring";
    d.Currencies = {"EUR", "USD"};
    d.Bars = {{"A", "EUR", {}, 2000, {}, {}, "No costs: a price of this scenario is invalid."},
              {"D", "USD", {}, {}, {}, {}, "Price: !!!\nCalculation error, check variables!"},
              {"Total", "USD", {}, {}, {}, {}, "No total: a price of this scenario is invalid."}};
    ScenarioChart w;
    w.Init(d);
    QVERIFY(stackedSegments(w.chart()).isEmpty());
    QCOMPARE(pointSeries(w.chart()), QStringList{"Revenue 0:2000"});
    QCOMPARE(w.labelTexts(), (QStringList{"No costs: a price of this scenario is invalid.",
                                          "Price: !!!\nCalculation error, check variables!",
                                          "No total: a price of this scenario is invalid."}));
    QCOMPARE(w.chart()->axes(Qt::Vertical).first()->titleText(), QString("Amount (EUR, USD)"));

    d.Bars = {{"Z", "EUR", {0}, 0, 0, {}, {}}};
    d.Elements = {{11, "Material", 0}};
    w.Init(d);
    QCOMPARE(w.labelTexts(), QStringList{"Margin: 0 EUR"});
  }

  void emptyScenario() {
    StackedChartData d;
    d.Title = "Scenario Spring";
    d.Empty = "This scenario has no quotes.";
    ScenarioChart w;
    w.Init(d);
    QCOMPARE(w.chart()->title(), QString("Scenario Spring"));
    QVERIFY(w.chart()->series().isEmpty());
    QCOMPARE(w.labelTexts(), QStringList{"This scenario has no quotes."});
  }
};

QTEST_MAIN(TestScenarioChart)
#include "tst_ScenarioChart.moc"
