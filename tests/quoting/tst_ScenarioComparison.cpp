// "Scenario Comparison": the package's scenarios calculated as their views calculate them
// when the window is first shown, a stacked bar each in the order given, the total revenue
// as a marker and the margin share on a second axis, broken where a scenario has none.

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QTimer>
#include <QtTest>

#include "core/DebugTrace.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/ScenarioComparison.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/ChartReading.h"
#include "tests/quoting/model/ScenarioWorld.h"

using namespace orv;
using namespace orv::test;

namespace {

// The scenarios of the package Fleet: Autumn (B 10), Empty, Spring (A 100, B 50) and
// Broken (A 1, D 1, whose price is invalid), in this order.
std::vector<ScenarioRef> seedFleet() {
  ModelBuilder b;
  const ScenarioWorld w = seedScenarioWorld(b);
  return {{seedScenario(b, w.package, "Autumn", {{w.B, 10}}), "Autumn"},
          {seedScenario(b, w.package, "Empty", {}), "Empty"},
          {seedScenario(b, w.package, "Spring", {{w.A, 100}, {w.B, 50}}), "Spring"},
          {seedScenario(b, w.package, "Broken", {{w.A, 1}, {w.D, 1}}), "Broken"}};
}

}  // namespace

class TestScenarioComparison : public WindowTest {
  Q_OBJECT
 private slots:
  void initTestCase() { setTraceSink(discardTrace); }
  void cleanupTestCase() { setTraceSink(nullptr); }

  void comparesTheScenarios() {
    const std::vector<ScenarioRef> scenarios = seedFleet();
    ScenarioComparison w;
    w.Init("Fleet : trucks", scenarios);
    QVERIFY(!w.Loaded());  // read on the first show
    w.show();
    QVERIFY(w.Loaded());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QChart* chart = w.chart();
    QCOMPARE(w.windowTitle(), QString("Scenario Comparison"));
    QCOMPARE(chart->title(), QString("Scenarios of Fleet : trucks"));
    QCOMPARE(qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).first())->categories(),
             (QStringList{"Autumn", "Empty", "Spring", "Broken"}));
    QCOMPARE(stackedSegments(chart), (QStringList{"Material=50,0,750,0", "Labour=50,0,1750,0"}));
    int inLegend = 0;
    QCOMPARE(pointSeries(chart, &inLegend, "Margin %"), (QStringList{"Revenue 0:100 2:2500", "Margin % 0:0", "Margin % 2:0"}));
    QCOMPARE(inLegend, 1);
    QCOMPARE(w.labelTexts(), (QStringList{"Margin: 0 EUR\n0 %", "This scenario has no quotes.", "Margin: 0 EUR\n0 %",
                                          "Price of D: !!!\nCalculation error, check variables!"}));
    const auto right = chart->axes(Qt::Vertical);
    QCOMPARE(right.size(), 2);
    QCOMPARE(right[1]->titleText(), QString("Margin (% of revenue)"));
    QCOMPARE(right[1]->alignment(), Qt::AlignRight);
    QVERIFY(dialogs().calls.empty());
  }

  // The opener runs it modally; Esc closes it.
  void opensThroughTheOpener() {
    const std::vector<ScenarioRef> scenarios = seedFleet();
    QString title;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<ScenarioComparison*>(QApplication::activeModalWidget());
      QVERIFY(w);
      title = w->chart()->title();
      QTest::keyClick(w, Qt::Key_Escape);
    });
    quotingOpeners().compareScenarios(nullptr, "Fleet", scenarios);
    QCOMPARE(title, QString("Scenarios of Fleet"));
  }

  // A file that cannot be read is reported, not drawn as scenarios without figures.
  void unreadableFile() {
    GlobalSettings.DataBaseDir = env().path("gone.db");
    ScenarioComparison w;
    w.Init("Fleet", {{1, "Spring"}});
    w.show();
    QCOMPARE(dialogs().of("message").size(), std::size_t(1));
    QVERIFY(w.chart()->series().isEmpty());
  }
};

QTEST_MAIN(TestScenarioComparison)
#include "tst_ScenarioComparison.moc"
