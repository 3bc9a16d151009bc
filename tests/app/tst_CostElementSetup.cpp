// "Cost Elements": the gap-free 1-based order through adds, deletes and moves.

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "app/CostElementSetup.h"
#include "core/Globals.h"
#include "core/OrderedRows.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// Seeds elements named by `names` at orders 1..N; returns their ids.
std::vector<qint64> seed(const QStringList& names) {
  // Each call opens its own connection; the orders are i + 1, so {"a", "b"} stores a at order 1
  // and b at order 2.
  Database db = GlobalSettings.openDatabase();
  std::vector<qint64> ids;
  for (int i = 0; i < names.size(); ++i) {
    db.exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)",
            {{":o", i + 1}, {":n", names[i].toStdString()}});
    ids.push_back(db.lastInsertId());
  }
  return ids;
}

// The names in the order of CostElementOrder; fails unless the orders are exactly 1..N.
QStringList orderedNames() {
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  int expected = 1;
  // The tie-break on the ID keeps the reading stable when two rows share an order, and the counter
  // then catches the duplicate. Orders 1, 3 fail at the second row, because 3 is not 2.
  for (const Row& r : db.query("SELECT * FROM CostElement ORDER BY CostElementOrder, CostElementID")) {
    // A single sentinel entry replaces the names, so a comparison with any expected list fails
    // visibly, and the size check of 5 in moves() fails too.
    if (r.integer("CostElementOrder") != expected++) return {"order broken"};
    out << QString::fromStdString(r.text("CostElementName"));
  }
  return out;
}

QString currentName(const BaseDataList& w) {
  // The empty string when no row is current; otherwise the name column of the current row as the
  // grid shows it.
  return w.currentRow() < 0 ? QString() : gridColumn(w, 1).value(w.currentRow());
}

QToolButton* tool(QWidget& w, const char* name) { return w.findChild<QToolButton*>(name); }

// "up,down,delete" enabled states.
QString buttons(QWidget& w) {
  // Each state prints as 1 or 0, which gives strings such as "1,0,1" for up enabled, down
  // disabled, delete enabled.
  return QString("%1,%2,%3")
      .arg(tool(w, "btn_up")->isEnabled())
      .arg(tool(w, "btn_down")->isEnabled())
      .arg(button(w, "btn_delete")->isEnabled());
}

}  // namespace

class TestCostElementSetup : public WindowTest {
  Q_OBJECT

 private slots:
  // An empty table opens with moving, deleting and saving all disabled; the first add must get
  // order 1.
  void emptyTableThenFirstAdd() {
    TCostElements w;
    QCOMPARE(w.windowTitle(), QString("Cost Elements"));
    QCOMPARE(helpKeywordFor(&w), QString("html/CostElements.html"));
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(button(w, "btn_close")->isDefault());
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
    QCOMPARE(buttons(w), QString("0,0,0"));
    edit(w, "ed_name")->setText("Material");
    w.btn_addClick();
    QCOMPARE(orderedNames(), QStringList({"Material"}));
    QCOMPARE(gridColumn(w, 0), QStringList({"1"}));
    // The buttons follow the new list: one element, no moves, but it can be deleted.
    QCOMPARE(buttons(w), QString("0,0,1"));
    // A successful add clears the name field.
    QCOMPARE(edit(w, "ed_name")->text(), QString());
  }

  void fitsItsColumnsWithoutAHorizontalScrollBar() {
    QStringList many;
    for (int i = 1; i <= 20; ++i) many << QString("Element %1").arg(i);
    seed(many);
    TCostElements w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.grid()->horizontalScrollBar()->isVisible());
    // Making the last of 20 rows current must not scroll sideways: the scroll value stays 0, and
    // column 0 starts at or right of the viewport's left edge.
    setCurrent(w, 19);  // the last row: the "No." column stays in view
    QCOMPARE(w.grid()->horizontalScrollBar()->value(), 0);
    QVERIFY(w.grid()->horizontalHeader()->sectionViewportPosition(0) >= 0);
    // The grid shows no hint at all, not even for a cut-off name.
    const auto* hints = w.grid()->findChild<GridHints*>();
    // The hint asked for at the centre of the first name cell must be empty.
    QCOMPARE(hints->hintAt(w.grid()->visualRect(w.grid()->model()->index(0, 1)).center()), QString());
  }

  void add_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sortedByName");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");
    const QStringList five{"e1", "E2", "e3", "e4", "e5"};
    // A new name always takes the next order, 6 here, even while the grid is sorted by name.
    QTest::newRow("appends as 6") << "n" << false << (five + QStringList{"n"}) << false;
    QTest::newRow("appends while sorted by name") << "a" << true << (five + QStringList{"a"}) << false;
    // The only refusal is an exact duplicate: "e2" next to "E2" is a new name, and an empty name
    // adds nothing but raises no dialog either.
    QTest::newRow("existing name") << "e3" << false << five << true;
    QTest::newRow("other case is new") << "e2" << false << (five + QStringList{"e2"}) << false;
    QTest::newRow("empty name") << "" << false << five << false;
    QTest::newRow("quotes verbatim") << "it's \"x\"" << false << (five + QStringList{"it's \"x\""}) << false;
  }
  void add() {
    QFETCH(QString, name);
    QFETCH(bool, sortedByName);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);
    seed({"e1", "E2", "e3", "e4", "e5"});
    TCostElements w;
    if (sortedByName) w.GridTitleClick(1);
    edit(w, "ed_name")->setText(name);
    w.btn_addClick();
    QCOMPARE(orderedNames(), expected);
    // A refusal raises exactly one dialog and keeps the typed name for correction; an accepted add
    // raises none.
    QCOMPARE(dialogs().calls.size(), size_t(refused ? 1 : 0));
    if (refused) {
      QCOMPARE(dialogs().calls[0].caption, QString("Cost Name Exists"));
      QCOMPARE(dialogs().calls[0].text, QString("This cost element name already exists!"));
      QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
      QCOMPARE(edit(w, "ed_name")->text(), name);
    }
  }

  void sortingByTitle() {
    seed({"b", "C", "a"});
    TCostElements w;
    w.GridTitleClick(1);  // names without regard to case
    QCOMPARE(gridColumn(w, 1), QStringList({"a", "b", "C"}));
    // Column 0 shows the stored order, so sorting by name shows 3, 1, 2 for a, b, C.
    QCOMPARE(gridColumn(w, 0), QStringList({"3", "1", "2"}));
    QCOMPARE(currentName(w), QString("a"));
    // "a" is current and holds order 3, the last, so up is enabled and down is not: the buttons
    // follow the stored order, not the displayed row.
    QCOMPARE(buttons(w), QString("1,0,1"));
    // Clicking the order title brings back the seeded order.
    w.GridTitleClick(0);
    QCOMPARE(gridColumn(w, 1), QStringList({"b", "C", "a"}));
  }

  void failedInsertRollsBackAndIsReported() {
    seed({"e1", "e2"});
    // The insert fails after the row went in: the rollback must take it out again.
    sql("CREATE TRIGGER nope AFTER INSERT ON CostElement BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
    TCostElements w;
    edit(w, "ed_name")->setText("e3");
    w.btn_addClick();
    // The failed add is undone in the database and in the grid, one "Error" dialog carries the
    // database's message, and the typed name stays in the field.
    QCOMPARE(orderedNames(), QStringList({"e1", "e2"}));
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Error"));
    QVERIFY(dialogs().calls[0].text.contains("insert refused"));
    QCOMPARE(edit(w, "ed_name")->text(), QString("e3"));
    QCOMPARE(gridColumn(w, 1), QStringList({"e1", "e2"}));
  }

  void deleteCurrent_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("failureShown");
    const QStringList all{"e1", "e2", "e3", "model", "quote", "calc"};
    QTest::newRow("order 2 closes the gap")
        << "e2" << int(mrYes) << QStringList{"e1", "e3", "model", "quote", "calc"} << false;
    QTest::newRow("first") << "e1" << int(mrYes) << QStringList{"e2", "e3", "model", "quote", "calc"} << false;
    QTest::newRow("last free") << "e3" << int(mrYes) << QStringList{"e1", "e2", "model", "quote", "calc"} << false;
  }
  void deleteCurrent() {
    QFETCH(QString, current);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    QFETCH(bool, failureShown);
    const auto ids = seed({"e1", "e2", "e3", "model", "quote", "calc"});
    // The rows "model", "quote" and "calc" are referenced elsewhere, and every data row deletes
    // only one of e1..e3.
    sql("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement) VALUES (1, 1, :id)", {{":id", ids[3]}});
    sql("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID) VALUES (1, 1, :id)", {{":id", ids[4]}});
    sql("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) VALUES (1, 1, 1, :id)",
        {{":id", ids[5]}});
    TCostElements w;
    // The row is found by name in the displayed column, so the test does not depend on the display
    // order.
    setCurrent(w, int(gridColumn(w, 1).indexOf(current)));
    // The double click loads the row for editing; the last check expects EditedID back at -1 once
    // the delete is confirmed.
    w.GridDblClick();
    // The fake answers the delete question with the row's answer.
    dialogs().answers = {answer};
    w.btn_deleteClick();

    QCOMPARE(orderedNames(), expected);
    QCOMPARE(gridColumn(w, 1), expected);
    // No data row expects a failure, so no "message" dialog may appear.
    QCOMPARE(dialogs().of("message").size(), size_t(failureShown ? 1 : 0));
    QCOMPARE(w.EditedID == -1, answer == mrYes);
  }

  // Another program moves the elements just as one is deleted: the element chosen goes,
  // whatever its order has become.
  void deleteMeetsAMoveOfAnotherProgram() {
    seed({"e1", "e2", "e3"});
    // Another connection moves rows of the same list while the delete runs.
    SecondProgram second([](Database& db) { OrderedRows(db, OrderedList::CostElements).swap(1, +1); });
    TCostElements w;
    setCurrent(w, int(gridColumn(w, 1).indexOf("e1")));
    dialogs().answers = {mrYes};
    w.btn_deleteClick();
    // The other write really happened, and the two names that are left still fill orders 1..2
    // without a gap.
    QVERIFY(second.ran());
    QCOMPARE(orderedNames(), (QStringList{"e2", "e3"}));
  }

  void failedOrderedWriteChangesNothing_data() {
    QTest::addColumn<int>("row");           // current row
    QTest::addColumn<QString>("action");    // "delete", "up" or "down"
    QTest::addColumn<QString>("refusedOn");  // the element whose update the trigger refuses
    // The second statement of each write fails: the first must come back as well.
    QTest::newRow("delete: the shift of the later ones") << 0 << "delete" << "e2";
    QTest::newRow("down: the moved element") << 0 << "down" << "e1";
    QTest::newRow("up: the moved element") << 1 << "up" << "e2";
  }
  void failedOrderedWriteChangesNothing() {
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, refusedOn);
    seed({"e1", "e2", "e3"});
    // A trigger takes no bound parameters; the name is one of the fixed names above.
    sql("CREATE TRIGGER nope BEFORE UPDATE ON CostElement WHEN OLD.CostElementName='" + refusedOn.toStdString() +
        "' BEGIN SELECT RAISE(ABORT, 'update refused'); END");
    TCostElements w;
    // One action runs per data row; only the delete asks a question, so mrYes is used only there.
    setCurrent(w, row);
    dialogs().answers = {mrYes};
    if (action == "delete") w.btn_deleteClick();
    if (action == "up") w.btn_upClick();
    if (action == "down") w.btn_downClick();
    // After the refused write, the database and the grid both still hold the three elements in
    // their first order, and exactly one "Error" message carries the trigger's text.
    QCOMPARE(orderedNames(), QStringList({"e1", "e2", "e3"}));
    QCOMPARE(gridColumn(w, 1), QStringList({"e1", "e2", "e3"}));
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(1));
    QCOMPARE(m[0].caption, QString("Error"));
    QVERIFY(m[0].text.contains("update refused"));
  }

  void moves_data() {
    QTest::addColumn<int>("row");         // current row before the move
    QTest::addColumn<QString>("moves");   // "u" up, "d" down, in turn
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("buttonsAfter");
    const QStringList start{"e1", "e2", "e3", "e4", "e5"};
    // Row 2 is e3; one move down trades its order with e4, so 3 and 4 swap.
    QTest::newRow("3 down") << 2 << "d" << QStringList{"e1", "e2", "e4", "e3", "e5"} << "1,1,1";
    QTest::newRow("3 up") << 2 << "u" << QStringList{"e1", "e3", "e2", "e4", "e5"} << "1,1,1";
    QTest::newRow("2 up reaches the top") << 1 << "u" << QStringList{"e2", "e1", "e3", "e4", "e5"} << "0,1,1";
    QTest::newRow("4 down reaches the bottom") << 3 << "d" << QStringList{"e1", "e2", "e3", "e5", "e4"} << "1,0,1";
    QTest::newRow("up at the first row refused") << 0 << "u" << start << "0,1,1";
    QTest::newRow("down at the last row refused") << 4 << "d" << start << "1,0,1";
    // Six moves down from row 0: after four, e1 is at the bottom, and the last two are refused
    // silently, as the empty dialog check below requires.
    QTest::newRow("to the bottom and beyond") << 0 << "dddddd" << QStringList{"e2", "e3", "e4", "e5", "e1"} << "1,0,1";
    QTest::newRow("to the top and beyond") << 4 << "uuuuuu" << QStringList{"e5", "e1", "e2", "e3", "e4"} << "0,1,1";
    QTest::newRow("there and back") << 1 << "ddu" << QStringList{"e1", "e3", "e2", "e4", "e5"} << "1,1,1";
  }
  void moves() {
    QFETCH(int, row);
    QFETCH(QString, moves);
    QFETCH(QStringList, expected);
    QFETCH(QString, buttonsAfter);
    seed({"e1", "e2", "e3", "e4", "e5"});
    TCostElements w;
    setCurrent(w, row);
    // The name is taken before moving, so the check at the end proves that the current row follows
    // the moved element rather than staying at its index.
    const QString moved = currentName(w);
    for (QChar m : moves) {
      if (m == 'u')
        w.btn_upClick();
      else
        w.btn_downClick();
      QCOMPARE(orderedNames().size(), 5);  // 1..N after every single move
    }
    QCOMPARE(orderedNames(), expected);
    QCOMPARE(gridColumn(w, 1), expected);
    // After the moves the grid is again in order, so its order column reads 1..5 from top to
    // bottom.
    QCOMPARE(gridColumn(w, 0), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(currentName(w), moved);  // the moved element stays current
    QCOMPARE(buttons(w), buttonsAfter);
    QVERIFY(dialogs().calls.empty());
  }

  void moveWhileSortedByNameFollowsTheOrder() {
    seed({"c", "a", "b"});
    TCostElements w;
    w.GridTitleClick(1);  // a(2) b(3) c(1)
    setCurrent(w, 0);         // "a" at order 2
    // "a" holds order 2 of 3, so both moves are open.
    QCOMPARE(buttons(w), QString("1,1,1"));
    // Up swaps "a" with the element of order 1, "c", and not with the row displayed above it; at
    // order 1 "a" then loses its up button.
    w.btn_upClick();
    QCOMPARE(orderedNames(), QStringList({"a", "c", "b"}));
    QCOMPARE(currentName(w), QString("a"));
    QCOMPARE(buttons(w), QString("0,1,1"));
  }

  void buttonsFollowTheCurrentRow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single element") << 1 << 0 << "0,0,1";
    QTest::newRow("first of three") << 3 << 0 << "0,1,1";
    QTest::newRow("middle of three") << 3 << 1 << "1,1,1";
    QTest::newRow("last of three") << 3 << 2 << "1,0,1";
  }
  void buttonsFollowTheCurrentRow() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, expected);
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QString("e%1").arg(i);
    seed(names);
    TCostElements w;
    // The window opens with the first row current.
    QCOMPARE(w.currentRow(), 0);  // the first row is current after opening
    setCurrent(w, row);
    QCOMPARE(buttons(w), expected);
  }

  void currentRowStaysMarked() {
    seed({"e1", "e2", "e3"});
    TCostElements w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect second = w.grid()->visualRect(w.grid()->model()->index(1, 1));
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, second.center());
    // In a single-selection view a Ctrl-click on the selected row would deselect it; here the row
    // must stay current and remain the only selected one.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    QCOMPARE(w.currentRow(), 1);
    QVERIFY(w.grid()->selectionModel()->isRowSelected(1));
    QCOMPARE(w.grid()->selectionModel()->selectedRows().size(), 1);
  }

  void buttonsFollowAfterAddAndDelete() {
    seed({"e1", "e2"});
    TCostElements w;
    setCurrent(w, 1);
    QCOMPARE(buttons(w), QString("1,0,1"));
    edit(w, "ed_name")->setText("e3");
    w.btn_addClick();
    // After an add the first row becomes current, e1 at order 1 of 3 here, so the buttons read
    // 0,1,1.
    QCOMPARE(w.currentRow(), 0);
    QCOMPARE(buttons(w), QString("0,1,1"));
    setCurrent(w, 2);
    dialogs().answers = {mrYes};
    // Row 2 (e3) goes first; the next delete hits e1, which is current again, and leaves only e2.
    w.btn_deleteClick();
    dialogs().answers = {mrYes};
    w.btn_deleteClick();  // the first row is current again
    QCOMPARE(orderedNames(), QStringList({"e2"}));
    QCOMPARE(buttons(w), QString("0,0,1"));
    dialogs().answers = {mrYes};
    w.btn_deleteClick();
    QCOMPARE(orderedNames(), QStringList());
    QCOMPARE(buttons(w), QString("0,0,0"));
    dialogs().answers = {mrYes};
    w.btn_deleteClick();  // an empty list: the question, then nothing
    // The question is asked even on the empty list: four questions for four clicks, though only
    // three rows were deleted.
    QCOMPARE(dialogs().of("question").size(), size_t(4));
  }

  void moveKeepsTheLoadedRow() {
    const auto ids = seed({"e1", "e2", "e3"});
    TCostElements w;
    setCurrent(w, 0);
    w.GridDblClick();
    QCOMPARE(w.EditedID, ids[0]);
    edit(w, "ed_name")->setText("renamed");
    setCurrent(w, 2);
    // Moving e3 above e2 leaves the loaded row and its edited name alone; the save then writes
    // "renamed" onto e1 by its ID, giving renamed, e3, e2.
    w.btn_upClick();
    QCOMPARE(w.EditedID, ids[0]);
    QCOMPARE(edit(w, "ed_name")->text(), QString("renamed"));
    dialogs().answers = {mrYes};
    w.btn_saveditedClick();
    QCOMPARE(orderedNames(), QStringList({"renamed", "e3", "e2"}));
  }

  void renameToAnotherNameIsAccepted() {
    seed({"e1", "e2"});
    TCostElements w;
    setCurrent(w, 1);
    w.GridDblClick();
    QCOMPARE(edit(w, "ed_name")->text(), QString("e2"));
    edit(w, "ed_name")->setText("e1");
    dialogs().answers = {mrYes};
    w.btn_saveditedClick();
    // Renaming to a name that already exists is not refused; after the Overwrite question two rows
    // named "e1" stand, unlike the refusal on add.
    QCOMPARE(orderedNames(), QStringList({"e1", "e1"}));
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const auto& c = dialogs().calls[0];
    QCOMPARE(c.caption, QString("Overwrite"));
    // The text is compared character for character, so any change to the dialog's wording breaks
    // this check.
    QCOMPARE(c.text, QString("Do you realy want to owerwrite this cost name? The action is not reversible and will "
                             "change all effected quote models and quotes."));
    QCOMPARE(c.icon, DialogIcon::Error);
    QCOMPARE(c.buttons[0].caption, QString("No"));
    // "No" comes first and is the default, so Enter declines the overwrite.
    QVERIFY(c.buttons[0].isDefault);
    // A confirmed save ends the edit: nothing is loaded, and saving is disabled until another row
    // is loaded.
    QCOMPARE(w.EditedID, -1);
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
  }
};

QTEST_MAIN(TestCostElementSetup)
#include "tst_CostElementSetup.moc"
