// "Setup Volumes": the package picker, one tab per scenario in the stored order, adding
// and deleting scenarios, dragging a tab to another place (orders and captions written
// anew), and the scenario handed to the profit-and-loss view.

#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/WindowOpeners.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/VolumeFrame.h"
#include "quoting/setupvolumes.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::sql;

namespace {

// Packages "Tools : Shop" (1), "Alpha : First" (2) and "Empty : None" (3). Package 1
// has the scenarios Low (1), Mid (2) and High (3) at orders 0..2, each holding one of
// the package's quotes A, B, C (1..3) at 100, 200 and 300; package 2 has scenario Solo
// (4) with quote A at 5. (The ids are the first ones of the tables, in this order.)
void seed() {
  test::ModelBuilder b;
  const std::int64_t tools = b.package("Tools", "Shop"), alpha = b.package("Alpha", "First");
  b.package("Empty", "None");
  const std::int64_t a = b.quote(1, "A", "2024-01-01", tools, "x");
  const std::int64_t quotes[] = {a, b.quote(1, "B", "2024-01-01", tools, "x"), b.quote(1, "C", "2024-01-01", tools, "x")};
  const char* names[] = {"Low", "Mid", "High"};
  for (int i = 0; i < 3; ++i) b.scenarioQuote(b.scenario(tools, names[i]), quotes[i], 100.0 * (i + 1));
  b.scenarioQuote(b.scenario(alpha, "Solo"), a, 5);
}

// "name:order" of a package's scenarios in stored order (read from `table`).
QStringList storedOrders(int package = 1, const std::string& table = "Volumes") {
  QStringList out;
  for (const Row& r : GlobalSettings.openDatabase().query(
           "SELECT VolumeName, VolumeOrder FROM " + table + " WHERE VolumePackage=:P ORDER BY VolumeOrder, VolumeID",
           {{":P", package}}))
    out << QString::fromStdString(r.text("VolumeName")) + ":" + QString::number(r.integer("VolumeOrder"));
  return out;
}

int quoteRows(int volumeId) {
  return int(GlobalSettings.openDatabase()
                 .queryOne("SELECT count(*) FROM VolumeQuotes WHERE VQ_VolumeID=:V", {{":V", volumeId}})
                 ->at(0)
                 .toInt());
}

// Stands in for the profit-and-loss view: records what it was opened with.
struct ViewCalls {
  QStringList calls;  // "VolumeID:caption"
  ViewCalls() {
    quotingOpeners().viewPnL = [this](QWidget*, qint64 volumeId, const QString& caption) {
      calls << QString("%1:%2").arg(volumeId).arg(caption);
    };
  }
};

struct Window {
  ViewCalls views;
  TVolumeSetup w;
  LookupCombo* picker = w.findChild<LookupCombo*>("PackageSel");
  QTabWidget* tabs = w.findChild<QTabWidget*>("VolTabs");
  QPushButton* add = w.findChild<QPushButton*>("btn_AddVolume");
  QPushButton* del = w.findChild<QPushButton*>("btn_DeleteVolume");
  QPushButton* view = w.findChild<QPushButton*>("btn_ViewVolumePnL");

  // Chooses a package in the picker's list, as a click on it does.
  void pick(const QString& text) {
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    emit picker->closedUp();
  }
  QStringList captions() const {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i) out << w.tabCaption(i);
    return out;
  }
  // "enabled" flags of Add, Delete and Show P&L.
  QString buttons() const { return QString("%1%2%3").arg(add->isEnabled()).arg(del->isEnabled()).arg(view->isEnabled()); }
  // A point over tab `index` (none: below the tab row, over the page), in VolTabs' terms.
  QPoint over(int index) const {
    if (index < 0) return tabs->rect().center();
    return tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(index).center());
  }
  void show() {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
  }
};

}  // namespace

class TestSetupVolumes : public test::WindowTest {
  Q_OBJECT

 private slots:
  void opensWithNoPackage() {
    seed();
    Window win;
    QCOMPARE(win.w.windowTitle(), QString("Setup Volumes"));
    const QSize size = win.w.size();
    win.w.resize(size + QSize(100, 100));
    QCOMPARE(win.w.size(), size);  // it cannot be resized
    QCOMPARE(win.view->text(), QString("Show P&&L Sim For Volume"));
    QStringList entries;
    for (int i = 0; i < win.picker->count(); ++i)
      entries << win.picker->itemText(i) + "=" + win.picker->itemData(i).toString();
    QCOMPARE(entries, (QStringList{"=-1", "Alpha : First=2", "Empty : None=3", "Tools : Shop=1"}));
    QCOMPARE(win.w.PackageID, qint64(-1));
    QCOMPARE(win.tabs->count(), 0);
    QCOMPARE(win.buttons(), QString("000"));
    // The main menu reaches the window.
    QVERIFY(bool(windowOpeners().setupVolumes));
  }

  void tabsFollowTheChosenPackage() {
    seed();
    Window win;
    win.pick("Tools : Shop");
    QCOMPARE(win.w.PackageID, qint64(1));
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High"}));
    QCOMPARE(win.tabs->currentIndex(), 0);
    QCOMPARE(win.buttons(), QString("111"));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(win.w.GetTabFrame(i)->GetVolID(), qint64(i + 1));
      QCOMPARE(win.w.GetTabFrame(i)->ScenarioOrder, i);
    }
    win.pick("Alpha : First");
    QCOMPARE(win.captions(), QStringList{"Solo"});
    win.pick("");
    QCOMPARE(win.w.PackageID, qint64(-1));
    QCOMPARE(win.tabs->count(), 0);
    QCOMPARE(win.buttons(), QString("000"));
  }

  // Opening a package whose stored orders have gaps or repeats numbers them anew, so
  // that tabs and orders agree.
  void openingRenumbersThePackage() {
    seed();
    sql("UPDATE Volumes SET VolumeOrder=4 WHERE VolumeID IN (1, 2)");
    sql("UPDATE Volumes SET VolumeOrder=9 WHERE VolumeID=3");
    Window win;
    win.pick("Tools : Shop");
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2"}));
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High"}));
  }

  // Numbering the scenarios anew may fail (another program holds the file): the error is
  // shown and the stored scenarios are still shown, so a new one follows them. When they
  // cannot even be read, the window says so and offers nothing for the package.
  void openingAPackageThatCannotBeWritten_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");  // how the one error shown starts
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("table");           // where the scenarios are afterwards
    QTest::addColumn<QStringList>("storedAfter");  // after "Add Volume"
    QTest::addColumn<QString>("repair");
    QTest::newRow("orders cannot be stored")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON Volumes BEGIN SELECT RAISE(ABORT, 'database is locked'); END"
        << "The order of the package's scenarios could not be stored.\ndatabase is locked"
        << QStringList{"Low", "Mid", "High"} << "111" << "Volumes"
        << QStringList{"Low:0", "Mid:4", "High:8", "New Volume3:9"} << "DROP TRIGGER refuse";
    QTest::newRow("scenarios cannot be read")
        << "ALTER TABLE Volumes RENAME TO Elsewhere" << "The package could not be opened.\nno such table: Volumes"
        << QStringList{} << "000" << "Elsewhere" << QStringList{"Low:0", "Mid:4", "High:8"}
        << "ALTER TABLE Elsewhere RENAME TO Volumes";
  }
  void openingAPackageThatCannotBeWritten() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QStringList, captions);
    QFETCH(QString, buttons);
    QFETCH(QString, table);
    QFETCH(QStringList, storedAfter);
    QFETCH(QString, repair);
    seed();
    sql("UPDATE Volumes SET VolumeOrder=VolumeOrder*4");  // gaps to close: 0, 4, 8
    sql(setup.toStdString());
    Window win;
    win.show();
    win.pick("Tools : Shop");
    const auto errors = dialogs().of("message");
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].caption, QString("Error"));
    QVERIFY2(errors[0].text.startsWith(message), qPrintable(errors[0].text));
    QCOMPARE(win.captions(), captions);
    QCOMPARE(win.buttons(), buttons);
    // Where the tabs would stand, the window says that the package is not open.
    const QLabel* note = win.w.findChild<QLabel*>("PackageNotOpened");
    QCOMPARE(note->isVisible() && !note->visibleRegion().isEmpty(), captions.isEmpty());

    win.w.btn_AddVolumeClick();  // also when reached with the button off
    QCOMPARE(storedOrders(1, table.toStdString()), storedAfter);
    QCOMPARE(dialogs().of("message").size(), size_t(1));

    // Chosen again once the file can be written, the package opens as always.
    sql(repair.toStdString());
    win.pick("Tools : Shop");
    QCOMPARE(win.captions().mid(0, 3), (QStringList{"Low", "Mid", "High"}));
    QCOMPARE(win.buttons(), QString("111"));
    QVERIFY(!win.w.findChild<QLabel*>("PackageNotOpened")->isVisible());
    QCOMPARE(dialogs().of("message").size(), size_t(1));
  }

  // The tab of an add that failed holds no scenario, so it takes no number.
  void aFailedAddTakesNoNumber() {
    seed();
    Window win;
    win.pick("Tools : Shop");
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Volumes BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    win.add->click();
    sql("DROP TRIGGER refuse");
    win.add->click();
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High", "New Volume3", "New Volume3"}));
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2", "New Volume3:3"}));
  }

  // Another window deleted the package after it was chosen here: "Add Volume" shows the
  // error and writes no scenario for it.
  void addingToADeletedPackageShowsTheError() {
    seed();
    Window win;
    win.pick("Empty : None");
    sql("DELETE FROM Package WHERE Pack_ID=3");
    win.add->click();
    const auto errors = dialogs().of("message");
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].caption, QString("Error"));
    QCOMPARE(errors[0].text, QString("The package no longer exists: it has been deleted, perhaps in another window."));
    QCOMPARE(win.w.GetTabFrame(0)->GetVolID(), qint64(-1));
    QVERIFY(storedOrders(3).isEmpty());
  }

  // With no tab there is nothing to delete: the button is off and the handler does nothing.
  void aPackageWithoutScenarios() {
    seed();
    Window win;
    win.pick("Empty : None");
    QCOMPARE(win.tabs->count(), 0);
    QCOMPARE(win.buttons(), QString("100"));
    win.w.btn_DeleteVolumeClick();
    QVERIFY(dialogs().calls.empty());

    win.add->click();
    QCOMPARE(win.captions(), QStringList{"New Volume0"});
    QCOMPARE(storedOrders(3), QStringList{"New Volume0:0"});
    QCOMPARE(win.buttons(), QString("111"));
  }

  void addAppendsANewScenario() {
    seed();
    Window win;
    win.pick("Tools : Shop");
    win.add->click();
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High", "New Volume3"}));
    QCOMPARE(win.tabs->currentIndex(), 3);
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2", "New Volume3:3"}));
    const qint64 id = win.w.GetTabFrame(3)->GetVolID();
    QCOMPARE(GlobalSettings.openDatabase()
                 .queryOne("SELECT VolumeGenVolume FROM Volumes WHERE VolumeID=:V", {{":V", id}})
                 ->real("VolumeGenVolume"),
             0.0);
    // Default names come from the tab position, so they may repeat.
    dialogs().answers = {mrYes};
    win.tabs->setCurrentIndex(1);
    win.del->click();
    win.add->click();
    QCOMPARE(win.captions(), (QStringList{"Low", "High", "New Volume3", "New Volume3"}));
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "High:1", "New Volume3:2", "New Volume3:3"}));
  }

  // A scenario whose row could not be written keeps its tab, reported and disabled;
  // deleting that tab writes nothing.
  void aFailedAddIsReportedAndCanBeClosed() {
    seed();
    Window win;
    win.pick("Tools : Shop");
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Volumes BEGIN SELECT RAISE(ABORT, 'no new scenario'); END");
    win.add->click();
    QCOMPARE(dialogs().of("message").size(), size_t(1));
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High", "New Volume3"}));
    QCOMPARE(win.w.GetTabFrame(3)->GetVolID(), qint64(-1));
    QCOMPARE(win.buttons(), QString("110"));
    win.tabs->setCurrentIndex(0);
    QCOMPARE(win.buttons(), QString("111"));

    // Moved to the front, it takes no place in the stored orders.
    win.show();
    win.tabs->setCurrentIndex(3);
    win.w.VolTabsDragDrop(win.tabs, win.over(0));
    QCOMPARE(win.captions(), (QStringList{"New Volume3", "Low", "Mid", "High"}));
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2"}));

    dialogs().answers = {mrYes};
    win.del->click();
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High"}));
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2"}));
    QCOMPARE(dialogs().of("message").size(), size_t(1));
  }

  void deleteAsksWithCancelAsDefault_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<int>("midQuotes");
    const QStringList all{"Low", "Mid", "High"};
    const QStringList allOrders{"Low:0", "Mid:1", "High:2"};
    QTest::newRow("cancel") << int(mrCancel) << all << allOrders << 1;
    QTest::newRow("no") << int(mrNo) << all << allOrders << 1;
    QTest::newRow("dismissed") << int(kDismissed) << all << allOrders << 1;
    QTest::newRow("yes") << int(mrYes) << QStringList{"Low", "High"} << QStringList{"Low:0", "High:1"} << 0;
  }
  void deleteAsksWithCancelAsDefault() {
    QFETCH(int, answer);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, orders);
    QFETCH(int, midQuotes);
    seed();
    Window win;
    win.pick("Tools : Shop");
    win.tabs->setCurrentIndex(1);
    dialogs().answers = {answer};
    win.del->click();
    const auto q = dialogs().of("question");
    QCOMPARE(q.size(), size_t(1));
    QCOMPARE(q[0].caption, QString("Delete Scenario"));
    QCOMPARE(q[0].text, QString("Do you really want to delete the scenario? You will loose all scenario data with it!"));
    QCOMPARE(q[0].icon, DialogIcon::Warning);
    QStringList buttons;
    for (const auto& b : q[0].buttons) buttons << QString("%1=%2%3").arg(b.caption).arg(b.result).arg(b.isDefault ? "*" : "");
    QCOMPARE(buttons, (QStringList{"Cancel=2*", "No=7", "Yes=6"}));

    QCOMPARE(win.captions(), captions);
    QCOMPARE(storedOrders(), orders);
    QCOMPARE(quoteRows(2), midQuotes);
    QCOMPARE(quoteRows(1), 1);
    QCOMPARE(quoteRows(3), 1);
    for (int i = 0; i < win.tabs->count(); ++i) QCOMPARE(win.w.GetTabFrame(i)->ScenarioOrder, i);
  }

  // The delete, its quotes and the closing of the gap are one write: the scenario is
  // either gone with nothing reported, or kept with the error shown.
  void deleteIsOneWrite_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("orders");
    QTest::newRow("the last: no order changes")
        << 2 << 0 << QStringList{"Low", "Mid"} << QStringList{"Low:0", "Mid:1"};
    QTest::newRow("the middle: the gap cannot be closed")
        << 1 << 1 << QStringList{"Low", "Mid", "High"} << QStringList{"Low:0", "Mid:1", "High:2"};
  }
  void deleteIsOneWrite() {
    QFETCH(int, active);
    QFETCH(int, errors);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, orders);
    seed();
    Window win;
    win.pick("Tools : Shop");
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON Volumes BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    win.tabs->setCurrentIndex(active);
    dialogs().answers = {mrYes};
    win.del->click();
    QCOMPARE(int(dialogs().of("message").size()), errors);
    QCOMPARE(win.captions(), captions);
    QCOMPARE(storedOrders(), orders);
    QCOMPARE(quoteRows(active + 1), errors);
    for (int i = 0; i < win.tabs->count(); ++i) QCOMPARE(win.w.GetTabFrame(i)->ScenarioOrder, i);
  }

  void deletingTheLastTabTurnsDeleteOff() {
    seed();
    Window win;
    win.pick("Alpha : First");
    dialogs().answers = {mrYes};
    win.del->click();
    QCOMPARE(win.tabs->count(), 0);
    QCOMPARE(win.buttons(), QString("100"));
    QVERIFY(storedOrders(2).isEmpty());
  }

  // The drop moves the active tab to the tab under the drop point (the last place over
  // no tab) and writes every order and caption anew.
  void droppingATabReordersTheScenarios_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("target");  // -1: over no tab
    QTest::addColumn<bool>("fromTabs");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("last onto the first") << 2 << 0 << true << QStringList{"High", "Low", "Mid"};
    QTest::newRow("first onto the second") << 0 << 1 << true << QStringList{"Mid", "Low", "High"};
    QTest::newRow("first over no tab") << 0 << -1 << true << QStringList{"Mid", "High", "Low"};
    QTest::newRow("onto itself") << 1 << 1 << true << QStringList{"Low", "Mid", "High"};
    QTest::newRow("from another control") << 2 << 0 << false << QStringList{"Low", "Mid", "High"};
  }
  void droppingATabReordersTheScenarios() {
    QFETCH(int, active);
    QFETCH(int, target);
    QFETCH(bool, fromTabs);
    QFETCH(QStringList, captions);
    seed();
    Window win;
    win.show();
    win.pick("Tools : Shop");
    win.tabs->setCurrentIndex(active);
    // A name typed but never stored does not reach the caption.
    win.w.GetTabFrame(0)->findChild<QLineEdit*>("ed_VolumeName")->setText("Typed");
    const QObject* source = fromTabs ? static_cast<QObject*>(win.tabs) : win.picker;
    QCOMPARE(win.w.VolTabsDragOver(source), fromTabs);
    win.w.VolTabsDragDrop(source, win.over(target));

    QCOMPARE(win.captions(), captions);
    QStringList orders;
    for (int i = 0; i < captions.size(); ++i) {
      orders << captions[i] + ":" + QString::number(i);
      TFrmVolume* frame = win.w.GetTabFrame(i);
      QCOMPARE(frame->ScenarioOrder, i);
      // Each frame still shows its own scenario's quote.
      QCOMPARE(frame->QuotesIn.size(), size_t(1));
      QCOMPARE(frame->QuotesIn[0].QuoteID, frame->GetVolID());
    }
    QCOMPARE(storedOrders(), orders);
    QVERIFY(dialogs().calls.empty());
  }

  void aDropWhoseOrdersCannotBeStoredPutsTheTabBack() {
    seed();
    Window win;
    win.show();
    win.pick("Tools : Shop");
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON Volumes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    win.tabs->setCurrentIndex(2);
    win.w.VolTabsDragDrop(win.tabs, win.over(0));  // reports the failure itself
    QCOMPARE(dialogs().of("message").size(), size_t(1));
    QCOMPARE(win.captions(), (QStringList{"Low", "Mid", "High"}));
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "Mid:1", "High:2"}));
    for (int i = 0; i < 3; ++i) QCOMPARE(win.w.GetTabFrame(i)->ScenarioOrder, i);
  }

  // A drag starts only when the mouse moves more than 8 pixels from a pressed tab.
  void aPressOnATabBecomesADragBeyondEightPixels() {
    seed();
    Window win;
    win.show();
    win.pick("Tools : Shop");
    const QPoint start = win.over(1);
    win.w.VolTabsMouseDown(Qt::RightButton, start);
    QVERIFY(!win.w.TabPressed);
    win.w.VolTabsMouseDown(Qt::LeftButton, win.over(-1));
    QVERIFY(!win.w.TabPressed);
    win.w.VolTabsMouseDown(Qt::LeftButton, start);
    QVERIFY(win.w.TabPressed);
    QCOMPARE(win.w.DragStart, start);
    win.w.VolTabsMouseMove(Qt::LeftButton, start + QPoint(8, -8));
    QVERIFY(win.w.TabPressed);
    win.w.VolTabsMouseMove(Qt::NoButton, start + QPoint(20, 0));  // the button is no longer held
    QVERIFY(win.w.TabPressed);
    win.w.VolTabsMouseUp();
    QVERIFY(!win.w.TabPressed);
  }

  // A name is stored and shown on its tab when its edit ends; "&" is shown as it is,
  // and the view gets the caption as it reads.
  void theViewGetsTheScenarioAndItsCaption() {
    seed();
    Window win;
    win.pick("Tools : Shop");
    win.tabs->setCurrentIndex(1);
    QLineEdit* name = win.w.GetTabFrame(1)->findChild<QLineEdit*>("ed_VolumeName");
    name->setText("R&D Plan");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(win.tabs->tabText(1), QString("R&&D Plan"));
    win.view->click();
    QCOMPARE(win.views.calls, QStringList{"2:R&D Plan"});
    QCOMPARE(storedOrders(), (QStringList{"Low:0", "R&D Plan:1", "High:2"}));

    // Without a view to open, the button is off.
    quotingOpeners().viewPnL = nullptr;
    win.w.CheckButtons();
    QVERIFY(!win.view->isEnabled());
    QVERIFY(dialogs().calls.empty());
  }

  // "Compare Scenarios" hands over the package's stored scenarios in the order of their
  // tabs, with their captions, and the package; it is off while the package has none.
  void theComparisonGetsTheScenariosInTabOrder() {
    seed();
    Window win;
    QStringList calls;
    quotingOpeners().compareScenarios = [&](QWidget*, const QString& package, const std::vector<ScenarioRef>& scenarios) {
      QStringList names;
      for (const ScenarioRef& r : scenarios) names << QString("%1:%2").arg(r.VolumeID).arg(QString::fromStdString(r.Name));
      calls << package + " = " + names.join(',');
    };
    QPushButton* compare = win.w.findChild<QPushButton*>("btn_CompareScenarios");
    QCOMPARE(compare->text(), QString("Compare Scenarios"));
    QVERIFY(!compare->isEnabled());
    win.pick("Empty : None");
    QVERIFY(!compare->isEnabled());
    win.pick("Tools : Shop");
    QVERIFY(compare->isEnabled());
    win.tabs->setCurrentIndex(2);
    win.w.VolTabsDragDrop(win.tabs, win.over(0));
    compare->click();
    QCOMPARE(calls, QStringList{"Tools : Shop = 3:High,1:Low,2:Mid"});

    win.pick("Empty : None");
    win.add->click();  // a stored scenario
    QVERIFY(compare->isEnabled());
  }

  void closingStoresANameStillInEdit() {
    seed();
    Window win;
    win.show();
    win.pick("Tools : Shop");
    QLineEdit* name = win.w.GetTabFrame(0)->findChild<QLineEdit*>("ed_VolumeName");
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, " Season");
    win.w.reject();
    QCOMPARE(storedOrders().front(), QString("Low Season:0"));
    QCOMPARE(win.w.result(), int(mrCancel));
  }

  // Esc and Enter leave the window open; "Close" closes it.
  void onlyCloseClosesTheWindow() {
    seed();
    Window win;
    win.show();
    QTest::keyClick(&win.w, Qt::Key_Escape);
    QTest::keyClick(&win.w, Qt::Key_Return);
    QVERIFY(win.w.isVisible());
    win.w.findChild<QPushButton*>("btn_Close")->click();
    QVERIFY(!win.w.isVisible());
  }
};

QTEST_MAIN(TestSetupVolumes)
#include "tst_setupvolumes.moc"
