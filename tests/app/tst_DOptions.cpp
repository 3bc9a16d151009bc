// "Open database": the settings dialog.

#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "app/DOptions.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::FakeDialogs;

class TestDOptions : public QObject {
  Q_OBJECT

 private slots:

  // One row keeps the stored database present; the other stores a path to a file that is never
  // created.
  void layoutAndStart_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("stored file exists") << true;
    QTest::newRow("stored file missing") << false;
  }
  void layoutAndStart() {
    QFETCH(bool, exists);
    test::WindowEnvironment env;
    // By default the stored database is the environment's own file, as the comparison below shows,
    // so pointing the setting at an uncreated file makes the missing case.
    if (!exists) GlobalSettings.DataBaseDir = env.path("gone.db");
    TOptions d;
    QCOMPARE(d.windowTitle(), QString("Open database"));
    // An existing stored file is shown as it is. A missing one falls back to the home folder with
    // a trailing slash.
    QCOMPARE(d.fileName(), exists ? QString::fromStdString(env.database()) : QDir::homePath() + "/");
    // No push button is default or auto-default, so the dialog's default-button handling never
    // turns Return into a button press.
    for (auto* b : d.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
  }

  void keepsItsFixedWidth() {
    test::WindowEnvironment env;
    TOptions d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QSize size = d.size();
    // Growing by 300 by 100 must leave both width and height unchanged, so the size is fixed in
    // both directions.
    d.resize(size + QSize(300, 100));
    QCOMPARE(d.size(), size);
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  }

  void selectStoresAtOnceEvenWhenCancelled() {
    test::WindowEnvironment env;
    GlobalSettings.DataBaseDir.clear();
    TOptions d;
    // The fake file dialog answers with the environment's database. The setting was cleared first,
    // so reading it back later shows that it was written.
    env.dialogs().files = {QString::fromStdString(env.database())};
    d.btn_fileClick();
    QCOMPARE(d.fileName(), QString::fromStdString(env.database()));
    d.CancelChangesClick();
    QCOMPARE(d.result(), int(mrCancel));
    GlobalSettings.DataBaseDir.clear();
    // Clearing before ReadIni means the value can only come back from the settings file, which the
    // selection wrote even though the dialog was then cancelled.
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, env.database());
  }

  void selectCancelledChangesNothing() {
    test::WindowEnvironment env;
    TOptions d;
    // No file is queued in the fake dialogs, so the open dialog comes back cancelled.
    d.btn_fileClick();
    QCOMPARE(d.fileName(), QString::fromStdString(env.database()));
    QVERIFY(!QFile::exists(QString::fromStdString(GlobalSettings.iniPath())));
  }

  // "Select" starts in the folder of the current database, else in the home folder;
  // never in the folder the program was started from.
  void selectStartFolder_data() {
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("expected");  // {dir}: the test folder, {home}: the home folder
    QTest::newRow("current database") << true << "{dir}";
    QTest::newRow("no database") << false << "{home}";
  }
  void selectStartFolder() {
    QFETCH(bool, database);
    QFETCH(QString, expected);
    test::WindowEnvironment env(database);
    TOptions d;
    d.btn_fileClick();  // the dialog is cancelled
    // The start folder of the first recorded "open" dialog, compared with the expected text after
    // its placeholders are replaced by the real paths.
    QCOMPARE(env.dialogs().of("open").at(0).folder,
             QString(expected).replace("{dir}", env.qpath("")).replace("{home}", QDir::homePath()));
  }

  void saveChangesStoresTheEditUnchecked() {
    test::WindowEnvironment env;
    TOptions d;
    d.findChild<QLineEdit*>("ed_FileName")->setText("");
    d.SaveChangesClick();
    QVERIFY(GlobalSettings.DataBaseDir.empty());
    // Filling the setting first means ReadIni must overwrite it, so an empty result shows that the
    // empty text really was stored.
    GlobalSettings.DataBaseDir = std::string(8, 'x');  // anything but empty
    GlobalSettings.ReadIni();
    QVERIFY(GlobalSettings.DataBaseDir.empty());
  }

  void failingWriteShowsOpendialogFailed() {
    test::WindowEnvironment env;
    // A plain file named blocker makes the config folder below it impossible to create, so writing
    // the settings fails.
    std::ofstream(env.path("blocker")) << "x";
    GlobalSettings.ConfigDir = env.path("blocker/Orvalstrand") + "/";
    TOptions d;
    env.dialogs().files = {"/picked.db"};
    d.btn_fileClick();
    const auto messages = env.dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].text, QString("Opendialog failed"));
    QCOMPARE(d.fileName(), QString("/picked.db"));  // what was assigned before the failure stays
  }

  void escapeIsCancel() {
    test::WindowEnvironment env;
    TOptions d;
    d.show();
    // Esc alone must close the dialog with Cancel and leave no settings file behind.
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(d.result(), int(mrCancel));
    QVERIFY(!QFile::exists(QString::fromStdString(GlobalSettings.iniPath())));
  }
};

QTEST_MAIN(TestDOptions)
#include "tst_DOptions.moc"
