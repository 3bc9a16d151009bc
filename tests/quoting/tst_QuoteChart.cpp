// "Quote Chart": a bar per cost element of the quote in the block's order (the first on
// top), each labelled beside its end with its amount and share in the locale's format,
// hatched when it does not count in the price; the price as a line; a gap or an empty
// state where there are no bars; the package's quotes in a list.

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "quoting/QuoteChart.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/WindowTest.h"

using namespace orv;
using namespace orv::test;

namespace {

QuoteChartData bracket() {
  return {"Bracket",
          "2024-03-01",
          "EUR",
          20,
          {{{11, "Material", 0}, 5, 0.25, PriceInclusion::Included},
           {{12, "Labour", 1}, 15.5, 0.775, PriceInclusion::Included},
           {{14, "Scrap", 3}, -0.5, -0.025, PriceInclusion::Included},
           {{15, "Tooling", 4}, 4, 0.2, PriceInclusion::NotIncluded},
           {{16, "Setup", 5}, 1, 0.05, PriceInclusion::Partly}},
          {}};
}

QHorizontalStackedBarSeries* barSeries(QuoteChart& w) {
  for (QAbstractSeries* s : w.chart()->series())
    if (auto* bars = qobject_cast<QHorizontalStackedBarSeries*>(s)) return bars;
  return nullptr;
}

// Each set as "name@row=value", its one value other than 0 (rows count from the bottom),
// "hatched" for a brush that is not solid.
QStringList bars(QuoteChart& w) {
  QStringList out;
  QHorizontalStackedBarSeries* series = barSeries(w);
  if (!series) return out;
  for (QBarSet* set : series->barSets()) {
    QString entry = set->label();
    for (int row = 0; row < set->count(); ++row)
      if (set->at(row) != 0) entry += QString("@%1=%2").arg(row).arg(set->at(row));
    if (set->brush().style() != Qt::SolidPattern) entry += " hatched";
    out << entry;
  }
  return out;
}

QStringList rows(QuoteChart& w) {
  const auto axes = w.chart()->axes(Qt::Vertical);
  return axes.isEmpty() ? QStringList() : qobject_cast<QBarCategoryAxis*>(axes.first())->categories();
}

QGraphicsSimpleTextItem* labelItem(QuoteChart& w, const QString& text) {
  for (QGraphicsItem* item : w.chart()->childItems())
    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item); t && t->text() == text) return t;
  return nullptr;
}

}  // namespace

class TestQuoteChart : public WindowTest {
  Q_OBJECT
 private slots:
  void drawsTheQuote_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("labels");
    bothLocales("labels", QStringList{"5 EUR · 25 %", "15.5 EUR · 77.5 %", "-0.5 EUR · -2.5 %",
                                      "4 EUR · 20 % · not in price", "1 EUR · 5 % · partly in price"});
  }
  void drawsTheQuote() {
    QFETCH(char, separator);
    QFETCH(QStringList, labels);
    setDecimalSeparator(separator);
    QuoteChart w;
    w.Init({bracket()}, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.windowTitle(), QString("Quote Chart"));
    QCOMPARE(w.chart()->title(), QString("Bracket (2024-03-01)"));
    QVERIFY(!w.findChild<QComboBox*>("cb_Quote")->isVisible());  // one quote: no list
    QCOMPARE(bars(w), (QStringList{"Material@4=5", "Labour@3=15.5", "Scrap@2=-0.5", "Tooling (not in price)@1=4 hatched",
                                   "Setup (partly in price)@0=1 hatched"}));
    QCOMPARE(rows(w), (QStringList{"Setup", "Tooling", "Scrap", "Labour", "Material"}));
    for (QString& l : labels) l = QString::fromStdString(inLocale(l, separator));
    QCOMPARE(w.labelTexts(), labels);
    QCOMPARE(w.chart()->axes(Qt::Horizontal).first()->titleText(), QString("Amount (EUR)"));

    QLineSeries* price = nullptr;
    for (QAbstractSeries* s : w.chart()->series())
      if (auto* line = qobject_cast<QLineSeries*>(s)) price = line;
    QVERIFY(price);
    QCOMPARE(price->name(), QString("Price: 20 EUR"));
    QCOMPARE(price->at(0).x(), 20.0);
    QCOMPARE(price->at(1).x(), 20.0);

    // Each text stands beside its own bar's end: right of a positive one, left of a negative one.
    QHorizontalStackedBarSeries* series = barSeries(w);
    const std::vector<std::pair<double, int>> ends{{5, 4}, {15.5, 3}, {-0.5, 2}, {4, 1}, {1, 0}};
    for (int i = 0; i < labels.size(); ++i) {
      QGraphicsSimpleTextItem* item = labelItem(w, labels[i]);
      QVERIFY(item);
      const QPointF end = w.chart()->mapToPosition(QPointF(ends[i].first, ends[i].second), series);
      const QRectF box = item->mapRectToParent(item->boundingRect());
      QVERIFY2(std::abs(box.center().y() - end.y()) < 1, qPrintable(labels[i]));
      QVERIFY2(ends[i].first < 0 ? box.right() <= end.x() : box.left() >= end.x(), qPrintable(labels[i]));
    }
  }

  // Where a quote has no bars, the chart says why in their place and draws nothing else.
  void saysWhyThereAreNoBars_data() {
    QTest::addColumn<QString>("gap");
    QTest::addColumn<QString>("shown");
    QTest::newRow("invalid price") << "Price: !!!\nCalculation error, check variables!"
                                   << "Price: !!!\nCalculation error, check variables!";
    QTest::newRow("no cost elements") << "" << "This quote has no cost elements with an amount.";
  }
  void saysWhyThereAreNoBars() {
    QFETCH(QString, gap);
    QFETCH(QString, shown);
    QuoteChartData q{"Bracket", "2024-03-01", "EUR", std::nullopt, {}, gap.toStdString()};
    if (gap.isEmpty()) q.Price = 0;
    QuoteChart w;
    w.Init({q}, 0);
    QCOMPARE(w.chart()->title(), QString("Bracket (2024-03-01)"));
    QVERIFY(w.chart()->series().isEmpty());
    QVERIFY(w.chart()->axes().isEmpty());
    QCOMPARE(w.labelTexts(), QStringList{shown});
  }

  // From the package worksheet: the quotes in a list, starting with the one given.
  void theListChoosesTheQuote() {
    QuoteChartData cover{"Cover", "2024-07-15", "USD", 12, {{{11, "Material", 0}, 12, 1.0, PriceInclusion::Included}}, {}};
    QuoteChartData plate{"Plate", "2024-08-01", "GBP", std::nullopt, {}, "This quote has no price line."};
    QuoteChart w;
    w.Init({bracket(), cover, plate}, 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* list = w.findChild<QComboBox*>("cb_Quote");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentText(), QString("Cover (2024-07-15)"));
    QCOMPARE(bars(w), QStringList{"Material@0=12"});
    QCOMPARE(w.labelTexts(), QStringList{"12 USD · 100 %"});

    list->setCurrentIndex(2);
    QCOMPARE(w.chart()->title(), QString("Plate (2024-08-01)"));
    QCOMPARE(w.labelTexts(), QStringList{"This quote has no price line."});
    list->setCurrentIndex(0);
    QCOMPARE(bars(w).size(), 5);
  }

  // More bars than the window has room for: the chart grows and scrolls, a row each.
  void manyBarsScroll() {
    QuoteChartData q{"Bracket", "2024-03-01", "EUR", 20100, {}, {}};
    for (int i = 1; i <= 200; ++i)
      q.Bars.push_back({{i, "E" + std::to_string(i), std::size_t(i)}, double(i), i / 20100.0, PriceInclusion::Included});
    QuoteChart w;
    w.Init({q}, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* scroll = w.findChild<QScrollArea*>("ChartScroll");
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(w.chartView()->height() >= 200 * 20);
    QCOMPARE(w.labelTexts().size(), 200);
  }

  // Two cost elements of one name keep a row each.
  void namesThatRepeat() {
    QuoteChartData q{"Bracket", "2024-03-01", "EUR", 3,
                     {{{1, "Labour", 0}, 1, 1 / 3.0, PriceInclusion::Included},
                      {{2, "Labour", 1}, 2, 2 / 3.0, PriceInclusion::Included}},
                     {}};
    QuoteChart w;
    w.Init({q}, 0);
    QCOMPARE(bars(w), (QStringList{"Labour@1=1", "Labour@0=2"}));
    QCOMPARE(rows(w).size(), 2);
  }
};

QTEST_MAIN(TestQuoteChart)
#include "tst_QuoteChart.moc"
