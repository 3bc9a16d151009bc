// "Edit Package": the quotes of a package side by side, each in a block of five columns,
// calculated on their own lines with their own date and currency; the profit-and-loss
// blocks on one shared row, written only when no price is invalid; an edit changes its
// own quote only. What it shares with "Edit Quote" is tested in tst_QuoteWorksheet.
//
// The package "Fleet" holds, in QS_ID order:
//   block 0  "Bracket 100" (the worked quote, EUR, 2024-01-15): 14 lines, rows 5 to 18,
//            price 115.5; P&L Material 25, Labour 120, Overhead 10.5, Freight 0
//   block 1  "Alpha cover" (model Cover, USD, 2024-07-15): Weight, Steel price, Material
//            = [Weight]*[Steel price], Machining Total, Price in rows 5 to 9; Weight 4 and
//            the steel price of July (3) give 12
//   block 2  "Plate" (model Plate, GBP) without lines, in the three-quote package only
// The profit-and-loss blocks start at row 14 + 8 = 22.

#include <QHelpEvent>
#include <QPushButton>
#include <QtTest>

#include "core/buildquote.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/WorksheetView.h"
#include "quoting/packedit.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/model/WorkedQuote.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kPandLRow = 22;
constexpr int kCoverWeightRow = 5;
constexpr int kCoverMaterialRow = 7;
constexpr int kCoverPriceRow = 9;
constexpr int kBracketPriceRow = 18;

struct Fleet {
  std::int64_t package = 0;
  std::int64_t bracket = 0, cover = 0, plate = 0;  // the quotes
};

// The package of the file comment; `coverWeight` < 0 leaves the cover's Weight empty.
Fleet seedFleet(bool withPlate, double coverWeight = 4) {
  ModelBuilder b;
  const WorkedQuote w = seedWorkedQuote(b, "2024-01-15");
  Fleet f;
  f.package = b.package("Fleet", "trucks");
  f.bracket = w.quote;
  b.db().exec("UPDATE QuoteSetup SET QS_Package=:P WHERE QS_ID=:Q", {{":P", f.package}, {":Q", f.bracket}});
  // A stored rate value brings no warning here.
  storeLineValue(b, f.bracket, "Steel price", w.machining, 2.5);

  const auto material = b.db().queryOne("SELECT CostElementID FROM CostElement WHERE CostElementName='Material'");
  const auto cover = b.model("Cover", "USD");
  b.modelCenter(cover, w.machining);
  b.position(cover, w.machining, material->integer("CostElementID"), "[Weight]*[Steel price]");
  f.cover = b.quote(cover, "Alpha cover", "2024-07-15", f.package);
  TQuoteCreator c;
  c.Init(cover);
  c.SaveQuoteVariables(b.db(), f.cover, cover);
  if (coverWeight >= 0) storeLineValue(b, f.cover, "Weight", w.machining, coverWeight);

  if (withPlate) f.plate = b.quote(b.model("Plate", "GBP"), "Plate", "2024-03-01", f.package);
  return f;
}

WorksheetView* view(Teditpack& w) { return w.findChild<WorksheetView*>("QuoteGrid"); }

// What the window shows in a sheet cell; row 0 is the view's title row.
QString shown(Teditpack& w, int row, int column) {
  WorksheetView* v = view(w);
  if (row == 0) return v->model()->headerData(column, Qt::Horizontal).toString();
  return v->model()->index(v->sheetModel()->viewRow(row), column).data().toString();
}

QStringList shownRow(Teditpack& w, int row, int firstColumn, int columns = 3) {
  QStringList out;
  for (int c = firstColumn; c < firstColumn + columns; ++c) out << shown(w, row, c);
  return out;
}

void openPackage(Teditpack& w, std::int64_t package) {
  w.Init(package);
  w.load();
}

// Types a value into a cell as the user does: the view's editor commits it.
void type(Teditpack& w, int row, int column, const QString& text) {
  WorksheetView* v = view(w);
  const QModelIndex index = v->model()->index(v->sheetModel()->viewRow(row), column);
  QVERIFY(index.flags() & Qt::ItemIsEditable);
  QVERIFY(v->model()->setData(index, text, Qt::EditRole));
  QCoreApplication::processEvents();
}

// Every stored line value, per quote in line order.
QStringList storedValues() {
  return queryRows("SELECT QuoteSetupID, QuoteVariableName, QuoteVariableValue FROM Quote "
                   "ORDER BY QuoteSetupID, QuoteOrder");
}
QString storedValue(std::int64_t quote, int type) {
  return queryRows("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q AND QuoteVarType=:T",
                   {{":Q", quote}, {":T", type}})
      .join(',');
}

}  // namespace

class TestPackEdit : public WindowTest {
  Q_OBJECT

 private slots:
  // "Chart" shows the quote of the current cell's block with the others to choose from;
  // a quote whose figures the sheet does not show is a gap that says why.
  void chartOfTheCurrentBlock_data() {
    QTest::addColumn<double>("coverWeight");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("charts");
    QTest::newRow("cover's block") << 4.0 << 6 << 1
                                   << QStringList{"Bracket 100: 25 120 10.5", "Alpha cover: 12",
                                                  "Plate: This quote has no price line."};
    QTest::newRow("no cell current") << 4.0 << -1 << 0
                                     << QStringList{"Bracket 100: 25 120 10.5", "Alpha cover: 12",
                                                    "Plate: This quote has no price line."};
    QTest::newRow("cover's price invalid")
        << -1.0 << 11 << 2
        << QStringList{"Bracket 100: No profit and loss: the price of another quote of the package is invalid.",
                       "Alpha cover: Price: !!!\nCalculation error, check variables!",
                       "Plate: This quote has no price line."};
  }
  void chartOfTheCurrentBlock() {
    QFETCH(double, coverWeight);
    QFETCH(int, column);
    QFETCH(int, current);
    QFETCH(QStringList, charts);
    const Fleet f = seedFleet(true, coverWeight);
    std::vector<QuoteChartData> charted;
    std::size_t first = 99;
    quotingOpeners().quoteChart = [&](QWidget*, const std::vector<QuoteChartData>& quotes, std::size_t c) {
      charted = quotes;
      first = c;
    };
    Teditpack w;
    openPackage(w, f.package);
    QVERIFY(w.findChild<QPushButton*>("btn_Chart")->isEnabled());  // the bracket's price is valid
    if (column >= 0) view(w)->setCurrentIndex(view(w)->model()->index(view(w)->sheetModel()->viewRow(5), column));
    w.findChild<QPushButton*>("btn_Chart")->click();
    QCOMPARE(first, std::size_t(current));
    QStringList shownCharts;
    for (const QuoteChartData& d : charted) {
      QStringList amounts;
      for (const QuoteChartBar& b : d.Bars) amounts << QString::number(b.Amount);
      shownCharts << QString::fromStdString(d.QuoteName) + ": " +
                         (d.Bars.empty() ? QString::fromStdString(d.note()) : amounts.join(' '));
    }
    QCOMPARE(shownCharts, charts);
  }

  void quotesStandSideBySide_data() {
    QTest::addColumn<bool>("withPlate");
    QTest::newRow("two quotes") << false;
    QTest::newRow("three quotes") << true;
  }
  void quotesStandSideBySide() {
    QFETCH(bool, withPlate);
    const Fleet f = seedFleet(withPlate);
    Teditpack w;
    openPackage(w, f.package);
    QCOMPARE(w.windowTitle(), QString("Edit Package"));
    QCOMPARE(helpKeywordFor(view(w)), QString("html/EditQuotePackage.html"));
    QCOMPARE(view(w)->model()->columnCount(), withPlate ? 15 : 10);
    // In QS_ID order, not by name.
    QCOMPARE(shown(w, 1, 0), QString("Bracket 100\n2024-01-15"));
    QCOMPARE(shown(w, 1, 5), QString("Alpha cover\n2024-07-15"));
    QCOMPARE(shownRow(w, 0, 5, 5),
             QStringList({" Data title ", " Value ", "Currency", " Line Ok ", " Error description "}));
    // Each quote's own date and currency.
    QCOMPARE(shownRow(w, 6, 0), QStringList({"Steel price", "2.5", ""}));
    QCOMPARE(shownRow(w, 6, 5), QStringList({"Steel price", "3", ""}));
    QCOMPARE(shownRow(w, kBracketPriceRow, 0), QStringList({"Price", "115.5", " EUR"}));
    QCOMPARE(shownRow(w, 8, 5), QStringList({"Machining Total", "12", " USD"}));
    QCOMPARE(shownRow(w, kCoverPriceRow, 5), QStringList({"Price", "12", " USD"}));
    // The rows between the lines and the shared profit-and-loss row stay empty.
    const QStringList empty{"", "", ""};
    for (int row = kCoverPriceRow + 1; row < kPandLRow; ++row) QCOMPARE(shownRow(w, row, 5), empty);
    for (int row = kBracketPriceRow + 1; row < kPandLRow; ++row) QCOMPARE(shownRow(w, row, 0), empty);
    QCOMPARE(w.PandLRow(), kPandLRow);
    QCOMPARE(shownRow(w, kPandLRow, 0), QStringList({"Material", "25", " EUR"}));
    QCOMPARE(shownRow(w, kPandLRow + 1, 0), QStringList({"Material %", "21.65 %", ""}));
    QCOMPARE(shownRow(w, kPandLRow + 2, 0), QStringList({"Labour", "120", " EUR"}));
    QCOMPARE(shownRow(w, kPandLRow, 5), QStringList({"Material", "12", " USD"}));
    QCOMPARE(shownRow(w, kPandLRow + 1, 5), QStringList({"Material %", "100 %", ""}));
    QCOMPARE(shownRow(w, kPandLRow + 6, 5), QStringList({"Freight", "0", " USD"}));
    if (withPlate) {
      QCOMPARE(shown(w, 1, 10), QString("Plate\n2024-03-01"));
      QCOMPARE(shown(w, 5, 10), QString());
      QCOMPARE(shownRow(w, kPandLRow, 10), QStringList({"Material", "0", " GBP"}));
      QCOMPARE(shownRow(w, kPandLRow + 1, 10), QStringList({"Material %", "0 %", ""}));
    }
    QVERIFY(w.Saved());
    QVERIFY(!button(w, "btn_Save")->isEnabled());
    for (QPushButton* p : w.findChildren<QPushButton*>()) QVERIFY(!p->autoDefault() && !p->isDefault());
    QVERIFY(dialogs().calls.empty());  // no warning about the stored rate
  }

  // A value typed into the second block goes to the second quote only.
  void anEditChangesItsOwnQuote() {
    const Fleet f = seedFleet(false);
    Teditpack w;
    openPackage(w, f.package);
    const QAbstractItemModel* m = view(w)->model();
    auto editable = [&](int row, int column) {
      return bool(m->index(view(w)->sheetModel()->viewRow(row), column).flags() & Qt::ItemIsEditable);
    };
    QVERIFY(editable(5, 1));                  // Weight of block 0
    QVERIFY(!editable(6, 1));                 // a rate line
    QVERIFY(editable(kCoverWeightRow, 6));    // Weight of block 1
    QVERIFY(!editable(kCoverWeightRow, 5));   // its name
    QVERIFY(!editable(kCoverMaterialRow, 6)); // a result
    QVERIFY(!editable(12, 6));                // below the cover's lines
    type(w, kCoverWeightRow, 6, "5");
    QCOMPARE(shown(w, kCoverWeightRow, 6), QString("5"));
    QCOMPARE(shown(w, kCoverMaterialRow, 6), QString("12"));  // not calculated yet
    QVERIFY(!w.Saved());
    QVERIFY(button(w, "btn_Save")->isEnabled());
    button(w, "btn_Calculate")->click();
    QCOMPARE(shownRow(w, kCoverPriceRow, 5), QStringList({"Price", "15", " USD"}));
    QCOMPARE(shownRow(w, kPandLRow, 5), QStringList({"Material", "15", " USD"}));
    QCOMPARE(shownRow(w, kBracketPriceRow, 0), QStringList({"Price", "115.5", " EUR"}));
    QCOMPARE(shown(w, 5, 1), QString("10"));
    // The hint over a result line is its formula, from its own quote.
    WorksheetView* v = view(w);
    const QPoint at = v->visualRect(m->index(v->sheetModel()->viewRow(kCoverMaterialRow), 6)).center();
    QHelpEvent hint(QEvent::ToolTip, at, v->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(v->viewport(), &hint);
    QCOMPARE(v->toolTip(), QString("[Weight]*[Steel price]"));

    button(w, "btn_Save")->click();
    QCOMPARE(w.result(), int(mrOK));
    QCOMPARE(queryRows("SELECT QuoteVariableName, QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q "
                       "ORDER BY QuoteOrder",
                       {{":Q", f.cover}}),
             QStringList({"Weight|5", "Steel price|3", "Material|15", "Machining Total|15", "Price|15"}));
    QCOMPARE(storedValue(f.bracket, 5), QString("115.5"));
  }

  // One quote without a valid price holds back the blocks of all; once it has one, all
  // blocks are written.
  void oneInvalidPriceSuppressesEveryBlock() {
    const Fleet f = seedFleet(false, -1);
    Teditpack w;
    openPackage(w, f.package);
    QCOMPARE(shownRow(w, kCoverPriceRow, 5, 5),
             QStringList({"Price", "!!!", " USD", "Line not ok", "Calculation error, check variables!"}));
    QCOMPARE(shownRow(w, kBracketPriceRow, 0), QStringList({"Price", "115.5", " EUR"}));
    QCOMPARE(shownRow(w, kPandLRow, 0), QStringList({"", "", ""}));
    QCOMPARE(shownRow(w, kPandLRow, 5), QStringList({"", "", ""}));
    type(w, kCoverWeightRow, 6, "4");
    button(w, "btn_Calculate")->click();
    QCOMPARE(shownRow(w, kPandLRow, 0), QStringList({"Material", "25", " EUR"}));
    QCOMPARE(shownRow(w, kPandLRow, 5), QStringList({"Material", "12", " USD"}));
  }

  // "Refresh Rates" reloads the stored values and looks every rate up again; the
  // profit-and-loss row stays where it was, however often.
  void refreshRatesKeepsTheProfitAndLossRow() {
    const Fleet f = seedFleet(false);
    sql("UPDATE VariableTable SET VariableTableVarValue=2 WHERE VariableTableDateFrom='2024-01-01' AND "
        "VariableTableDateTo='2024-07-01'");
    Teditpack w;
    openPackage(w, f.package);
    QCOMPARE(shown(w, 6, 1), QString("2.5"));  // stored
    type(w, kCoverWeightRow, 6, "9");
    for (int i = 0; i < 3; ++i) button(w, "btn_RefreshRates")->click();
    QVERIFY(!w.Saved());
    QCOMPARE(shown(w, 6, 1), QString("2"));  // looked up again
    QCOMPARE(shown(w, kCoverWeightRow, 6), QString("4"));
    QCOMPARE(w.PandLRow(), kPandLRow);
    QCOMPARE(shownRow(w, kPandLRow, 0), QStringList({"Material", "20", " EUR"}));
    QCOMPARE(view(w)->model()->rowCount(), kPandLRow + 8 - 1);  // nothing below the blocks
  }

  // Shown, the worksheet opens with no cell chosen: no title cell is painted as current.
  void opensWithNoCellChosen() {
    const Fleet f = seedFleet(false);
    Teditpack w;
    w.Init(f.package);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.Loaded());
    QCOMPARE(view(w)->currentIndex(), QModelIndex());
  }

  // A package without quotes: an empty sheet, nothing to edit, and the buttons do nothing
  // to the database.
  void aPackageWithoutQuotes() {
    seedFleet(false);  // quotes of another package, which stay as they are
    const auto empty = ModelBuilder().package("Empty");
    const QStringList before = storedValues();
    Teditpack w;
    openPackage(w, empty);
    QCOMPARE(view(w)->model()->rowCount(), 0);
    QCOMPARE(view(w)->model()->columnCount(), 0);
    button(w, "btn_Calculate")->click();
    button(w, "btn_RefreshRates")->click();
    button(w, "btn_Save")->click();
    QCOMPARE(storedValues(), before);
    QVERIFY(dialogs().calls.empty());
  }
};

QTEST_MAIN(TestPackEdit)
#include "tst_packedit.moc"
