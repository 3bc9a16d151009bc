// The behaviour every list window shares, once per window: the refusal of a name that
// exists, the delete question and its "No", the refusal of a row in use, a failed write
// reported with the list kept, and which keys close the window. The window tests keep
// only their own rules.

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/CostElementSetup.h"
#include "app/WorkCenters.h"
#include "app/variablelist.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/BaseDataList.h"

using namespace orv;
using namespace orv::test;

namespace {

// One list window: how to make it, its table, and how a row of it gets used elsewhere.
struct ListWindow {
  // Builds a new window of this kind. The tests call it only after inserting their rows, because
  // the grid checks expect those rows to be shown.
  std::function<std::unique_ptr<BaseDataList>()> make;
  // Pasted as raw text into the query in names(), so it must be a plain table identifier.
  const char* table;
  const char* nameColumn;
  // Only :name is bound. The cost-element insert also computes the next order as the largest order
  // plus one, or 1 on an empty table through ifnull.
  const char* insertSql;  // a row named :name
  // Binds :id, the key that addRow returns. The variables row is put in use by a formula that
  // names it in brackets, giving "2*[Used]" for the row named Used.
  const char* useSql;     // makes the row with key :id in use
  // Passed to pick and gridColumn. Cost elements show their name in grid column 1, and the other
  // two windows show it in column 0.
  int nameGridColumn;     // the grid column that shows the name
  // Compared exactly against the caption and text recorded for the dialog.
  QString existsCaption, existsText, deleteText;
  // True when Esc or Return hides the window and btn_close is the default button. False for
  // variables, where neither key closes it and no button is default.
  bool escAndEnterClose;
};

// The function-local static is built once, on first use. The map orders its keys, so the data rows
// come out as centers, cost elements, variables.
const std::map<QString, ListWindow>& windows() {
  static const std::map<QString, ListWindow> all{
      {"centers",
       {[] { return std::make_unique<TWorkCenterForm>(); }, "WC", "WC_Name",
        "INSERT INTO WC (WC_Name) VALUES (:name)", "INSERT INTO Quote (QuoteWCID) VALUES (:id)", 0,
        "Calc Center Exists", "This calculation center already exists!",
        "Do you realy want to delete the selected calculation center(s)? Data cannot be restored!", true}},
      {"cost elements",
       {[] { return std::make_unique<TCostElements>(); }, "CostElement", "CostElementName",
        "INSERT INTO CostElement (CostElementOrder, CostElementName) "
        "VALUES ((SELECT ifnull(Max(CostElementOrder),0)+1 FROM CostElement), :name)",
        "INSERT INTO ModelWC (ModelWCCostElement) VALUES (:id)", 1, "Cost Name Exists",
        "This cost element name already exists!",
        "Do you realy want to delete the selected cost element(s)? Data cannot be restored!", true}},
      {"variables",
       {[] { return std::make_unique<TVarsList>(); }, "Variables", "VariableName",
        "INSERT INTO Variables (VariableName, VariableType) VALUES (:name, 1)",
        "INSERT INTO ModelWC (ModelWCFormula) VALUES ('2*[' || (SELECT VariableName FROM Variables WHERE "
        "VariableID=:id) || ']')",
        0, "Variable Exists", "This name already exists!",
        "Do you realy want to delete the selected variable(s)? Data cannot be restored!", false}},
  };
  return all;
}

// Opens its own connection and returns the new row's key, which deleteAsksAndRefusesRowsInUse
// binds as :id.
qint64 addRow(const ListWindow& lw, const QString& name) {
  Database db = GlobalSettings.openDatabase();
  db.exec(lw.insertSql, {{":name", name.toStdString()}});
  return db.lastInsertId();
}

// Reads the table itself, not the window, ordered by the name column. The lists compared against
// it must therefore be sorted; "Free" comes before "Used".
QStringList names(const ListWindow& lw) {
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  for (const Row& r : db.query(std::string("SELECT ") + lw.nameColumn + " FROM " + lw.table + " ORDER BY 1"))
    out << QString::fromStdString(r.at(0).toText());
  return out;
}

// Adds one data row per window, tagged with its map key.
void addWindowColumn() {
  QTest::addColumn<QString>("window");
  for (const auto& [name, lw] : windows()) QTest::newRow(qPrintable(name)) << name;
}

// Makes the row showing `name` current and marked, as a click on it does.
void pick(BaseDataList& w, int column, const QString& name) {
  // The name's position in the grid column is its row. A name that is not shown gives -1 and fails
  // the check below.
  const int row = int(gridColumn(w, column).indexOf(name));
  QVERIFY(row >= 0);
  // Both the current index and a whole-row selection are set, and ClearAndSelect drops any earlier
  // selection.
  w.grid()->setCurrentIndex(w.grid()->model()->index(row, column));
  w.grid()->selectionModel()->select(w.grid()->model()->index(row, column),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

class TestBaseDataList : public WindowTest {
  Q_OBJECT

 private slots:
  void existingNameIsRefused_data() { addWindowColumn(); }
  void existingNameIsRefused() {
    QFETCH(QString, window);
    const ListWindow& lw = windows().at(window);
    addRow(lw, "Taken");
    auto w = lw.make();
    // With an empty name, no dialog of any kind may be recorded.
    edit(*w, "ed_name")->setText("");
    w->btn_addClick();  // an empty name: nothing at all
    QVERIFY(dialogs().calls.empty());
    edit(*w, "ed_name")->setText("Taken");
    w->btn_addClick();
    // The duplicate is not written, and exactly one error message is recorded.
    QCOMPARE(names(lw), QStringList{"Taken"});
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].kind, QString("message"));
    QCOMPARE(dialogs().calls[0].caption, lw.existsCaption);
    QCOMPARE(dialogs().calls[0].text, lw.existsText);
    QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    QCOMPARE(edit(*w, "ed_name")->text(), QString("Taken"));  // a refusal keeps the edit
    // A name with both kinds of quote must reach the table exactly as typed.
    edit(*w, "ed_name")->setText("it's \"new\"");
    w->btn_addClick();
    // "Taken" sorts before "it's ..." because, under SQLite's default binary ordering, uppercase T
    // (0x54) comes before lowercase i (0x69).
    QCOMPARE(names(lw), (QStringList{"Taken", "it's \"new\""}));
    // A successful add clears the edit, unlike the refusal above.
    QCOMPARE(edit(*w, "ed_name")->text(), QString());
  }

  // Four cases per window, 12 rows in all. Only Yes on the free row deletes it. Yes on the used
  // row, No, and a dismissed question all leave both rows.
  void deleteAsksAndRefusesRowsInUse_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("failureShown");
    for (const auto& [name, lw] : windows()) {
      const QByteArray n = name.toUtf8();
      QTest::addRow("%s: free row", n.data()) << name << "Free" << int(mrYes) << QStringList{"Used"} << false;
      QTest::addRow("%s: row in use", n.data()) << name << "Used" << int(mrYes) << QStringList{"Free", "Used"}
                                                << true;
      QTest::addRow("%s: No", n.data()) << name << "Free" << int(mrNo) << QStringList{"Free", "Used"} << false;
      QTest::addRow("%s: dismissed", n.data()) << name << "Free" << int(kDismissed)
                                               << QStringList{"Free", "Used"} << false;
    }
  }
  void deleteAsksAndRefusesRowsInUse() {
    QFETCH(QString, window);
    QFETCH(QString, row);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(bool, failureShown);
    const ListWindow& lw = windows().at(window);
    addRow(lw, "Free");
    // Only "Used" is put in use: its key from addRow is bound into useSql.
    sql(lw.useSql, {{":id", addRow(lw, "Used")}});
    auto w = lw.make();
    pick(*w, lw.nameGridColumn, row);
    // The answer is queued before the click, so the delete question takes it.
    dialogs().answers = {answer};
    w->btn_deleteClick();

    QCOMPARE(names(lw), remaining);
    // After the delete, the grid must show the same rows as the table.
    QCOMPARE(gridColumn(*w, lw.nameGridColumn), remaining);
    const auto q = dialogs().of("question");
    // The question is asked exactly once in every case, including the refused delete. It offers
    // "No" first and makes it the default.
    QCOMPARE(q.size(), size_t(1));
    QCOMPARE(q[0].caption, QString("Delete"));
    QCOMPARE(q[0].text, lw.deleteText);
    QCOMPARE(q[0].icon, DialogIcon::Confirmation);
    QCOMPARE(q[0].buttons.size(), size_t(2));
    QCOMPARE(q[0].buttons[0].caption, QString("No"));
    QVERIFY(q[0].buttons[0].isDefault);
    QCOMPARE(q[0].buttons[1].caption, QString("Yes"));
    const auto m = dialogs().of("message");
    // The failure message appears only when the row in use was chosen with Yes.
    QCOMPARE(m.size(), size_t(failureShown ? 1 : 0));
    if (failureShown) {
      QCOMPARE(m[0].caption, QString("Delete failure"));
      QCOMPARE(m[0].text,
               QString("One or more selected line is used in quote models or quotes and cannot be deleted!"));
      QCOMPARE(m[0].icon, DialogIcon::Information);
    }
  }

  void failedWriteIsReportedAndTheListStays_data() { addWindowColumn(); }
  void failedWriteIsReportedAndTheListStays() {
    QFETCH(QString, window);
    const ListWindow& lw = windows().at(window);
    addRow(lw, "Kept");
    // The trigger is created after "Kept" is inserted, so only the window's insert is aborted.
    // RAISE(ABORT) undoes that statement, and its text is carried into the error.
    sql(std::string("CREATE TRIGGER nope AFTER INSERT ON ") + lw.table +
        " BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
    auto w = lw.make();
    edit(*w, "ed_name")->setText("New");
    w->btn_addClick();
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Error"));
    QVERIFY(dialogs().calls[0].text.contains("refused by trigger"));
    QCOMPARE(names(lw), QStringList{"Kept"});
    QCOMPARE(gridColumn(*w, lw.nameGridColumn), QStringList{"Kept"});
    // After the failed write, the edit keeps the typed name and the grid keeps its one row.
    QCOMPARE(edit(*w, "ed_name")->text(), QString("New"));
  }

  // Esc and Return for each window, 6 rows.
  void escAndEnter_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    for (const auto& [name, lw] : windows()) {
      QTest::addRow("%s: Esc", qPrintable(name)) << name << int(Qt::Key_Escape);
      QTest::addRow("%s: Enter", qPrintable(name)) << name << int(Qt::Key_Return);
    }
  }
  void escAndEnter() {
    QFETCH(QString, window);
    QFETCH(int, key);
    const ListWindow& lw = windows().at(window);
    auto w = lw.make();
    // The window is shown and exposed before the key is sent, so the key reaches a visible window.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::keyClick(w.get(), Qt::Key(key));
    QCOMPARE(w->isVisible(), !lw.escAndEnterClose);
    // Only closing windows have a default button, and that button is btn_close.
    for (QPushButton* b : w->findChildren<QPushButton*>())
      QCOMPARE(b->isDefault(), lw.escAndEnterClose && b->objectName() == "btn_close");
    // A window that stayed open is closed with its button, so every path ends hidden with mrCancel
    // as the result.
    if (w->isVisible()) button(*w, "btn_close")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(mrCancel));
  }
};

QTEST_MAIN(TestBaseDataList)
#include "tst_BaseDataList.moc"
