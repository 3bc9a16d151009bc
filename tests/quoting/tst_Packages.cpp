// "Packages": the list window on table Package. The list pattern itself is tested with
// "Calculation Centers"; here what the packages window sets: its list, texts and in-use
// rule.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "quoting/Packages.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// Each row comes back as "name|description" in Pack_ID order, so one comparison checks what was
// stored, the insertion order, and that no row was added or lost.
QStringList packageRows() { return queryRows("SELECT Pack_Name, Pack_Description FROM Package ORDER BY Pack_ID"); }

}  // namespace

// Each slot seeds its own packages with ModelBuilder before it builds TPackageForm; the grid
// already holds those rows right after construction, before the window is shown.
class TestPackages : public WindowTest {
  Q_OBJECT

 private slots:
  void opensWithTheListByName() {
    ModelBuilder b;
    b.package("beta", "second");
    b.package("Alpha", "first");
    b.package("Gamma");
    TPackageForm w;
    QCOMPARE(w.windowTitle(), QString("Packages"));
    // Upper case sorts before lower case: "Alpha", "Gamma", then "beta". A sort that ignored case
    // would put "beta" second.
    QCOMPARE(gridColumn(w), QStringList({"Alpha", "Gamma", "beta"}));  // with case
    // "Gamma" was seeded without a description, so its cell is empty rather than missing. The row
    // order matches the name column.
    QCOMPARE(gridColumn(w, 1), QStringList({"first", "", "second"}));
    QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("Package Name"));
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QString("Description"));
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(0), 350);
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(1), 400);
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The hint is read 5 pixels in from the viewport's bottom-left corner.
    QCOMPARE(w.grid()->findChild<GridHints*>()->hintAt(QPoint(5, w.grid()->viewport()->height() - 5)),
             QString("Double click on a row to edit the package name or description!"));
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
    // No button is default or auto-default, so Return pressed in a line edit presses none of them.
    for (QPushButton* p : w.findChildren<QPushButton*>()) QVERIFY(!p->autoDefault() && !p->isDefault());
    QCOMPARE(helpKeywordFor(edit(w, "ed_name")), QString("html/ManagePackages.html"));
    // Opening the window shows no dialog at all.
    QVERIFY(dialogs().calls.empty());
  }

  void addRefusesATakenName() {
    ModelBuilder().package("Fleet", "trucks");
    TPackageForm w;
    edit(w, "ed_name")->setText("Fleet");
    // The first add is refused because "Fleet" exists. The second stores "fleet", because the name
    // check compares with case, just as the sort does.
    w.btn_addClick();
    edit(w, "ed_name")->setText("fleet");
    edit(w, "ed_description")->setText("vans");
    w.btn_addClick();
    QCOMPARE(packageRows(), QStringList({"Fleet|trucks", "fleet|vans"}));
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Package Exists"));
    QCOMPARE(dialogs().calls[0].text, QString("This package already exists!"));
  }

  void saveEdited_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");  // the question or refusal shown
    QTest::addColumn<QString>("stored");
    // Each row answers Yes. Changing only the description or renaming is asked and then stored.
    // "Rail" belongs to the other package, so only the refusal is shown and "Fleet|trucks" stays.
    QTest::newRow("description only") << "Fleet" << "lorries"
                                      << "Do you realy want to owerwrite this package name or description?"
                                      << "Fleet|lorries";
    QTest::newRow("rename") << "Fleet B" << "trucks"
                            << "Do you realy want to owerwrite this package name or description?" << "Fleet B|trucks";
    QTest::newRow("other package's name")
        << "Rail" << "x" << "This package name already exists and the current one cannot be renamed to this!"
        << "Fleet|trucks";
  }
  void saveEdited() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    ModelBuilder b;
    b.package("Fleet", "trucks");
    b.package("Rail", "wagons");
    TPackageForm w;
    // After loadRow the edit fields hold Fleet's values, which is why the description reads
    // "trucks".
    loadRow(w, "Fleet");
    QCOMPARE(edit(w, "ed_description")->text(), QString("trucks"));
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    dialogs().answers = {mrYes};
    w.btn_saveditedClick();
    // Rail stays untouched in every case, and it still follows Fleet because rows are ordered by
    // Pack_ID.
    QCOMPARE(packageRows(), QStringList({stored, "Rail|wagons"}));
    QCOMPARE(dialogs().texts(), QStringList{text});
  }

  // A package that a quote belongs to stays; volume scenarios do not hold a package, and
  // they stay when it goes.
  void deleteSelected_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("refused");
    QTest::newRow("with a quote") << QStringList{"A quoted"} << QStringList{"A quoted", "B scenario", "C free"} << true;
    QTest::newRow("with a scenario only") << QStringList{"B scenario"} << QStringList{"A quoted", "C free"} << false;
    // The selection order differs from grid order. The delete is partial: "C free" and "B
    // scenario" go, and "A quoted" stays. The one refusal message comes after the single
    // confirmation.
    QTest::newRow("mixed") << QStringList{"C free", "A quoted", "B scenario"} << QStringList{"A quoted"} << true;
  }
  void deleteSelected() {
    QFETCH(QStringList, selected);
    QFETCH(QStringList, remaining);
    QFETCH(bool, refused);
    ModelBuilder b;
    const auto quoted = b.package("A quoted");
    const auto scenario = b.package("B scenario");
    b.package("C free");
    // Only "A quoted" gets a quote; "B scenario" only holds the volume scenario "S".
    b.quote(1, "Q", "2024-01-01", quoted);
    b.scenario(scenario, "S");

    TPackageForm w;
    selectRows(w, selected);
    dialogs().answers = {mrYes};
    w.btn_deleteClick();

    QCOMPARE(queryRows("SELECT Pack_Name FROM Package ORDER BY Pack_ID"), remaining);
    // The grid is reloaded after the delete, so it lists exactly the rows left in the table.
    QCOMPARE(gridColumn(w), remaining);
    QStringList texts{"Do you realy want to delete the selected package? Data cannot be restored!"};
    if (refused) texts << "One or more selected line is used in quote models or quotes and cannot be deleted!";
    QCOMPARE(dialogs().texts(), texts);
    // The scenario "S" survives in every case, even when its package "B scenario" is deleted.
    QCOMPARE(queryRows("SELECT VolumeName FROM Volumes"), QStringList{"S"});
  }

  void sortingByDescriptionLastsForTheWindow() {
    ModelBuilder b;
    b.package("b", "1");
    b.package("a", "2");
    TPackageForm w;
    // Sorting by description puts "1" before "2", so "b" is listed before "a".
    w.GridTitleClick(1);
    QCOMPARE(gridColumn(w), QStringList({"b", "a"}));
    edit(w, "ed_name")->setText("c");
    edit(w, "ed_description")->setText("0");
    w.btn_addClick();
    // The new "c" with description "0" lands first, so an add keeps the description sort instead
    // of going back to name order.
    QCOMPARE(gridColumn(w), QStringList({"c", "b", "a"}));
    w.GridTitleClick(0);
    // A click on the name header returns the list to name order.
    QCOMPARE(gridColumn(w), QStringList({"a", "b", "c"}));
  }

  // "Close" is neither default nor cancel button: Enter and Esc leave the window open.
  void closeGivesCancel() {
    TPackageForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Esc and Return are sent while the window is shown, and neither closes it.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    QVERIFY(w.isVisible());
    button(w, "btn_close")->click();
    QVERIFY(!w.isVisible());
    // The Close button ends the window with mrCancel as its result.
    QCOMPARE(w.result(), int(mrCancel));
  }
};

// QTEST_MAIN runs every private slot, and each _data slot feeds its rows to the slot of the same
// name.
QTEST_MAIN(TestPackages)
#include "tst_Packages.moc"
