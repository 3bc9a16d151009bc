// "Edit Quote": loading and calculating a quote, typing manual values, saving them, the
// close question, the rate warning, the info columns and the export.

#include <QApplication>
#include <QHelpEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "core/DebugTrace.h"
#include "core/NumberText.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/WorksheetView.h"
#include "quoting/editquote.h"
#include "quoting/model/QuoteSheet.h"
#include "tests/fixtures/XlsxReadBack.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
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

WorksheetView* grid(TEditQuoteForm& w) { return w.findChild<WorksheetView*>("QuoteGrid"); }

// Init, show and the load on the first show, as the opener does it.
void open(TEditQuoteForm& w, qint64 quote) {
  w.Init(quote);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTRY_VERIFY(w.Loaded);
}

QModelIndex indexOf(TEditQuoteForm& w, int sheetRow, int column) {
  WorksheetView* g = grid(w);
  return g->model()->index(g->sheetModel()->viewRow(sheetRow), column);
}

// What the screen shows in a column of a line's row.
QString shown(TEditQuoteForm& w, int line, int column = 1) {
  return indexOf(w, QuoteSheet::kFirstLineRow + line, column).data().toString();
}

// The value column of every line.
QStringList values(TEditQuoteForm& w) {
  QStringList out;
  for (int i = 0; i < kWorkedLines; ++i) out << shown(w, i);
  return out;
}

// Types into a line's value cell as a user does: the editor opens on the cell, takes the
// keys, and `end` (Return or Tab) commits the entry.
void type(TEditQuoteForm& w, int line, const QString& keys, Qt::Key end = Qt::Key_Return) {
  WorksheetView* g = grid(w);
  const QModelIndex index = indexOf(w, QuoteSheet::kFirstLineRow + line, 1);
  g->setCurrentIndex(index);
  g->edit(index);
  auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(index));
  QVERIFY(editor);
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, keys);
  QTest::keyClick(editor, end);
  // The editor hands its text over after the key, and the entry reaches the window after
  // that.
  QTRY_VERIFY(!g->indexWidget(index));
  QCoreApplication::processEvents();
}

// The stored values of the quote's lines in line order, NULL as "".
QStringList stored(qint64 quote) {
  return queryRows("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder", {{":Q", quote}});
}

// The worked quote calculated from its stored manual values, as stored by a save.
const QStringList kCalculatedValues = {"10", "2.5", "25", "2", "40", "80", "105",
                                       "0.1", "10.5", "1", "40", "40", "10.5", "115.5"};
const QStringList kStoredManualOnly = {"10", "", "", "2", "", "", "", "0.1", "", "1", "", "", "", ""};

void typeWorkedValues(TEditQuoteForm& w) {
  type(w, kWeight, "10");
  type(w, kHoursM, "2");
  type(w, kOverheadRate, "0.1");
  type(w, kHoursA, "1");
}

// A save fails on the quote's last line, after the earlier lines were written.
void failSaves() {
  sql("CREATE TRIGGER NoSave BEFORE UPDATE ON Quote WHEN NEW.QuoteID=(SELECT MAX(QuoteID) FROM Quote) "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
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
    // Only the value cells of the manual lines take an entry.
    for (int line = 0; line < kWorkedLines; ++line) {
      const bool manual = line == kWeight || line == kHoursM || line == kOverheadRate || line == kHoursA;
      for (int column = 0; column < QuoteSheet::kColumns; ++column) {
        const bool editable = m->flags(indexOf(w, QuoteSheet::kFirstLineRow + line, column)) & Qt::ItemIsEditable;
        QCOMPARE(editable, manual && column == 1);
      }
    }
    QVERIFY(dialogs().calls.empty());
    // Nothing changed: closing asks nothing.
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(dialogs().calls.empty());
  }

  // The hint over a line row is the line's formula, empty for an input line; over the
  // title it stays as it was.
  void hintIsTheFormula() {
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    auto hintAt = [&](int sheetRow) {
      const QPoint at = grid(w)->visualRect(indexOf(w, sheetRow, 0)).center();
      QHelpEvent help(QEvent::ToolTip, at, grid(w)->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid(w)->viewport(), &help);
      return grid(w)->toolTip();
    };
    QCOMPARE(hintAt(QuoteSheet::kFirstLineRow + kOverhead), QString("{Machining total}*[Overhead rate]"));
    QCOMPARE(hintAt(1), QString("{Machining total}*[Overhead rate]"));
    QCOMPARE(hintAt(QuoteSheet::kFirstLineRow + kWeight), QString());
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

  // Entries in the Weight line, which has the value 10 or none.
  void manualEntry_data() {
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("changed");
    QTest::newRow("letters dropped") << false << '.' << "1a2b" << false << "12" << true;
    QTest::newRow("second separator dropped") << false << '.' << "1.2.5" << false << "1.25" << true;
    QTest::newRow("1-2 refused, old value back") << true << '.' << "1-2" << false << "10" << false;
    QTest::newRow("1-2 refused on an empty line") << false << '.' << "1-2" << false << "" << false;
    QTest::newRow("empty entry refused") << true << '.' << "" << false << "10" << false;
    QTest::newRow("0 on an empty line is a change") << false << '.' << "0" << false << "0" << true;
    QTest::newRow("same number again") << true << '.' << "10" << false << "10" << false;
    QTest::newRow("same number written otherwise") << true << '.' << "10.0" << false << "10" << false;
    QTest::newRow("another number") << true << '.' << "12.5" << false << "12.5" << true;
    QTest::newRow("negative number") << true << '.' << "-3" << false << "-3" << true;
    QTest::newRow("Tab commits") << true << '.' << "7" << true << "7" << true;
    QTest::newRow("comma locale") << true << ',' << "2,5" << false << "2,5" << true;
  }
  void manualEntry() {
    QFETCH(bool, hasValue);
    QFETCH(char, separator);
    QFETCH(QString, keys);
    QFETCH(bool, tab);
    QFETCH(QString, cell);
    QFETCH(bool, changed);
    setDecimalSeparator(separator);
    const WorkedQuote q = worked(hasValue);
    TEditQuoteForm w;
    open(w, q.quote);
    type(w, kWeight, keys, tab ? Qt::Key_Tab : Qt::Key_Return);
    QCOMPARE(shown(w, kWeight), cell);
    QCOMPARE(button(w, "btn_Save")->isEnabled(), changed);
    QCOMPARE(w.Saved, !changed);
    if (!changed) return;
    button(w, "btn_Save")->click();
    QCOMPARE(stored(q.quote).at(kWeight), QString(cell).replace(',', '.'));
  }

  // Closing with unsaved changes: by the title bar (close) or Esc on the worksheet.
  void closeQuestion_data() {
    QTest::addColumn<bool>("esc");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes") << false << int(mrYes) << true << true;
    QTest::newRow("No") << false << int(mrNo) << true << false;
    QTest::newRow("Cancel") << false << int(mrCancel) << false << false;
    QTest::newRow("dismissed") << false << kDismissed << false << false;
    QTest::newRow("Esc, Yes") << true << int(mrYes) << true << true;
    QTest::newRow("Esc, No") << true << int(mrNo) << true << false;
    QTest::newRow("Esc, dismissed") << true << kDismissed << false << false;
  }
  void closeQuestion() {
    QFETCH(bool, esc);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    type(w, kWeight, "7");
    dialogs().answers = {answer};
    if (esc) {
      grid(w)->setFocus();
      QTest::keyClick(grid(w), Qt::Key_Escape);
    } else {
      w.close();
    }
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const DialogCall& call = dialogs().calls.front();
    QCOMPARE(call.caption, QString("Save Quote"));
    QCOMPARE(call.text, QString("Quote edited, but not saved. Do you want to save it now?"));
    QCOMPARE(call.icon, DialogIcon::Confirmation);
    QCOMPARE(call.buttons.size(), size_t(3));
    QCOMPARE(call.buttons[0].caption, QString("Cancel"));
    QCOMPARE(call.buttons[1].caption, QString("No"));
    QCOMPARE(call.buttons[2].caption, QString("Yes"));
    QVERIFY(call.buttons[2].isDefault && !call.buttons[0].isDefault && !call.buttons[1].isDefault);
    QCOMPARE(!w.isVisible(), closed);
    QCOMPARE(stored(q.quote).at(kWeight), QString(saved ? "7" : "10"));
    if (closed) return;
    // Still open with the entry: a second try asks again.
    QCOMPARE(shown(w, kWeight), QString("7"));
    dialogs().answers = {mrNo};
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(dialogs().calls.size(), size_t(2));
  }

  // "Calculate Quote" counts as a change; "Cancel & Close" drops it without a question.
  void calculateAsksCancelDrops() {
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    button(w, "btn_Calculate")->click();
    QVERIFY(button(w, "btn_Save")->isEnabled());
    dialogs().answers = {mrCancel};
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(dialogs().of("question").size(), size_t(1));
    type(w, kWeight, "7");
    button(w, "btn_cancel")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(stored(q.quote), kStoredManualOnly);
  }

  // A failed save rolls back, is reported and keeps the window open with its entries.
  void saveFailureKeepsTheWindow_data() {
    QTest::addColumn<bool>("byQuestion");
    QTest::newRow("Save & Close") << false;
    QTest::newRow("Yes to the close question") << true;
  }
  void saveFailureKeepsTheWindow() {
    QFETCH(bool, byQuestion);
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    type(w, kWeight, "7");
    failSaves();
    if (byQuestion) {
      dialogs().answers = {mrYes};
      w.close();
    } else {
      button(w, "btn_Save")->click();
    }
    QVERIFY(w.isVisible());
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
    QVERIFY2(messages[0].text.contains("disk is full"), qPrintable(messages[0].text));
    QCOMPARE(stored(q.quote), kStoredManualOnly);
    QVERIFY(!w.Saved);
    QVERIFY(button(w, "btn_Save")->isEnabled());
    QCOMPARE(shown(w, kWeight), QString("7"));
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

  // "Refresh Rates" reloads: typed values give way to the stored ones, and the cells of
  // every line row are written anew, so no result of the earlier run stays on screen.
  void refreshRatesReloadsEveryLine() {
    const WorkedQuote q = worked(false);
    TEditQuoteForm w;
    open(w, q.quote);
    typeWorkedValues(w);
    button(w, "btn_Calculate")->click();
    QCOMPARE(values(w), kCalculatedValues);
    sql("DELETE FROM VariableTable WHERE VariableTableVarID=:V", {{":V", q.rate}});
    button(w, "btn_RefreshRates")->click();
    QCOMPARE(values(w), QStringList({"", "2.5", "", "", "", "", "!!!", "", "", "", "", "", "!!!", "!!!"}));
    QCOMPARE(shown(w, kRateM, 4), QString("Table value missing"));
    QCOMPARE(shown(w, kMachiningTotal, 3), QString("Line not ok"));
    QCOMPARE(shown(w, kMaterialSum, 3), QString());
    QCOMPARE(shown(w, kMaterialSum, 4), QString());
    QVERIFY(button(w, "btn_Save")->isEnabled());
  }

  // A value still in the editor when a button is clicked, or the window is closed, takes
  // part in what follows: the click commits the editor only as the focus leaves it.
  void entryStillInTheEditor_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("weight");       // stored afterwards
    QTest::addColumn<QString>("materialSum");  // shown afterwards
    QTest::newRow("Save & Close") << "btn_Save" << "7" << "25";
    QTest::newRow("Calculate Quote") << "btn_Calculate" << "10" << "17.5";
    QTest::newRow("Refresh Rates drops it") << "btn_RefreshRates" << "10" << "25";
    QTest::newRow("title-bar close, Yes") << "" << "7" << "25";
  }
  void entryStillInTheEditor() {
    QFETCH(QString, action);
    QFETCH(QString, weight);
    QFETCH(QString, materialSum);
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    if (action == "btn_Save") button(w, "btn_Calculate")->click();  // a change enables it
    WorksheetView* g = grid(w);
    const QModelIndex index = indexOf(w, QuoteSheet::kFirstLineRow + kWeight, 1);
    g->setCurrentIndex(index);
    g->edit(index);
    QTest::keyClicks(g->indexWidget(index), "7");
    if (action.isEmpty()) {
      dialogs().answers = {mrYes};
      w.close();
      QCOMPARE(dialogs().of("question").size(), size_t(1));
    } else {
      // Press and release in one go, as a quick click arrives.
      QTest::mouseClick(button(w, action.toLatin1().constData()), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    QCOMPARE(stored(q.quote).at(kWeight), weight);
    QCOMPARE(shown(w, kMaterialSum), materialSum);
    if (action == "btn_RefreshRates") QCOMPARE(shown(w, kWeight), QString("10"));
  }

  // A result beyond the range of numbers is no result: "!!!" down to the price, and the
  // block of the last valid run stays.
  void resultOutOfRange() {
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    type(w, kWeight, "1" + QString(308, '0'));  // 1e308, times the steel price 2.5
    button(w, "btn_Calculate")->click();
    QCOMPARE(shown(w, kMaterialSum), QString("!!!"));
    QCOMPARE(shown(w, kMaterialSum, 3), QString("Line not ok"));
    QCOMPARE(shown(w, kMaterialSum, 4), QString("Calculation error, check variables!"));
    QCOMPARE(shown(w, kMachiningTotal), QString("!!!"));
    QCOMPARE(shown(w, kPrice), QString("!!!"));
    QCOMPARE(indexOf(w, 20, 1).data().toString(), QString("25"));
    button(w, "btn_Save")->click();
    QCOMPARE(stored(q.quote).at(kMaterialSum), QString());
  }

  void infoColumns() {
    const WorkedQuote q = worked(false);
    TEditQuoteForm w;
    open(w, q.quote);
    const int state = grid(w)->columnWidth(3), error = grid(w)->columnWidth(4);
    QVERIFY(state > 0 && error > grid(w)->columnWidth(1));  // fitted to "Calculation error, check variables!"
    button(w, "btn_hide")->click();
    QCOMPARE(grid(w)->columnWidth(3), 0);
    QCOMPARE(grid(w)->columnWidth(4), 0);
    QCOMPARE(w.sheet().columnWidth(4), 0.0);
    // The sheet rewritten by a calculation keeps them hidden.
    button(w, "btn_Calculate")->click();
    QCOMPARE(grid(w)->columnWidth(4), 0);
    button(w, "btn_showhidden")->click();
    QCOMPARE(grid(w)->columnWidth(3), state);
    QCOMPARE(grid(w)->columnWidth(4), error);
  }

  void exportToExcel_data() {
    QTest::addColumn<QString>("file");  // empty: the dialog is cancelled
    QTest::addColumn<bool>("written");
    QTest::newRow("saved") << "quote.xlsx" << true;
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("folder missing") << "missing/quote.xlsx" << false;
  }
  void exportToExcel() {
    QFETCH(QString, file);
    QFETCH(bool, written);
    const WorkedQuote q = worked();
    TEditQuoteForm w;
    open(w, q.quote);
    const QString path = file.isEmpty() ? QString() : env().qpath(file);
    dialogs().files = {path};
    button(w, "btn_Export")->click();
    const auto save = dialogs().of("save");
    QCOMPARE(save.size(), size_t(1));
    QVERIFY(save[0].confirmOverwrite);
    QCOMPARE(save[0].defaultSuffix, QString("xlsx"));
    QCOMPARE(save[0].filter, QString("Excel (*.xlsx);;All types (*)"));
    const auto messages = dialogs().of("message");
    QCOMPARE(QFile::exists(path), written);
    if (file.isEmpty()) {
      QVERIFY(messages.empty());
    } else if (!written) {
      QCOMPARE(messages.size(), size_t(1));
      QCOMPARE(messages[0].caption, QString("Error"));
      QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
    } else {
      QCOMPARE(messages.size(), size_t(1));
      QCOMPARE(messages[0].caption, QString("File Saved"));
      QCOMPARE(messages[0].text, QString("Your file saved!"));
      QCOMPARE(messages[0].icon, DialogIcon::Information);
      // The price (line 13, sheet row 18) and the first amount (row 20) are numbers.
      const QJsonObject cells = test::readXlsx(path)["cells"].toObject();
      QCOMPARE(cells["B19"].toObject()["value"].toDouble(), 115.5);
      QCOMPARE(cells["B19"].toObject()["type"].toString(), QString("n"));
      QCOMPARE(cells["B21"].toObject()["value"].toDouble(), 25.0);
      QCOMPARE(cells["A2"].toObject()["value"].toString(), QString("Bracket 100\n2024-03-01"));
    }
  }

  // The opener of the main menu and of "Create New Quote": a modal worksheet of the quote.
  void openerShowsTheQuoteModally() {
    const WorkedQuote q = worked();
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<TEditQuoteForm*>(QApplication::activeModalWidget());
      QVERIFY(w);
      QTRY_VERIFY(w->Loaded);
      seen = w->QSID == q.quote && shown(*w, kPrice) == "115.5";
      button(*w, "btn_cancel")->click();
    });
    quotingOpeners().editQuote(nullptr, q.quote);
    QVERIFY(seen);
  }
};

QTEST_MAIN(TestEditQuote)
#include "tst_editquote.moc"
