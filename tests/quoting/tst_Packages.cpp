// "Packages": the base-data list pattern on table Package; a package that a quote belongs
// to stays.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/Globals.h"
#include "quoting/Packages.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

qint64 addPackage(const QString& name, const QString& description = {}) {
  Database db = GlobalSettings.openDatabase();
  db.exec("INSERT INTO Package (Pack_Name, Pack_Description) VALUES (:n, :d)",
          {{":n", name.toStdString()}, {":d", description.toStdString()}});
  return db.lastInsertId();
}

// Every package as "name|description", in key order.
QStringList tableRows() {
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  for (const Row& r : db.query("SELECT * FROM Package ORDER BY Pack_ID"))
    out << QString::fromStdString(r.text("Pack_Name") + "|" + r.text("Pack_Description"));
  return out;
}

}  // namespace

class TestPackages : public WindowTest {
  Q_OBJECT

 private slots:
  void opensWithTheListByName() {
    addPackage("beta", "second");
    addPackage("Alpha", "first");
    addPackage("Gamma");
    TPackageForm w;
    QCOMPARE(w.windowTitle(), QString("Packages"));
    QCOMPARE(gridColumn(w), QStringList({"Alpha", "Gamma", "beta"}));  // with case
    QCOMPARE(gridColumn(w, 1), QStringList({"first", "", "second"}));
    QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("Package Name"));
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QString("Description"));
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(0), 350);
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(1), 400);
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!w.grid()->toolTip().isEmpty());
    QCOMPARE(w.EditedID, -1);
    QVERIFY(!button(w, "btn_savedited")->isEnabled());
    for (QPushButton* b : w.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
    QCOMPARE(helpKeywordFor(edit(w, "ed_name")), QString("html/ManagePackages.html"));
    QVERIFY(dialogs().calls.empty());
  }

  void add_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("message");
    QTest::newRow("new name") << "Fleet 2025" << true << "";
    QTest::newRow("empty name: nothing") << "" << false << "";
    QTest::newRow("existing name") << "Fleet" << false << "This package already exists!";
    QTest::newRow("other case is new") << "fleet" << true << "";
    QTest::newRow("quotes verbatim") << "O'Neil \"A\"; DROP TABLE Package; --" << true << "";
  }
  void add() {
    QFETCH(QString, name);
    QFETCH(bool, added);
    QFETCH(QString, message);
    addPackage("Fleet", "trucks");
    TPackageForm w;
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText("new");
    w.btn_addClick();

    QStringList expected{"Fleet|trucks"};
    if (added) expected << name + "|new";
    QCOMPARE(tableRows(), expected);
    QCOMPARE(gridColumn(w).size(), expected.size());
    QCOMPARE(dialogs().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
      QCOMPARE(dialogs().calls[0].caption, QString("Package Exists"));
      QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    }
  }

  void saveEdited_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");
    QTest::newRow("description only") << "Fleet" << "lorries" << int(mrYes) << "" << "Fleet|lorries";
    QTest::newRow("rename") << "Fleet B" << "trucks" << int(mrYes) << "" << "Fleet B|trucks";
    QTest::newRow("No keeps all") << "Fleet B" << "x" << int(mrNo) << "" << "Fleet|trucks";
    QTest::newRow("other package's name")
        << "Rail" << "x" << int(mrYes)
        << "This package name already exists and the current one cannot be renamed to this!" << "Fleet|trucks";
  }
  void saveEdited() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    addPackage("Fleet", "trucks");
    addPackage("Rail", "wagons");
    TPackageForm w;
    loadRow(w, "Fleet");
    QCOMPARE(edit(w, "ed_description")->text(), QString("trucks"));
    QVERIFY(button(w, "btn_savedited")->isEnabled());
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText(description);
    dialogs().answers = {answer};
    w.btn_saveditedClick();

    QCOMPARE(tableRows(), QStringList({stored, "Rail|wagons"}));
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const auto& c = dialogs().calls[0];
    if (refusal.isEmpty()) {
      QCOMPARE(c.kind, QString("question"));
      QCOMPARE(c.caption, QString("Overwrite"));
      QCOMPARE(c.text, QString("Do you realy want to owerwrite this package name or description?"));
      QCOMPARE(c.icon, DialogIcon::Error);
      QCOMPARE(c.buttons[0].caption, QString("No"));
      QVERIFY(c.buttons[0].isDefault);
    } else {
      QCOMPARE(c.caption, QString("Package Exists"));
      QCOMPARE(c.text, refusal);
    }
  }

  // A package that a quote belongs to stays; volume scenarios do not hold a package.
  void deleteSelected_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("failureShown");
    QTest::newRow("with a quote") << QStringList{"A quoted"} << QStringList{"A quoted", "B scenario", "C free"} << true;
    QTest::newRow("with a scenario only") << QStringList{"B scenario"} << QStringList{"A quoted", "C free"} << false;
    QTest::newRow("mixed") << QStringList{"C free", "A quoted", "B scenario"} << QStringList{"A quoted"} << true;
    QTest::newRow("nothing selected") << QStringList{} << QStringList{"A quoted", "B scenario", "C free"} << false;
  }
  void deleteSelected() {
    QFETCH(QStringList, selected);
    QFETCH(QStringList, remaining);
    QFETCH(bool, failureShown);
    const qint64 quoted = addPackage("A quoted");
    const qint64 scenario = addPackage("B scenario");
    addPackage("C free");
    sql("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Package) VALUES ('Q', 1, :p)", {{":p", quoted}});
    sql("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeOrder) VALUES ('S', :p, 0)", {{":p", scenario}});

    TPackageForm w;
    selectRows(w, selected);
    dialogs().answers = {mrYes};
    w.btn_deleteClick();

    QStringList names;
    for (const QString& r : tableRows()) names << r.section('|', 0, 0);
    QCOMPARE(names, remaining);
    QCOMPARE(gridColumn(w), remaining);
    const auto q = dialogs().of("question");
    QCOMPARE(q.size(), size_t(1));
    QCOMPARE(q[0].text, QString("Do you realy want to delete the selected package? Data cannot be restored!"));
    QCOMPARE(q[0].icon, DialogIcon::Confirmation);
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(failureShown ? 1 : 0));
    if (failureShown) {
      QCOMPARE(m[0].caption, QString("Delete failure"));
      QCOMPARE(m[0].text, QString("One or more selected line is used in quote models or quotes and cannot be deleted!"));
    }
    // The scenario outlives its package.
    Database db = GlobalSettings.openDatabase();
    QCOMPARE(db.query("SELECT * FROM Volumes").size(), size_t(1));
  }

  void sortingByTitleLastsForTheWindow() {
    addPackage("b", "1");
    addPackage("a", "2");
    TPackageForm w;
    w.GridTitleClick(1);
    QCOMPARE(gridColumn(w), QStringList({"b", "a"}));
    edit(w, "ed_name")->setText("c");
    edit(w, "ed_description")->setText("0");
    w.btn_addClick();
    QCOMPARE(gridColumn(w), QStringList({"c", "b", "a"}));
  }

  // "Close" is neither default nor cancel button: Enter and Esc leave the window open.
  void closeGivesCancel() {
    TPackageForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    QVERIFY(w.isVisible());
    button(w, "btn_close")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(mrCancel));
  }
};

QTEST_MAIN(TestPackages)
#include "tst_Packages.moc"
