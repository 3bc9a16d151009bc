// "Calculation Centers": the base-data list pattern on table WC.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/WorkCenters.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// Inserts a center directly through the database with bound parameters and returns its new key, so
// a test can seed rows without the form and later compare that key with the form's EditedID.
qint64 addCenter(const QString& name, const QString& description = {}) {
  Database db = GlobalSettings.openDatabase();
  db.exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, :d)",
          {{":n", name.toStdString()}, {":d", description.toStdString()}});
  return db.lastInsertId();
}

// Every center as "name|description", in key order.
QStringList tableRows() {
  // Reads the table itself rather than the grid, so a check sees what was really written; ordering
  // by WC_ID keeps insertion order, which lets an expected list simply append a newly added center
  // at its end.
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  for (const Row& r : db.query("SELECT * FROM WC ORDER BY WC_ID"))
    out << QString::fromStdString(r.text("WC_Name") + "|" + r.text("WC_Description"));
  return out;
}

}  // namespace

// The expectations assume each slot starts from an empty WC table and an empty record of dialog
// calls, and every slot builds its own TWorkCenterForm.
class TestWorkCenters : public WindowTest {
  Q_OBJECT

 private slots:
  // The seeding order beta, Alpha, Gamma is neither key order nor case-sensitive order, so the
  // expected Alpha, beta, Gamma can only come from a sort that ignores case; a case-sensitive sort
  // would give Alpha, Gamma, beta.
  void opensWithTheListByNameIgnoringCase() {
    addCenter("beta");
    addCenter("Alpha", "first");
    addCenter("Gamma");
    TWorkCenterForm w;
    QCOMPARE(w.windowTitle(), QString("Calculation Centers"));
    QCOMPARE(gridColumn(w), QStringList({"Alpha", "beta", "Gamma"}));
    // Descriptions follow the sorted rows: Alpha carries "first" and the other two are empty.
    QCOMPARE(gridColumn(w, 1), QStringList({"first", "", ""}));
    QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("Calc Center Name"));
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QString("Description"));
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(0), 350);
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(1), 400);
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // On opening no row is selected, even though the selection mode allows several rows.
    QVERIFY(w.grid()->selectionModel()->selectedIndexes().isEmpty());
    const QString hint("Double click on a row to edit the calculation center name or description!");
    const auto* hints = w.grid()->findChild<GridHints*>();
    // The same hint shows over the first cell and at a point 5 pixels inside the viewport's
    // lower-left corner.
    QCOMPARE(hints->hintAt(w.grid()->visualRect(w.grid()->model()->index(0, 0)).center()), hint);
    QCOMPARE(hints->hintAt(QPoint(5, w.grid()->viewport()->height() - 5)), hint);
    // -1 means no row is loaded for editing, and while it holds, the save-edited button stays
    // disabled.
    QCOMPARE(w.EditedID, -1);
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
    // Close is the default button, so Enter closes the window; Add and Delete are not autoDefault,
    // so giving them focus does not make them take over Enter.
    QVERIFY(button(w, "btn_close")->isDefault());
    QVERIFY(!button(w, "btn_add")->autoDefault());
    QVERIFY(!button(w, "btn_delete")->autoDefault());
    // The name edit points at an anchor inside the help page, while the description edit points at
    // the page as a whole.
    QCOMPARE(helpKeywordFor(edit(w, "ed_name")), QString("html/CalculationCenters.html#calcname"));
    QCOMPARE(helpKeywordFor(edit(w, "ed_description")), QString("html/CalculationCenters.html"));
    QVERIFY(dialogs().calls.empty());
  }

  // Each row types into the edits against a table that already holds "Turning". The rows that
  // differ from it only by case or by a trailing blank are still added, so only an exact match of
  // the name counts as existing.
  void add_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("message");  // the refusal shown, if any
    QTest::newRow("new name") << "Milling" << "CNC" << true << "";
    QTest::newRow("empty description") << "Milling" << "" << true << "";
    QTest::newRow("other case is new") << "turning" << "" << true << "";
    QTest::newRow("trailing blank is new") << "Turning " << "" << true << "";
    // Quotes, a semicolon and SQL words in the values must come back unchanged from the table.
    QTest::newRow("quotes stored verbatim") << "O'Brien \"X\"" << "it's \"it\"; DROP TABLE WC; --" << true << "";
  }
  void add() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, added);
    QFETCH(QString, message);
    addCenter("Turning", "lathe");
    TWorkCenterForm w;
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    // The slot is called directly instead of through a click, so no window has to be shown.
    w.btn_addClick();

    QStringList expected{"Turning|lathe"};
    if (added) expected << name + "|" + description;
    QCOMPARE(tableRows(), expected);
    // The grid gains a row exactly when the table does, which shows that the list is read again
    // after an add.
    QCOMPARE(gridColumn(w).size(), expected.size());
    if (message.isEmpty()) {
      QVERIFY(dialogs().calls.empty());
    } else {
      // A refusal is one error message captioned "Calc Center Exists" and carries the row's text.
      QCOMPARE(dialogs().calls.size(), size_t(1));
      const auto& c = dialogs().calls[0];
      QCOMPARE(c.kind, QString("message"));
      QCOMPARE(c.caption, QString("Calc Center Exists"));
      QCOMPARE(c.text, message);
      QCOMPARE(c.icon, DialogIcon::Error);
    }
    // An add empties the edits; a refusal keeps them.
    QCOMPARE(edit(w, "ed_name")->text(), added ? QString() : name);
    QCOMPARE(edit(w, "ed_description")->text(), added ? QString() : description);
  }

  // With Turning loaded, changing only the name and pressing Add inserts a second row,
  // Grinding|lathe, that keeps the loaded description; Turning stays as it was and the form no
  // longer has a row loaded.
  void addWhileRowLoadedLeavesTheLoadedRow() {
    addCenter("Turning", "lathe");
    TWorkCenterForm w;
    loadRow(w, "Turning");
    QVERIFY(button(w, "btn_savedited")->isEnabled());
    edit(w, "ed_name")->setText("Grinding");
    w.btn_addClick();
    QCOMPARE(tableRows(), QStringList({"Turning|lathe", "Grinding|lathe"}));
    QCOMPARE(w.EditedID, -1);
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
  }

  // The table holds Turning and Milling, and Turning is loaded before each save. "answer" is the
  // reply queued for the confirmation question. A row with a refusal never asks that question, so
  // its answer is not used. Renaming to "milling" is accepted because only an exact match with the
  // other center's name refuses.
  void saveEdited_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");  // message instead of the question
    QTest::addColumn<QString>("stored");   // the loaded row afterwards
    QTest::newRow("description only, Yes") << "Turning" << "new" << int(mrYes) << "" << "Turning|new";
    QTest::newRow("rename, Yes") << "Lathe 2" << "lathe" << int(mrYes) << "" << "Lathe 2|lathe";
    QTest::newRow("No keeps all") << "Lathe 2" << "x" << int(mrNo) << "" << "Turning|lathe";
    QTest::newRow("dismissed keeps all") << "Lathe 2" << "x" << int(kDismissed) << "" << "Turning|lathe";
    QTest::newRow("empty name is stored") << "" << "lathe" << int(mrYes) << "" << "|lathe";
    QTest::newRow("other center's name")
        << "Milling" << "x" << int(mrYes)
        << "This calculation center name already exists and the current one cannot be renamed to this!"
        << "Turning|lathe";
    QTest::newRow("other case is accepted") << "milling" << "lathe" << int(mrYes) << "" << "milling|lathe";
    QTest::newRow("quotes verbatim") << "a'b\"c" << "\"d\",'e'" << int(mrYes) << "" << "a'b\"c|\"d\",'e'";
  }
  void saveEdited() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    // The key is kept to compare with EditedID both right after loading and after the save.
    const qint64 id = addCenter("Turning", "lathe");
    addCenter("Milling", "mill");
    TWorkCenterForm w;
    loadRow(w, "Turning");
    QCOMPARE(w.EditedID, id);
    QCOMPARE(edit(w, "ed_name")->text(), QString("Turning"));
    QCOMPARE(edit(w, "ed_description")->text(), QString("lathe"));
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    // The queued reply is consumed by the next question the form asks.
    dialogs().answers = {answer};
    w.btn_saveditedClick();

    // Milling stays the same in every case; only the loaded row may change, to the row's "stored"
    // value.
    QCOMPARE(tableRows(), QStringList({stored, "Milling|mill"}));
    // Exactly one dialog appears either way: the refusal or the question, never both.
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const auto& c = dialogs().calls[0];
    if (!refusal.isEmpty()) {
      QCOMPARE(c.kind, QString("message"));
      QCOMPARE(c.caption, QString("Calc Center Exists"));
      QCOMPARE(c.text, refusal);
      QCOMPARE(c.icon, DialogIcon::Error);
    } else {
      QCOMPARE(c.kind, QString("question"));
      QCOMPARE(c.caption, QString("Overwrite"));
      QCOMPARE(c.text, QString("Do you realy want to owerwrite this calculation center name or description?"));
      QCOMPARE(c.icon, DialogIcon::Error);
      // "No" comes first and is the default, so Enter on the question declines the overwrite.
      QCOMPARE(c.buttons.size(), size_t(2));
      QCOMPARE(c.buttons[0].caption, QString("No"));
      QVERIFY(c.buttons[0].isDefault);
      QCOMPARE(c.buttons[1].caption, QString("Yes"));
      QVERIFY(!c.buttons[1].isDefault);
    }
    // Only a completed overwrite returns to "no row loaded".
    const bool written = refusal.isEmpty() && answer == mrYes;
    // For the "No" row written is false: EditedID stays the Turning key, save stays enabled and
    // the name edit still reads "Lathe 2".
    QCOMPARE(w.EditedID, written ? -1 : id);
    QCOMPARE(button(w, "btn_savedited")->isEnabled(), !written);
    QCOMPARE(edit(w, "ed_name")->text(), written ? QString() : name);
  }

  // With no row loaded, saving an edit behaves as an add: the row is inserted without any
  // question.
  void saveEditedWithoutLoadedRowAdds() {
    TWorkCenterForm w;
    edit(w, "ed_name")->setText("Milling");
    w.btn_saveditedClick();
    QCOMPARE(tableRows(), QStringList({"Milling|"}));
    QVERIFY(dialogs().calls.empty());
  }

  // Four centers are seeded. A is used by a quote model setup and B by a quote; these two remain
  // whenever they are selected. C, used only by a model position and a calculated variable, and D,
  // used by nothing, can be deleted. In "mixed", selecting C, A and D and answering Yes removes C
  // and D, keeps A, shows one failure message and resets the loaded row.
  void deleteSelected_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("failureShown");
    QTest::addColumn<bool>("reset");
    const QStringList all{"A model", "B quote", "C position", "D free"};
    QTest::newRow("mixed") << QStringList{"C position", "A model", "D free"} << int(mrYes)
                           << QStringList{"A model", "B quote"} << true << true;
    QTest::newRow("only used") << QStringList{"A model", "B quote"} << int(mrYes) << all << true << true;
    QTest::newRow("free ones") << QStringList{"D free", "C position"} << int(mrYes)
                               << QStringList{"A model", "B quote"} << false << true;
    QTest::newRow("No") << QStringList{"D free"} << int(mrNo) << all << false << false;
    QTest::newRow("dismissed") << QStringList{"D free"} << int(kDismissed) << all << false << false;
    QTest::newRow("nothing selected") << QStringList{} << int(mrYes) << all << false << false;
  }
  void deleteSelected() {
    QFETCH(QStringList, selected);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(bool, failureShown);
    QFETCH(bool, reset);
    const qint64 a = addCenter("A model");
    const qint64 b = addCenter("B quote");
    const qint64 c = addCenter("C position");
    addCenter("D free");
    // These inserts tie A and B to the references that keep a center from being deleted.
    sql("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (1, :id, 1)", {{":id", a}});
    sql("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID) VALUES (1, :id, -1)", {{":id", b}});
    // Model positions and calculated variables are not asked.
    sql("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement) VALUES (1, :id, 1)", {{":id", c}});
    sql("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) VALUES (1, 1, :id, -1)",
        {{":id", c}});

    TWorkCenterForm w;
    // B is loaded first, so the test can see whether a deletion resets the loaded row.
    loadRow(w, "B quote");
    selectRows(w, selected);
    dialogs().answers = {answer};
    w.btn_deleteClick();

    QStringList names;
    for (const QString& r : tableRows()) names << r.section('|', 0, 0);
    QCOMPARE(names, remaining);
    QCOMPARE(gridColumn(w), remaining);
    // The confirmation is asked once in every row, including the one with nothing selected.
    QCOMPARE(dialogs().of("question").size(), size_t(1));
    QCOMPARE(dialogs().of("message").size(), size_t(failureShown ? 1 : 0));
    // Across the rows, a reset happens only after Yes with a non-empty selection, even when every
    // selected center is kept.
    QCOMPARE(w.EditedID == -1, reset);
    QCOMPARE(edit(w, "ed_name")->text().isEmpty(), reset);
    // The selection survives only when no reset happened and something had been selected; a reset
    // clears it.
    QCOMPARE(w.grid()->selectionModel()->hasSelection(), !reset && !selected.isEmpty());
  }

  // The default list ignores case (a, b, C). Title 0 sorts the names with case, capitals first: C,
  // a, b. Title 1 sorts by description, and C(1), a(2), b(3) gives the same order. The added d
  // with description 0 then lands first, so the chosen sort outlasts the re-read after an add.
  void sortingByTitleLastsForTheWindow() {
    addCenter("b", "3");
    addCenter("C", "1");
    addCenter("a", "2");
    TWorkCenterForm w;
    QCOMPARE(gridColumn(w), QStringList({"a", "b", "C"}));
    w.GridTitleClick(0);  // with case: capitals first
    QCOMPARE(gridColumn(w), QStringList({"C", "a", "b"}));
    w.GridTitleClick(1);
    QCOMPARE(gridColumn(w), QStringList({"C", "a", "b"}));
    edit(w, "ed_name")->setText("d");
    edit(w, "ed_description")->setText("0");
    w.btn_addClick();
    QCOMPARE(gridColumn(w), QStringList({"d", "C", "a", "b"}));
    w.GridTitleClick(7);  // no such column: nothing
    QCOMPARE(gridColumn(w), QStringList({"d", "C", "a", "b"}));
    QVERIFY(w.listSql().startsWith("select * from WC order by WC_Description"));
  }

  // The window is shown and exposed so that focus and key events reach real widgets.
  void tabMovesThroughTheCellsThenLeaves() {
    addCenter("a");
    addCenter("b");
    TWorkCenterForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.grid()->setFocus();
    QStringList visited;
    // The current cell starts at 0,0, so Tab steps through 0,1, then 1,0 and 1,1, and from the
    // last cell it leaves the grid for btn_close.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      const QModelIndex c = w.grid()->currentIndex();
      visited << (QApplication::focusWidget() == w.grid() ? QString("%1,%2").arg(c.row()).arg(c.column())
                                                          : QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, QStringList({"0,1", "1,0", "1,1", "btn_close"}));
    w.grid()->setFocus();
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
    // Backtab from the first cell leaves the grid backwards, onto btn_delete.
    QTest::keyClick(w.grid(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("btn_delete"));
  }

};

QTEST_MAIN(TestWorkCenters)
#include "tst_WorkCenters.moc"
