// "Select Package": the list, the preparation of a package's quotes (re-synchronised when
// their model is complete, the whole package refused when one is not) and the opening of
// the package worksheet by a click, a double click or "Edit Package".

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/buildquote.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/model/QuoteHeader.h"
#include "quoting/packselect.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

// Models over one center: "Bracket" and "Frame" complete, "Broken" with a formula that
// fails the check. Each quote is generated from its model, then the model gets a second
// position, so a re-synchronised quote has one line more (5 instead of 4).
struct World {
  ModelBuilder b;
  std::int64_t wc = 0, material = 0, labour = 0;
  std::int64_t bracket = 0, frame = 0, broken = 0;

  World() {
    wc = b.center("Machining");
    material = b.costElement("Material");
    labour = b.costElement("Labour");
    b.manualVariable("Weight");
    bracket = model("Bracket", "[Weight]*2");
    frame = model("Frame", "[Weight]*3");
    broken = model("Broken", "[Weight]*4");
  }
  std::int64_t model(const std::string& name, const std::string& formula) {
    const auto m = b.model(name);
    b.modelCenter(m, wc);
    b.position(m, wc, material, formula);
    return m;
  }
  // A quote of the package with its lines, generated before the model changes.
  std::int64_t quote(std::int64_t model, std::int64_t package, const std::string& name = "Quote") {
    const auto q = b.quote(model, name, "2024-01-01", package);
    TQuoteCreator c;
    c.Init(model);
    c.SaveQuoteVariables(b.db(), q, model);
    return q;
  }
  // The models change after their quotes were made; "Broken" gets a faulty formula.
  void changeModels() {
    b.position(bracket, wc, labour, "[Weight]*5");
    b.position(frame, wc, labour, "[Weight]*6");
    b.position(broken, wc, labour, "[Weight]*");
  }
};

int lineCount(std::int64_t quote) {
  return int(queryRows("SELECT QuoteID FROM Quote WHERE QuoteSetupID=:Q", {{":Q", quote}}).size());
}

QTableView* grid(Tselectpack& w) { return w.findChild<QTableView*>("QuoteGrid"); }

QStringList column(Tselectpack& w, int c) {
  QStringList out;
  for (int r = 0; r < grid(w)->model()->rowCount(); ++r) out << grid(w)->model()->index(r, c).data().toString();
  return out;
}

QPoint centreOf(Tselectpack& w, int row) { return grid(w)->visualRect(grid(w)->model()->index(row, 0)).center(); }

}  // namespace

class TestPackSelect : public WindowTest {
  Q_OBJECT

  std::vector<qint64> opened_;  // the packages the worksheet opener was asked for

  void recordOpenings() {
    opened_.clear();
    quotingOpeners().editPackage = [this](QWidget*, qint64 package) { opened_.push_back(package); };
  }

 private slots:

  void listsThePackagesByName() {
    recordOpenings();
    ModelBuilder b;
    b.package("Rail", "wagons");
    b.package("Fleet", "trucks");
    Tselectpack w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Select Package"));
    const QSize size = w.size();
    w.resize(size + QSize(100, 100));
    QCOMPARE(w.size(), size);  // it cannot be resized
    QCOMPARE(column(w, 0), QStringList({"Fleet", "Rail"}));
    QCOMPARE(column(w, 1), QStringList({"trucks", "wagons"}));
    QVERIFY(grid(w)->horizontalHeader()->isHidden());
    QCOMPARE(grid(w)->horizontalHeader()->sectionSize(0), 250);
    QCOMPARE(grid(w)->horizontalHeader()->sectionSize(1), 350);
    QCOMPARE(grid(w)->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(QApplication::focusWidget(), button(w, "btn_Cancel"));
    for (QPushButton* p : w.findChildren<QPushButton*>()) QVERIFY(!p->autoDefault() && !p->isDefault());
    QCOMPARE(helpKeywordFor(grid(w)), QString("html/SelectPackage.html"));
    QVERIFY(opened_.empty());
  }

  // One quote on an incomplete model refuses the whole package; the quotes whose model is
  // complete are re-synchronised all the same.
  void anIncompleteModelRefusesThePackage() {
    recordOpenings();
    World x;
    const auto fleet = x.b.package("Fleet");
    const auto first = x.quote(x.bracket, fleet);
    const auto second = x.quote(x.broken, fleet);
    const auto third = x.quote(x.frame, fleet);
    const auto elsewhere = x.quote(x.bracket, -1);
    x.changeModels();
    Tselectpack w;
    w.btn_openClick();
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].kind, QString("message"));
    QCOMPARE(dialogs().calls[0].caption, QString("Package issue"));
    QCOMPARE(dialogs().calls[0].text,
             QString("Package is not ready for bulk edit. Check individual models for completeness!"));
    QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    QVERIFY(opened_.empty());
    QCOMPARE(lineCount(first), 5);
    QCOMPARE(lineCount(second), 4);
    QCOMPARE(lineCount(third), 5);
    QCOMPARE(lineCount(elsewhere), 4);  // not in the package
    QCOMPARE(w.SelectedPackageID, fleet);
    QCOMPARE(w.result(), 0);  // the window goes on
  }

  void aCompletePackageOpensItsWorksheet() {
    recordOpenings();
    World x;
    const auto fleet = x.b.package("Fleet");
    const auto first = x.quote(x.bracket, fleet);
    const auto second = x.quote(x.frame, fleet);
    x.changeModels();
    Tselectpack w;
    w.btn_openClick();
    QVERIFY(dialogs().calls.empty());
    QCOMPARE(opened_, std::vector<qint64>({fleet}));
    QCOMPARE(lineCount(first), 5);
    QCOMPARE(lineCount(second), 5);
  }

  // Another program gives the quote another model while this one prepares the package:
  // the quote is prepared on the model it has then and keeps that model's lines only.
  void aQuoteGivenAnotherModelMeanwhile() {
    recordOpenings();
    World x;
    const auto fleet = x.b.package("Fleet");
    const auto quote = x.quote(x.bracket, fleet);
    x.changeModels();
    const auto paint = x.b.costElement("Paint");
    const auto plate = x.b.model("Plate");
    x.b.modelCenter(plate, x.wc);
    x.b.position(plate, x.wc, paint, "[Weight]*7");
    SecondProgram second([&](Database& db) {
      TQuoteHeader header = *readQuoteHeader(db, quote);
      header.Model = plate;
      SaveQuoteHeader(db, quote, header, LineSync::WhenModelChanges);
    });
    Tselectpack w;
    w.btn_openClick();
    QVERIFY(second.ran());
    QCOMPARE(opened_, std::vector<qint64>({fleet}));
    // Weight and the result at Paint, the total and the price.
    QCOMPARE(queryRows("SELECT QuoteVarType, QuoteVariableName, QuoteCEID=:Paint FROM Quote WHERE QuoteSetupID=:Q "
                       "ORDER BY QuoteOrder",
                       {{":Q", quote}, {":Paint", paint}}),
             (QStringList{"1|Weight|1", "3|Paint|1", "4|Machining Total|0", "5|Price|0"}));
  }

  void aPackageWithoutQuotesOpensAnEmptyWorksheet() {
    recordOpenings();
    const auto fleet = ModelBuilder().package("Fleet");
    Tselectpack w;
    w.btn_openClick();
    QVERIFY(dialogs().calls.empty());
    QCOMPARE(opened_, std::vector<qint64>({fleet}));
  }

  // A click opens the package under it, a double click opens it once, keys only move.
  void clicksOpenThePackageOnce_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("openings");
    QTest::newRow("click") << "click" << 1;
    QTest::newRow("double click") << "double click" << 1;
    QTest::newRow("keys") << "keys" << 0;
  }
  void clicksOpenThePackageOnce() {
    recordOpenings();
    QFETCH(QString, gesture);
    QFETCH(int, openings);
    ModelBuilder b;
    b.package("Fleet");
    const auto rail = b.package("Rail");
    Tselectpack w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (gesture == "click") {
      QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, centreOf(w, 1));
    } else if (gesture == "double click") {
      QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, centreOf(w, 1));
      QTest::mouseDClick(grid(w)->viewport(), Qt::LeftButton, {}, centreOf(w, 1));
    } else {
      grid(w)->setFocus();
      QTest::keyClick(grid(w), Qt::Key_Down);
      QCOMPARE(grid(w)->currentIndex().row(), 1);
    }
    QCOMPARE(int(opened_.size()), openings);
    if (openings) QCOMPARE(opened_.front(), rail);
  }

  // The list starts on its first package; "Edit Package" opens the current one.
  void editPackageOpensTheCurrentPackage() {
    recordOpenings();
    ModelBuilder b;
    const auto fleet = b.package("Fleet");
    const auto rail = b.package("Rail");
    Tselectpack w;
    button(w, "btn_open")->click();
    grid(w)->setCurrentIndex(grid(w)->model()->index(1, 0));
    button(w, "btn_open")->click();
    QCOMPARE(opened_, std::vector<qint64>({fleet, rail}));
  }

  void anEmptyListOpensNothing() {
    recordOpenings();
    Tselectpack w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseDClick(grid(w)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    button(w, "btn_open")->click();
    QVERIFY(opened_.empty());
    QVERIFY(dialogs().calls.empty());
  }

  void cancelCloses_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
  }
  void cancelCloses() {
    recordOpenings();
    QFETCH(bool, escape);
    ModelBuilder().package("Fleet");
    Tselectpack w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.btn_openClick();
    if (escape)
      QTest::keyClick(&w, Qt::Key_Escape);
    else
      button(w, "btn_Cancel")->click();
    QCOMPARE(w.result(), int(mrCancel));
    QCOMPARE(w.SelectedPackageID, qint64(-1));
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(TestPackSelect)
#include "tst_packselect.moc"
