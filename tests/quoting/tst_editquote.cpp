// "Edit Quote": its own rules. One quote with its profit-and-loss block one row below
// its lines, the cursor on the first value to type, the warning about rate values
// loaded from a save, and the opener. What it shares with "Edit Package" is tested in
// tst_QuoteWorksheet.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "core/DebugTrace.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/WorksheetView.h"
#include "quoting/editquote.h"
#include "quoting/model/QuoteSheet.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/WorksheetDriver.h"
#include "tests/quoting/model/WorkedQuote.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

// The worked quote, dated inside the first steel price period (2.5).
WorkedQuote worked(bool manualValues = true) {
  ModelBuilder b;
  return seedWorkedQuote(b, "2024-03-01", manualValues);
}

// Init, show and the load on the first show, as the opener does it.
void open(TEditQuoteForm& w, qint64 quote) {
  w.Init(quote);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTRY_VERIFY(w.Loaded());
}

void typeWorkedValues(TEditQuoteForm& w) {
  type(w, kWeight, "10");
  type(w, kHoursM, "2");
  type(w, kOverheadRate, "0.1");
  type(w, kHoursA, "1");
}

}  // namespace

class TestEditQuote : public WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase() { setTraceSink(discardTrace); }
  void cleanupTestCase() { setTraceSink(nullptr); }

  void loadsAndCalculates() {
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    QCOMPARE(w.windowTitle(), QString("Edit Quote"));
    QCOMPARE(helpKeywordFor(grid(w)), QString("html/EditQuote.html"));
    QCOMPARE(button(w, "btn_Save")->text(), QString("Save && Close"));
    QCOMPARE(button(w, "btn_cancel")->text(), QString("Cancel && Close"));
    for (QPushButton* b : w.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
    QVERIFY(!button(w, "btn_Save")->isEnabled());

    QAbstractItemModel* m = grid(w)->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString(" Data title "));
    QCOMPARE(indexOf(w, 1, 0).data().toString(), QString("Bracket 100\n2024-03-01"));
    QCOMPARE(shown(w, kMaterialSum, 0), QString("Material sum"));
    QCOMPARE(values(w), kCalculatedValues);
    QCOMPARE(shown(w, kPrice, 2), QString(" EUR"));
    QCOMPARE(grid(w)->currentIndex(), indexOf(w, QuoteSheet::kFirstLineRow + kWeight, 1));  // ready to type
    // The profit-and-loss block one row below the 14 lines: every cost element.
    QStringList block;
    for (int r = 20; r < 28; ++r)
      block << indexOf(w, r, 0).data().toString() + "=" + indexOf(w, r, 1).data().toString();
    QCOMPARE(block, QStringList({"Material=25", "Material %=21.65 %", "Labour=120", "Labour %=103.9 %",
                                 "Overhead=10.5", "Overhead %=9.09 %", "Freight=0", "Freight %=0 %"}));
    QVERIFY(dialogs().calls.empty());
    // Nothing changed: closing asks nothing.
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(dialogs().calls.empty());
  }

  // Typing, saving and opening again: every value, results included, is stored.
  void editSaveAndReopen() {
    const WorkedQuote q = worked(false);
    {
      TEditQuoteForm w;
      open(w, q.quote);
      QCOMPARE(shown(w, kPrice), QString("!!!"));
      QCOMPARE(shown(w, kPrice, 3), QString("Line not ok"));
      typeWorkedValues(w);
      QVERIFY(button(w, "btn_Save")->isEnabled());
      // The entries wait for "Calculate Quote".
      QCOMPARE(shown(w, kWeight), QString("10"));
      QCOMPARE(shown(w, kMaterialSum), QString());
      button(w, "btn_Calculate")->click();
      QCOMPARE(values(w), kCalculatedValues);
      QCOMPARE(shown(w, kPrice, 3), QString());
      QCOMPARE(stored(q.quote), QStringList(kWorkedLines, ""));
      button(w, "btn_Save")->click();
      QVERIFY(!w.isVisible());
      QCOMPARE(w.result(), int(mrOK));
    }
    QCOMPARE(stored(q.quote), kCalculatedValues);
    TEditQuoteForm again;
    open(again, q.quote);
    QCOMPARE(values(again), kCalculatedValues);
    // The rates were stored with the rest, so the reopened quote warns about them.
    QCOMPARE(dialogs().texts(), QStringList({"Some table values loaded from save. You might want to refresh those to "
                                             "the related table data!"}));
  }

  // A stored rate value brings the warning once; "Refresh Rates" looks the rate up again
  // and does not warn.
  void storedRatesWarnOnce() {
    ModelBuilder b;
    const WorkedQuote q = seedWorkedQuote(b, "2024-03-01");
    storeLineValue(b, q.quote, "Steel price", q.machining, 2);
    TEditQuoteForm w;
    open(w, q.quote);
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const DialogCall& warning = dialogs().calls.front();
    QCOMPARE(warning.kind, QString("message"));
    QCOMPARE(warning.caption, QString("Warning"));
    QCOMPARE(warning.text,
             QString("Some table values loaded from save. You might want to refresh those to the related table data!"));
    QCOMPARE(warning.icon, DialogIcon::Warning);
    QCOMPARE(shown(w, kSteelPrice), QString("2"));
    QCOMPARE(shown(w, kMaterialSum), QString("20"));
    QVERIFY(!button(w, "btn_Save")->isEnabled());
    button(w, "btn_RefreshRates")->click();
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(shown(w, kSteelPrice), QString("2.5"));
    QCOMPARE(shown(w, kMaterialSum), QString("25"));
    QVERIFY(button(w, "btn_Save")->isEnabled());
    button(w, "btn_RefreshRates")->click();
    QCOMPARE(dialogs().calls.size(), size_t(1));
  }

  // "Chart" comes on with a calculation that gives a valid price, and hands the chart the
  // quote's profit-and-loss block as the sheet shows it.
  void chartOfTheQuote() {
    const WorkedQuote q = worked(false);
    std::vector<QuoteChartData> charted;
    std::size_t current = 99;
    quotingOpeners().quoteChart = [&](QWidget*, const std::vector<QuoteChartData>& quotes, std::size_t first) {
      charted = quotes;
      current = first;
    };
    TEditQuoteForm w;
    open(w, q.quote);
    QPushButton* chart = button(w, "btn_Chart");
    QCOMPARE(chart->text(), QString("Chart"));
    QVERIFY(!chart->isEnabled());  // no manual values: no price
    typeWorkedValues(w);
    QVERIFY(!chart->isEnabled());  // typed, not calculated
    button(w, "btn_Calculate")->click();
    QVERIFY(chart->isEnabled());
    chart->click();

    QCOMPARE(charted.size(), std::size_t(1));
    QCOMPARE(current, std::size_t(0));
    const QuoteChartData& d = charted[0];
    QCOMPARE(QString::fromStdString(d.title()), QString("Bracket 100 (2024-03-01)"));
    QCOMPARE(*d.Price, 115.5);
    QStringList bars;
    for (const QuoteChartBar& b : d.Bars)
      bars << QString("%1 %2 %3 %4").arg(QString::fromStdString(b.Element.Name)).arg(b.Amount)
                  .arg(QString::fromStdString(Worksheet::numberText(*b.Share, NumberStyle::Share)))
                  .arg(int(b.InPrice));
    // Labour is included in Machining and not in Assembly.
    QCOMPARE(bars, (QStringList{"Material 25 21.65 % 0", "Labour 120 103.9 % 2", "Overhead 10.5 9.09 % 0"}));
    const int pandl = QuoteSheet::pandlRowBelow(kWorkedLines);
    QCOMPARE(grid(w)->sheetModel()->sheet().displayText(pandl + 2, 1), std::string("120"));
  }

  // The opener of the main menu and of "Create New Quote": a modal worksheet of the quote.
  void openerShowsTheQuoteModally() {
    const WorkedQuote q = worked();
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<TEditQuoteForm*>(QApplication::activeModalWidget());
      QVERIFY(w);
      QTRY_VERIFY(w->Loaded());
      seen = w->QSID == q.quote && shown(*w, kPrice) == "115.5";
      button(*w, "btn_cancel")->click();
    });
    quotingOpeners().editQuote(nullptr, q.quote);
    QVERIFY(seen);
  }
};

QTEST_MAIN(TestEditQuote)
#include "tst_editquote.moc"
