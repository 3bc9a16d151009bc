// "Select Quote": the list of quotes, the results it reports to the main window and the
// header editor it opens itself.

#include <QtTest>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "core/Errors.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/selectquote.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/ModalResult.h"

using namespace orv;

namespace {

// Three quotes by name: "Beta" with lines, "Zeta" without, "alpha" with lines.
struct Quotes {
  std::int64_t beta = 0, zeta = 0, alpha = 0;
  // Creates three quotes on one model "Pump", in the order alpha, Zeta, Beta, so the order of
  // creation differs from the order the list shows; -1 is passed as the package for all three.
  Quotes() {
    test::ModelBuilder b;
    const std::int64_t m = b.model("Pump");
    alpha = b.quote(m, "alpha", "2024-01-01", -1, "lower case");
    zeta = b.quote(m, "Zeta", "2024-01-01", -1, "no lines");
    beta = b.quote(m, "Beta", "2024-01-01", -1, "upper case");
    // Only alpha and Beta get a row in Quote; that single bare Price row is enough for editQuote
    // to expect mrOK for them, while Zeta, with no row at all, expects mrHeaderEditorShown.
    for (std::int64_t q : {alpha, beta})
      b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (:Q, 'Price')", {{":Q", q}});
  }
};

// The dialog is declared before grid, so it is built before the grid member's initialiser looks up
// "QuoteGrid" in it; it is shown and exposed before any test touches it.
struct Window {
  TQuoteSelect dialog;
  QTableView* grid = dialog.findChild<QTableView*>("QuoteGrid");

  Window() {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  }
  void press(const char* name) { test::button(dialog, name)->click(); }
  // Finds the row whose text in the grid's listed column equals name; makeCurrent clicks that row
  // to make it current.
  int rowOf(const QString& name) const { return int(test::columnTexts(grid).indexOf(name)); }
  void makeCurrent(const QString& name) { test::clickRow(grid, rowOf(name)); }
};

}  // namespace

class TestSelectQuote : public test::WindowTest {
  Q_OBJECT

  // The header editor the dialog opens, faked: the quotes it was opened for, and the
  // number of messages shown before each opening.
  QList<qint64> editorOpenedFor;
  QList<int> messagesBefore;

  // Replaces the header editor: each call records the quote id and how many messages had been
  // shown by then, then reports mrOK.
  void fakeHeaderEditor() {
    editorOpenedFor.clear();
    messagesBefore.clear();
    quotingOpeners().editHeader = [this](QWidget*, qint64 id) {
      editorOpenedFor << id;
      messagesBefore << int(dialogs().of("message").size());
      return int(mrOK);
    };
  }

 private slots:
  // The first row, Beta, is current as soon as the dialog opens.
  void listsEveryQuoteByName() {
    Quotes q;
    Window w;
    QCOMPARE(w.dialog.windowTitle(), QString("Select Quote"));
    // Byte-wise order: upper case before lower case.
    QCOMPARE(test::columnTexts(w.grid, 0), (QStringList{"Beta", "Zeta", "alpha"}));
    QCOMPARE(test::columnTexts(w.grid, 1), (QStringList{"upper case", "no lines", "lower case"}));
    QVERIFY(w.grid->horizontalHeader()->isHidden());
    QVERIFY(w.grid->verticalHeader()->isHidden());
    QCOMPARE(w.grid->currentIndex().row(), 0);
  }

  void editQuote_data() {
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("lines, button") << "alpha" << "button" << int(mrOK);
    QTest::newRow("lines, double-click") << "alpha" << "double-click" << int(mrOK);
    QTest::newRow("lines, Enter") << "Beta" << "enter" << int(mrOK);
    QTest::newRow("no lines, button") << "Zeta" << "button" << int(mrHeaderEditorShown);
    QTest::newRow("no lines, double-click") << "Zeta" << "double-click" << int(mrHeaderEditorShown);
    QTest::newRow("no lines, Enter") << "Zeta" << "enter" << int(mrHeaderEditorShown);
  }
  // Each row picks a quote and one of three gestures: a double-click on its row, or making it
  // current and then pressing "btn_open" or Return.
  void editQuote() {
    QFETCH(QString, quote);
    QFETCH(QString, how);
    QFETCH(int, result);
    Quotes q;
    fakeHeaderEditor();
    Window w;
    // Only the three names from editQuote_data reach this line; any other name would map to Zeta.
    const qint64 id = quote == "alpha" ? q.alpha : quote == "Beta" ? q.beta : q.zeta;
    if (how == "double-click") {
      test::doubleClickRow(w.grid, w.rowOf(quote));
    } else {
      w.makeCurrent(quote);
      if (how == "button") w.press("btn_open");
      else QTest::keyClick(w.grid, Qt::Key_Return);
    }
    // Whatever the result, the dialog closes and reports the chosen quote.
    QCOMPARE(w.dialog.result(), result);
    QVERIFY(!w.dialog.isVisible());
    QCOMPARE(w.dialog.SelectedQuoteID, id);
    if (result == mrOK) {
      QVERIFY(dialogs().calls.empty());
      QVERIFY(editorOpenedFor.isEmpty());
      return;
    }
    // Without lines: the warning, then the header editor of that quote, once.
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Quote missing"));
    QCOMPARE(messages[0].text, QString("Quote data is missing. Recreate the quote!"));
    QCOMPARE(messages[0].icon, DialogIcon::Warning);
    QCOMPARE(editorOpenedFor, QList<qint64>{id});
    // A count of 1 means the warning had already been shown when the editor opened, so the warning
    // comes first.
    QCOMPARE(messagesBefore, QList<int>{1});
  }

  // The editor throws a DbError; its text is shown as a second message after the warning, and the
  // dialog still ends with mrHeaderEditorShown.
  void failingHeaderEditorStillEndsTheDialog() {
    Quotes q;
    quotingOpeners().editHeader = [](QWidget*, qint64) -> int { throw DbError("database is locked"); };
    Window w;
    w.makeCurrent("Zeta");
    w.press("btn_open");
    QCOMPARE(dialogs().of("message").size(), size_t(2));
    QCOMPARE(dialogs().of("message")[1].text, QString("database is locked"));
    QCOMPARE(w.dialog.result(), int(mrHeaderEditorShown));
  }

  // "lb_editquoteheader" opens the editor for the current quote without closing the dialog or
  // showing a warning.
  void editQuoteHeaderKeepsTheDialogOpen() {
    Quotes q;
    fakeHeaderEditor();
    Window w;
    w.makeCurrent("alpha");
    w.press("lb_editquoteheader");
    QCOMPARE(editorOpenedFor, QList<qint64>{q.alpha});
    QVERIFY(w.dialog.isVisible());
    QVERIFY(dialogs().calls.empty());
    // Closed by the title bar afterwards: cancelled, although the quote was chosen.
    w.dialog.close();
    QCOMPARE(w.dialog.result(), int(mrCancel));
    QCOMPARE(w.dialog.SelectedQuoteID, q.alpha);
  }

  // The rows and the check come from the fixture's helpers cancelAndEscapeRows and
  // leaveWithoutChoice.
  void cancelAndEscape_data() { cancelAndEscapeRows(); }
  void cancelAndEscape() {
    Quotes q;
    Window w;
    leaveWithoutChoice(w.dialog, w.grid, "btn_Cancel", w.dialog.SelectedQuoteID);
  }

  // With no quotes, none of the four ways to open does anything: the dialog stays open and
  // SelectedQuoteID keeps 0.
  void emptyListDoesNothing() {
    fakeHeaderEditor();
    Window w;
    QCOMPARE(test::columnTexts(w.grid), QStringList());
    w.press("btn_open");
    QTest::keyClick(w.grid, Qt::Key_Return);
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    w.press("lb_editquoteheader");
    QVERIFY(w.dialog.isVisible());
    QVERIFY(editorOpenedFor.isEmpty());
    QVERIFY(dialogs().calls.empty());
    QCOMPARE(w.dialog.SelectedQuoteID, qint64(0));
  }
};

// QTEST_MAIN builds the application and runs each private slot; a slot's _data twin supplies its
// rows.
QTEST_MAIN(TestSelectQuote)
#include "tst_selectquote.moc"
