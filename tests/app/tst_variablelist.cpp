// "Variables": type combo, name filter, rename rules and the in-use test by name.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/variablelist.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// Inserts through a fresh GlobalSettings database with bound parameters and returns the new row's
// key, so tests such as saveEdited and deleteSelectedMixed can refer to a variable by ID; an
// omitted description is stored as an empty string.
qint64 addVariable(const QString& name, int type, const QString& description = {}) {
  Database db = GlobalSettings.openDatabase();
  db.exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES (:n, :d, :t)",
          {{":n", name.toStdString()}, {":d", description.toStdString()}, {":t", type}});
  return db.lastInsertId();
}

// Adds one ModelWC row with model, center, cost element and order all fixed at 1; the tests put
// bracketed variable names in the formula so that those variables count as used in a model.
void addFormula(const QString& formula) {
  sql("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, ModelWCOrder) "
      "VALUES (1, 1, 1, :f, 1)",
      {{":f", formula.toStdString()}});
}

// Every variable as "name|description|type", in key order.
QStringList tableRows() {
  // Reads through its own connection, so it sees what the window wrote; VariableType goes through
  // toText, so a type beyond 32 bits shows whole.
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  for (const Row& r : db.query("SELECT * FROM Variables ORDER BY VariableID"))
    out << QString::fromStdString(r.text("VariableName") + "|" + r.text("VariableDescription") + "|" +
                                  r["VariableType"].toText());
  return out;
}

// Looks the combo up by object name and gives null if the window has none by that name.
QComboBox* typeCombo(QWidget& w) { return w.findChild<QComboBox*>("ed_type"); }

}  // namespace

class TestVariableList : public WindowTest {
  Q_OBJECT

 private slots:
  // Four types go in: 0, 1, 2 and -3; only the type-2 row is left out of the grid.
  void opensWithRateAndManualVariables() {
    addVariable("wage", 0, "per hour");
    addVariable("Area", 1);
    addVariable("Total", 2);  // calculated: not listed
    addVariable("odd", -3);
    TVarsList w;
    QCOMPARE(w.windowTitle(), QString("Variables"));
    QCOMPARE(helpKeywordFor(&w), QString("html/Variables.html"));
    // Rows come out in name order (Area, odd, wage), not in insert order (wage, Area, odd).
    QCOMPARE(gridColumn(w, 0), QStringList({"Area", "odd", "wage"}));
    // Type 1 shows as "Manual Entry" and type 0 as "Rate Table"; -3 has no label, so its number is
    // shown.
    QCOMPARE(gridColumn(w, 1), QStringList({"Manual Entry", "-3", "Rate Table"}));
    QCOMPARE(gridColumn(w, 2), QStringList({"", "", "per hour"}));
    // The point sits 5 pixels inside the lower left corner of the grid's viewport, so the hint is
    // checked below the rows.
    const auto* hints = w.grid()->findChild<GridHints*>();
    QCOMPARE(hints->hintAt(QPoint(5, w.grid()->viewport()->height() - 5)),
             QString("Double click on a row to edit the variable information!"));
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!typeCombo(w)->isEditable());
    QCOMPARE(typeCombo(w)->count(), 2);
    QCOMPARE(typeCombo(w)->itemText(0), QString("Rate Table"));
    // Only two items exist, so "Manual Entry" is item 1: the default choice is the second item,
    // not the first.
    QCOMPARE(typeCombo(w)->currentText(), QString("Manual Entry"));
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
    QVERIFY(!button(w, "btn_close")->isDefault());
    // Clicking the first column's title must leave the order as it was.
    w.GridTitleClick(0);  // no sorting by title
    QCOMPARE(gridColumn(w, 0), QStringList({"Area", "odd", "wage"}));
  }

  void typedBracketsAreDropped() {
    TVarsList w;
    // Typed one key at a time, each bracket or brace is dropped on its own and the other letters
    // stay.
    QTest::keyClicks(edit(w, "ed_name"), "a[b]c{d}e");
    QCOMPARE(edit(w, "ed_name")->text(), QString("abcde"));
  }

  void pastedText_data() {
    // Each text is set in turn with setText; the rows expect that a rejected text of several
    // characters brings back the last non-empty accepted text, while a rejected single character
    // leaves the edit empty.
    QTest::addColumn<QStringList>("texts");  // texts that arrive in turn
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid") << QStringList{"ab"} << "ab";
    QTest::newRow("bracket restores the last valid") << QStringList{"ab", "a[b"} << "ab";
    QTest::newRow("brace into empty edit") << QStringList{"{"} << "";
    QTest::newRow("lone brace over a valid text") << QStringList{"ab", "}"} << "";
    QTest::newRow("single valid character") << QStringList{"x", "x]y"} << "x";
    // The empty text is accepted but does not replace "ab" as the text to fall back on when "[[x"
    // is refused.
    QTest::newRow("empty keeps the last valid") << QStringList{"ab", "", "[[x"} << "ab";
  }
  void pastedText() {
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    TVarsList w;
    for (const QString& t : texts) edit(w, "ed_name")->setText(t);
    QCOMPARE(edit(w, "ed_name")->text(), expected);
  }

  void pasteFromClipboard() {
    TVarsList w;
    QLineEdit* e = edit(w, "ed_name");
    e->setText("good");
    QApplication::clipboard()->setText("x[y]");
    e->selectAll();
    // Pasting "x[y]" over the selected "good" is refused as a whole, so the old text stays rather
    // than a filtered "xy".
    e->paste();
    QCOMPARE(e->text(), QString("good"));
  }

  void add_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("type");
    // "added" means a fourth row is expected in the table; "refused" means exactly one error
    // dialog is expected.
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("refused");
    QTest::newRow("manual") << "Weight" << "kg" << 1 << true << false;
    QTest::newRow("rate") << "Wage" << "" << 0 << true << false;
    // An empty name adds nothing and shows no dialog.
    QTest::newRow("empty name") << "" << "x" << 1 << false << false;
    QTest::newRow("existing") << "Area" << "" << 1 << false << true;
    // "Total" is type 2 and missing from the grid, yet its name still blocks the add.
    QTest::newRow("name of a calculated variable") << "Total" << "" << 1 << false << true;
    // Names are compared by exact case, so "area" is new next to "Area".
    QTest::newRow("other case is new") << "area" << "" << 0 << true << false;
    QTest::newRow("quotes verbatim") << "O'Neil \"x\"" << "it's \"y\"" << 1 << true << false;
  }
  void add() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, type);
    QFETCH(bool, added);
    QFETCH(bool, refused);
    addVariable("Area", 1, "m2");
    addVariable("Total", 2);
    TVarsList w;
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    // The type values 0 and 1 are also the combo's item indexes.
    typeCombo(w)->setCurrentIndex(type);
    w.btn_addClick();

    QStringList expected{"Area|m2|1", "Total||2"};
    // For the "manual" row this gives "Weight|kg|1", placed after the two rows the fixture added.
    if (added) expected << QString("%1|%2|%3").arg(name, description).arg(type);
    QCOMPARE(tableRows(), expected);
    QCOMPARE(dialogs().calls.size(), size_t(refused ? 1 : 0));
    if (refused) {
      QCOMPARE(dialogs().calls[0].caption, QString("Variable Exists"));
      QCOMPARE(dialogs().calls[0].text, QString("This name already exists!"));
      QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    }
    // After an add the type is "Manual Entry" again; a refusal keeps everything.
    QCOMPARE(typeCombo(w)->currentIndex(), added ? 1 : type);
    QCOMPARE(edit(w, "ed_name")->text(), added ? QString() : name);
  }

  void saveEdited_data() {
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");  // "caption/text" of a refusal, empty when none
    QTest::addColumn<QString>("stored");   // the loaded row afterwards
    const QString used = "Variable exist/Variable name already used in models so change cannot be saved";
    const QString exists = "Variable Exists/This name already exists!";
    // Rate is used by the formula, so only its description may change; a rename or a type change
    // is refused and the whole row stays "Rate|r|0", including the old description.
    QTest::newRow("used: description only") << "Rate" << "Rate" << "new" << 0 << "" << "Rate|new|0";
    QTest::newRow("used: rename refused") << "Rate" << "Rate2" << "d" << 0 << used << "Rate|r|0";
    QTest::newRow("used: type change refused") << "Rate" << "Rate" << "d" << 1 << used << "Rate|r|0";
    QTest::newRow("free: rename and type") << "Free" << "Free2" << "e" << 0 << "" << "Free2|e|0";
    // A refused rename writes nothing, so the row keeps Free's stored values.
    QTest::newRow("free: rename to another's name") << "Free" << "Rate" << "f" << 1 << exists << "Free|f|1";
    QTest::newRow("free: rename to a calculated name") << "Free" << "Total" << "f" << 1 << exists << "Free|f|1";
    QTest::newRow("free: other case") << "Free" << "rate" << "f" << 1 << "" << "rate|f|1";
    QTest::newRow("free: empty name refused silently") << "Free" << "" << "f" << 1 << "" << "Free|f|1";
    // The quotes and the SQL-like description must be stored as typed, which shows the values are
    // bound rather than pasted into the statement.
    QTest::newRow("free: quotes verbatim") << "Free" << "a\"b'c" << "\" , VariableType=5, \"" << 1 << ""
                                           << "a\"b'c|\" , VariableType=5, \"|1";
    QTest::newRow("free: a column name stays text") << "Free" << "VariableDescription" << "VariableName" << 1 << ""
                                                    << "VariableDescription|VariableName|1";
  }
  void saveEdited() {
    QFETCH(QString, loaded);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    const qint64 rate = addVariable("Rate", 0, "r");
    const qint64 free = addVariable("Free", 1, "f");
    addVariable("Total", 2);
    // "[RATE]" matches the variable "Rate", and "[x]" names no variable at all.
    addFormula("2*[RATE]+[x]");  // the use test ignores letter case
    TVarsList w;
    // Loading a row fills EditedID, EditedName and EditedType and chooses the matching combo item:
    // index 0 for a rate table and 1 for manual entry.
    loadRow(w, loaded);
    const qint64 id = loaded == "Rate" ? rate : free;
    QCOMPARE(w.EditedID, id);
    QCOMPARE(w.EditedName, loaded);
    QCOMPARE(w.EditedType, loaded == "Rate" ? VariableType::RateTable : VariableType::ManualEntry);
    QCOMPARE(typeCombo(w)->currentIndex(), loaded == "Rate" ? 0 : 1);
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    typeCombo(w)->setCurrentIndex(type);
    w.btn_saveditedClick();

    const QStringList rows = tableRows();
    // tableRows is in key order, so Rate, added first, is row 0 and Free is row 1.
    QCOMPARE(rows[loaded == "Rate" ? 0 : 1], stored);
    QVERIFY(dialogs().of("question").empty());  // saved without a question
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty()) {
      QCOMPARE(m[0].caption + "/" + m[0].text, message);
      QCOMPARE(m[0].icon, DialogIcon::Error);
    }
    // After a write the editor is cleared: EditedID goes back to -1, the name empties and the type
    // returns to "Manual Entry"; after a refusal the typed values stay.
    const bool written = message.isEmpty() && !name.isEmpty();
    QCOMPARE(w.EditedID, written ? -1 : id);
    QCOMPARE(edit(w, "ed_name")->text(), written ? QString() : name);
    QCOMPARE(typeCombo(w)->currentIndex(), written ? 1 : type);
  }

  // A stored type outside the list shows as its number, chooses no item, and is written
  // back whole; -2^32 has the low 32 bits of "Rate Table".
  void foreignTypeIsKeptOnSave_data() {
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative") << qint64(-3) << "-3";
    QTest::newRow("beyond 32 bits") << qint64(-4294967296) << "-4294967296";
  }
  void foreignTypeIsKeptOnSave() {
    QFETCH(qint64, type);
    QFETCH(QString, shown);
    // The row is written directly because addVariable takes an int and cannot carry a type outside
    // 32 bits.
    sql("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES ('odd', 'd', :t)",
        {{":t", type}});
    TVarsList w;
    QCOMPARE(gridColumn(w, 1), QStringList({shown}));
    loadRow(w, "odd");
    // Index -1 means no combo item is chosen, so a save has no item to take the type from.
    QCOMPARE(typeCombo(w)->currentIndex(), -1);
    edit(w, "ed_description")->setText("e");
    w.btn_saveditedClick();
    // For the second row, -4294967296 must come back unchanged rather than as 0, the "Rate Table"
    // value.
    QCOMPARE(tableRows(), QStringList({"odd|e|" + shown}));
  }

  void deleteSelectedMixed() {
    addVariable("A used", 0);
    addVariable("B free", 0);
    const qint64 c = addVariable("C rate", 0);
    addVariable("D used", 1);
    // "[a used]" differs in case from "A used" and still marks it as used; "[D used]" marks D.
    addFormula("[a used]*[D used]");
    // C gets one rate period, so the check afterwards can see whether deleting C removes it.
    sql("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableVarID, VariableTableVarValue) "
        "VALUES ('2024-01-01', :id, 3.5)",
        {{":id", c}});
    TVarsList w;
    // The type and name are set before deleting, so the test can check which of them the delete
    // resets.
    typeCombo(w)->setCurrentIndex(0);
    edit(w, "ed_name")->setText("typed");
    // The rows are picked out of order, so the result cannot depend on selection order.
    selectRows(w, {"D used", "B free", "A used", "C rate"});
    // The fake dialogs answer the confirmation with Yes; B and C are deleted, while A and D stay
    // because the formula uses them.
    dialogs().answers = {mrYes};
    w.btn_deleteClick();

    QCOMPARE(gridColumn(w), QStringList({"A used", "D used"}));
    QCOMPARE(tableRows(), QStringList({"A used||0", "D used||1"}));
    QCOMPARE(dialogs().of("message").size(), size_t(1));  // "Delete failure" for the two in use
    // The rate periods of a deleted variable stay; the type keeps its item.
    Database db = GlobalSettings.openDatabase();
    QCOMPARE(db.query("SELECT * FROM VariableTable").size(), size_t(1));
    QCOMPARE(typeCombo(w)->currentIndex(), 0);
    QCOMPARE(edit(w, "ed_name")->text(), QString());
  }

};

// QTEST_MAIN builds a QApplication, which the widgets and clipboard need.
QTEST_MAIN(TestVariableList)
#include "tst_variablelist.moc"
