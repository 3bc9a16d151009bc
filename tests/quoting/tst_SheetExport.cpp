// "Export to Excel", shared by the quote, package and scenario windows: where its dialog
// starts.

#include <QDir>
#include <QtTest>

#include "core/Errors.h"
#include "quoting/SheetExport.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"

using namespace orv;

class TestSheetExport : public QObject {
  Q_OBJECT

 private slots:
  // The folder of the last export of the session, else the database's, else the home
  // folder; never the folder the program was started from.
  void dialogStartFolder_data() {
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("earlier");   // the file of an earlier export; empty: none
    QTest::addColumn<QString>("expected");  // {dir}: the test folder, {home}: the home folder
    QTest::newRow("no database") << false << "" << "{home}";
    QTest::newRow("database") << true << "" << "{dir}";
    QTest::newRow("after an export") << true << "exports/first.xlsx" << "{dir}/exports";
    QTest::newRow("after an export, no database") << false << "exports/first.xlsx" << "{dir}/exports";
    QTest::newRow("after a failed export") << true << "missing/first.xlsx" << "{dir}";
  }
  void dialogStartFolder() {
    QFETCH(bool, database);
    QFETCH(QString, earlier);
    QFETCH(QString, expected);
    test::WindowEnvironment env(database);
    QDir(env.qpath("")).mkdir("exports");
    Worksheet sheet;
    sheet.setText(0, 0, "x");
    if (!earlier.isEmpty()) {
      env.dialogs().files = {env.qpath(earlier)};
      try {
        exportSheet(nullptr, sheet, false);
      } catch (const IoError&) {
      }
    }
    env.dialogs().clear();
    QVERIFY(!exportSheet(nullptr, sheet, false));  // cancelled
    QCOMPARE(env.dialogs().of("save").at(0).folder,
             QString(expected).replace("{dir}", env.qpath("")).replace("{home}", QDir::homePath()));
  }
};

QTEST_MAIN(TestSheetExport)
#include "tst_SheetExport.moc"
