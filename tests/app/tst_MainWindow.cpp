// The main window: its menu, the start-up database check and "Create Database", F1.

#include <QtTest>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/MainWindow.h"
#include "app/WindowOpeners.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/QuotingOpeners.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::FakeDialogs;

namespace {

// Must match the start-up question's text word for word; questionHasItsButtonsInOrder compares it
// whole.
const QString kQuestion = "Database file is not set yet. Do you want to create or set the database file?";

// Sets the path in memory and also writes it to the ini file, so a test that later calls ReadIni
// gets the same path back.
void storeDatabase(const std::string& path) {
  GlobalSettings.DataBaseDir = path;
  GlobalSettings.WriteIni();
}

// Counts only the schema's own tables: sqlite_sequence is left out because SQLite creates it by
// itself for AUTOINCREMENT tables, so the expected 14 does not depend on it.
int tableCount(const std::string& file) {
  Database db(file);
  return int(db.queryOne("SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'")
                 ->at(0)
                 .toInt());
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:

  // Flattens every top-level menu and its items into one list, with separators as "-", so a single
  // comparison checks captions and order together. "&&" in an action text shows a literal
  // ampersand.
  void menuCaptionsAndOrder() {
    test::WindowEnvironment env;
    TWMain w;
    QStringList seen;
    for (QAction* menu : w.menuBar()->actions()) {
      seen << menu->text();
      for (QAction* item : menu->menu()->actions()) seen << (item->isSeparator() ? "-" : item->text());
    }
    const QStringList expected = {
        "&Quote",      "Create Quote",       "Edit Quote or Header", "Edit Quote Package",  "Copy Quote",
        "-",           "Manage Packages",    "-",                    "Volumes && P&&L Simulation",
        "&Base data",  "Calculation Centers", "Cost Elements",        "Variables",           "Rate Table Data",
        "-",           "Quote Models",       "Quote Model Structure", "Quote Calculation",
        "&Settings",   "Create Database",    "Open Database",
        "&Help",       "Open Help",          "Open Settings Help",   "Open Quotes Help",    "-",
        "About"};
    QCOMPARE(seen, expected);
    QCOMPARE(w.windowTitle(), QString("Orvalstrand"));
  }

  void validDatabaseNeedsNoQuestion() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    TWMain w;
    w.load();
    QVERIFY(env.dialogs().calls.empty());
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - test.db"));
    // Later activations do not check again.
    std::filesystem::remove(env.database());
    // If the check ran again, the file removed above would lead to the question and leave a
    // recorded dialog.
    w.load();
    QVERIFY(env.dialogs().calls.empty());
  }

  // The check gives a file from before the indexes its indexes; a file it may not write
  // is used without them, asking nothing.
  void checkAddsMissingIndexes_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("indexes");
    // A writable file gets all 7 indexes back. A read-only one keeps none, and the window still
    // opens it without asking.
    QTest::newRow("writable") << false << 7;
    QTest::newRow("read-only") << true << 0;
  }
  void checkAddsMissingIndexes() {
    QFETCH(bool, readOnly);
    QFETCH(int, indexes);
    test::WindowEnvironment env;
    storeDatabase(env.database());
    {
      // Drops every explicit index. Automatic indexes for UNIQUE and PRIMARY KEY have a NULL sql
      // and cannot be dropped, so the filter skips them. The inner block closes this connection
      // before the window opens the file.
      Database db(env.database());
      for (const Row& r : db.query("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"))
        db.exec("DROP INDEX " + r.text("name"));
    }
    {
      // Scoped with the window to this block, so both end before the file is opened again below to
      // count the indexes.
      std::optional<test::ReadOnlyFile> unwritable;
      if (readOnly) unwritable.emplace(env.database());
      TWMain w;
      w.load();
      QVERIFY(env.dialogs().calls.empty());
      QCOMPARE(w.windowTitle(), QString("Orvalstrand - test.db"));
    }
    Database db(env.database());
    // Counts with the same sql IS NOT NULL filter as the drop above, so the automatic indexes are
    // left out of the expected number.
    QCOMPARE(int(db.queryOne("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL")->at(0).toInt()),
             indexes);
  }

  // The check starts on the first show rather than in the constructor. QTRY_COMPARE polls because
  // the question appears only after the window is exposed.
  void firstShowRunsTheCheckOnce() {
    test::WindowEnvironment env(false);
    TWMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(env.dialogs().of("question").size(), size_t(1));
    w.hide();
    w.show();
    // Flushes anything the second show queued, so a second check would already be recorded here.
    test::processPostedEvents();
    QCOMPARE(env.dialogs().of("question").size(), size_t(1));
  }

  // With no answers queued, the fake dismisses the question. This test reads only what was asked:
  // the caption, the text, no icon, and No, Select, Create New in that order, with the last one as
  // default.
  void questionHasItsButtonsInOrder() {
    test::WindowEnvironment env(false);
    TWMain w;
    w.load();
    const auto questions = env.dialogs().of("question");
    QCOMPARE(questions.size(), size_t(1));
    QCOMPARE(questions[0].caption, QString("File not selected!"));
    QCOMPARE(questions[0].text, kQuestion);
    QCOMPARE(questions[0].icon, DialogIcon::None);
    QCOMPARE(questions[0].buttons.size(), size_t(3));
    QCOMPARE(questions[0].buttons[0].caption, QString("No"));
    QCOMPARE(questions[0].buttons[1].caption, QString("Select"));
    QCOMPARE(questions[0].buttons[2].caption, QString("Create New"));
    QVERIFY(!questions[0].buttons[0].isDefault && !questions[0].buttons[1].isDefault);
    QVERIFY(questions[0].buttons[2].isDefault);
    // Dismissed: the program goes on without a database.
    QVERIFY(!w.Terminated());
    QCOMPARE(w.windowTitle(), QString("Orvalstrand"));
  }

  void checkNeverRunsTwiceAtOnce() {
    test::WindowEnvironment env(false);
    TWMain w;
    // Runs the check again from inside the open question. Exactly one recorded question proves
    // that a check already in progress keeps a nested call from asking a second time.
    env.dialogs().onShow = [&](const test::DialogCall&) { w.CheckBaseDirs(); };
    w.load();
    QCOMPARE(env.dialogs().of("question").size(), size_t(1));
  }

  void createNewAtStartUp() {
    test::WindowEnvironment env(false);
    const std::string file = env.path("fresh.db");
    // mrOK takes the "Create New" path: the save dialog follows and returns the queued file.
    env.dialogs().answers = {mrOK};
    env.dialogs().files = {QString::fromStdString(file)};
    TWMain w;
    w.load();
    QCOMPARE(env.dialogs().of("question").size(), size_t(1));
    QCOMPARE(env.dialogs().of("save").at(0).caption, QString("Create New Database"));
    // The chosen file is not confirmed for overwriting in the save dialog.
    QVERIFY(!env.dialogs().of("save").at(0).confirmOverwrite);
    // The new file gets the full schema of 14 tables, counted the same way as in tableCount.
    QCOMPARE(tableCount(file), 14);
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - fresh.db"));
    // Clears the value in memory and reads the ini again, which proves that the new path was
    // written to disk and not only set in memory.
    GlobalSettings.DataBaseDir.clear();
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, file);
  }

  void createNewCancelledAsksAgain() {
    test::WindowEnvironment env(false);
    // One answer only: no file is queued for the save dialog, and the second question finds no
    // answer left.
    env.dialogs().answers = {mrOK};  // then the save dialog is cancelled, then dismissed
    TWMain w;
    w.load();
    // A cancelled save returns to the question instead of ending the check, so it is asked twice.
    QCOMPARE(env.dialogs().of("question").size(), size_t(2));
    // Nothing was chosen, so no ini file was written.
    QVERIFY(!std::filesystem::exists(GlobalSettings.iniPath()));
  }

  void createNewOnTextFileReportsAndKeepsSettings() {
    test::WindowEnvironment env(false);
    const std::string old = env.path("moved-away.db");
    storeDatabase(old);
    const std::string text = env.path("letter.txt");
    // Any file that is not SQLite will do. What matters is that the create step fails on it.
    std::ofstream(text) << "Dear customer, this is not a database at all.\n";
    env.dialogs().answers = {mrOK};
    env.dialogs().files = {QString::fromStdString(text)};
    TWMain w;
    w.load();
    const auto messages = env.dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    // The error message names the chosen file. QVERIFY2 prints the text when this fails.
    QVERIFY2(messages[0].text.contains("letter.txt"), qPrintable(messages[0].text));
    QCOMPARE(env.dialogs().of("question").size(), size_t(2));  // asked again after the error
    // The old path stays both in memory and in the ini. The file behind it was never created by
    // the failed attempt.
    QCOMPARE(GlobalSettings.DataBaseDir, old);
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, old);
    QVERIFY(!std::filesystem::exists(old));
  }

  // The options window returns mrCancel here, yet the title shows the database. So after Select,
  // the main window goes by the stored path and not by the window's result.
  void selectStoresTheChosenFile() {
    test::WindowEnvironment env;
    const std::string db = env.database();
    GlobalSettings.DataBaseDir.clear();
    int shown = 0;
    windowOpeners().options = [&](QWidget*) {
      ++shown;
      storeDatabase(db);
      return int(mrCancel);
    };
    // mrYes is the "Select" answer, which opens the options window instead of the save dialog.
    env.dialogs().answers = {mrYes};
    TWMain w;
    w.load();
    QCOMPARE(shown, 1);
    QCOMPARE(env.dialogs().of("question").size(), size_t(1));
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - test.db"));
  }

  // An OK from the options window with an empty stored path still counts as no database, so the
  // question comes again.
  void selectWithEmptyPathAsksAgain() {
    test::WindowEnvironment env(false);
    windowOpeners().options = [&](QWidget*) {
      storeDatabase("");
      return int(mrOK);
    };
    env.dialogs().answers = {mrYes};
    TWMain w;
    w.load();
    QCOMPARE(env.dialogs().of("question").size(), size_t(2));
    QCOMPARE(w.windowTitle(), QString("Orvalstrand"));
  }

  void noEndsTheProgram() {
    test::WindowEnvironment env(false);
    // mrNo ends the program after one information message instead of running on without a
    // database.
    env.dialogs().answers = {mrNo};
    TWMain w;
    w.load();
    const auto messages = env.dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("No file set"));
    QCOMPARE(messages[0].text, QString("No file set, so must quit!"));
    QCOMPARE(messages[0].icon, DialogIcon::Information);
    QVERIFY(w.Terminated());
  }

  // A stored path whose file is gone is treated like no database. The question is asked and the
  // file is not created again.
  void storedFileDeletedIsNotRecreated() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    std::filesystem::remove(env.database());
    TWMain w;
    w.load();
    QCOMPARE(w.windowTitle(), QString("Orvalstrand"));
    QCOMPARE(env.dialogs().of("question").size(), size_t(1));
    QVERIFY(!std::filesystem::exists(env.database()));
  }

  // Creating from the menu on an already loaded window switches the title and gives the new file
  // the full schema.
  void createDatabaseMenuUpdatesCaption() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    TWMain w;
    w.load();
    env.dialogs().files = {env.qpath("second.db")};
    w.CreateBaseTables();
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - second.db"));
    QCOMPARE(tableCount(env.path("second.db")), 14);
  }

  // "Create New Database" starts in the folder of the current database, else in the
  // home folder; never in the folder the program was started from.
  void createDatabaseStartFolder_data() {
    QTest::addColumn<QString>("stored");    // the database path in the settings
    QTest::addColumn<QString>("expected");  // {dir}: the test folder, {home}: the home folder
    // test.db is the environment's database, so its folder exists. "gone.db" names a file that is
    // not there, which falls back to the home folder just like an empty path.
    QTest::newRow("current database") << "test.db" << "{dir}";
    QTest::newRow("no database") << "" << "{home}";
    QTest::newRow("stored file gone") << "gone.db" << "{home}";
  }
  void createDatabaseStartFolder() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    test::WindowEnvironment env;
    // An empty stored value becomes an empty path instead of a path that names the test folder
    // itself.
    GlobalSettings.DataBaseDir = stored.isEmpty() ? std::string() : env.path(stored.toStdString());
    TWMain w;
    w.CreateBaseTables();  // the dialog is cancelled
    // Fills the {dir} and {home} placeholders of the expected value with real paths before
    // comparing.
    QCOMPARE(env.dialogs().of("save").at(0).folder,
             QString(expected).replace("{dir}", env.qpath("")).replace("{home}", QDir::homePath()));
  }

  void createDatabaseWithUnwritableSettingsKeepsOldPath() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    TWMain w;
    w.load();
    // A plain file named "blocker" means no config folder can be made under it, so saving the
    // settings cannot succeed and CreateBaseTables throws.
    std::ofstream(env.path("blocker")) << "x";
    GlobalSettings.ConfigDir = env.path("blocker/Orvalstrand") + "/";
    env.dialogs().files = {env.qpath("third.db")};
    QVERIFY_THROWS_EXCEPTION(std::exception, w.CreateBaseTables());
    // The path in memory and the title both still name the old database after the throw.
    QCOMPARE(GlobalSettings.DataBaseDir, env.database());
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - test.db"));
  }

  void openDatabaseCancelKeepsEverything() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    TWMain w;
    w.load();
    // A cancelled "Open Database" shows no dialog of its own and leaves the loaded database in
    // place.
    windowOpeners().options = [](QWidget*) { return int(mrCancel); };
    w.findChild<QAction*>("M_OpenDatabase")->trigger();
    QVERIFY(env.dialogs().calls.empty());
    QCOMPARE(w.windowTitle(), QString("Orvalstrand - test.db"));
  }

  void quoteEntriesAreEnabled() {
    test::WindowEnvironment env;
    TWMain w;
    QVERIFY(w.findChild<QAction*>("M_EditQuote")->isEnabled());
    QVERIFY(w.findChild<QAction*>("M_CopyQuote")->isEnabled());
  }

  // "Edit Quote or Header" runs the real "Select Quote"; the user's step in it is scripted
  // here, and the worksheet and the header editor are faked.
  void editQuoteOrHeader_data() {
    QTest::addColumn<QString>("quote");  // the row made current in the list
    QTest::addColumn<QStringList>("buttons");  // pressed in order; "close" is the title-bar close
    QTest::addColumn<QString>("worksheet");  // the quote whose worksheet opens; empty for none
    QTest::addColumn<QString>("headerEditor");
    // "No lines" has no quote line, so Edit opens the header editor instead of the worksheet.
    QTest::newRow("Edit Quote") << "With lines" << QStringList{"btn_open"} << "With lines" << "";
    QTest::newRow("Cancel") << "With lines" << QStringList{"btn_Cancel"} << "" << "";
    QTest::newRow("title-bar close") << "With lines" << QStringList{"close"} << "" << "";
    QTest::newRow("quote without lines") << "No lines" << QStringList{"btn_open"} << "" << "No lines";
    QTest::newRow("header, then close") << "With lines" << QStringList{"lb_editquoteheader", "close"} << ""
                                        << "With lines";
  }
  void editQuoteOrHeader() {
    QFETCH(QString, quote);
    QFETCH(QStringList, buttons);
    QFETCH(QString, worksheet);
    QFETCH(QString, headerEditor);
    test::WindowEnvironment env;
    storeDatabase(env.database());
    test::ModelBuilder b;
    const std::int64_t model = b.model("Pump");
    const std::int64_t noLines = b.quote(model, "No lines");
    const std::int64_t withLines = b.quote(model, "With lines");
    // Gives only "With lines" a quote line. That difference decides between the worksheet and the
    // header editor.
    b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (:Q, 'Price')", {{":Q", withLines}});
    const QMap<QString, qint64> ids{{"No lines", noLines}, {"With lines", withLines}};

    QList<qint64> worksheets, headers;
    // Both openers only record the quote id, so no real worksheet or editor opens.
    quotingOpeners().editQuote = [&](QWidget*, qint64 id) { worksheets << id; };
    quotingOpeners().editHeader = [&](QWidget*, qint64 id) {
      headers << id;
      return int(mrOK);
    };
    TWMain w;
    // A zero timer fires inside the modal loop of "Select Quote", because the trigger below blocks
    // until that dialog closes. The row index assumes "No lines" is listed first.
    QTimer::singleShot(0, [&] {
      QWidget* select = QApplication::activeModalWidget();
      if (!select) return;
      auto* grid = select->findChild<QTableView*>("QuoteGrid");
      grid->setCurrentIndex(grid->model()->index(quote == "No lines" ? 0 : 1, 0));
      for (const QString& name : buttons) {
        // "close" closes the dialog the way the title bar does. Every other name is a button's
        // object name.
        if (name == "close") select->close();
        else select->findChild<QPushButton*>(name)->click();
      }
    });
    // Never hang on a dialog the script left open.
    QTimer rescue;
    rescue.setSingleShot(true);
    // Five seconds later the rescue timer closes whatever modal dialog is still open, so a script
    // that leaves "Select Quote" open fails instead of hanging.
    connect(&rescue, &QTimer::timeout, [] {
      if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    rescue.start(5000);
    w.findChild<QAction*>("M_EditQuote")->trigger();
    // An empty column means no call at all, so the list must be empty and not just different.
    QCOMPARE(worksheets, worksheet.isEmpty() ? QList<qint64>() : QList<qint64>{ids[worksheet]});
    QCOMPARE(headers, headerEditor.isEmpty() ? QList<qint64>() : QList<qint64>{ids[headerEditor]});
  }

  // A letter without Alt opens a menu only while the menu bar is being worked with the
  // keys (after Alt was pressed and let go): not once a window opened from the menu has
  // closed, nor after the menus were left with Esc.
  void lettersOpenMenusOnlyAfterAlt_data() {
    QTest::addColumn<QString>("keys");  // "Alt" alone is pressed and let go; "Alt+x" a chord
    QTest::addColumn<QString>("menu");  // the menu open afterwards; empty for none
    QTest::addColumn<int>("opened");    // how often "Cost Elements" was opened
    QTest::newRow("a fresh start") << "s" << "" << 0;
    // "Alt+B Down Return" opens "Cost Elements" from the Base data menu. The plain "s" that
    // follows, once that window has closed, must not open Settings.
    QTest::newRow("after a window from the menu closed") << "Alt+B Down Return s" << "" << 1;
    QTest::newRow("after the menus were left with Esc") << "Alt+B Esc Esc s" << "" << 0;
    // An Alt chord always opens its menu, even after a window from the menu has closed.
    QTest::newRow("a chord opens its menu") << "Alt+B Down Return Alt+S" << "&Settings" << 1;
    QTest::newRow("Alt, then a letter, opens its menu") << "Alt+B Down Return Alt s" << "&Settings" << 1;
  }
  void lettersOpenMenusOnlyAfterAlt() {
    QFETCH(QString, keys);
    QFETCH(QString, menu);
    QFETCH(int, opened);
    test::WindowEnvironment env;
    storeDatabase(env.database());
    int costElements = 0;
    // A real modal dialog that rejects itself as soon as exec runs, so the focus leaves the main
    // window and comes back as it would for a user.
    windowOpeners().costElements = [&](QWidget* owner) {
      ++costElements;
      QDialog window(owner);  // opened and closed, as a user does
      QTimer::singleShot(0, &window, &QDialog::reject);
      window.exec();
      return int(mrCancel);
    };
    TWMain w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keys go where a keyboard sends them: to an open menu, else to the focus.
    auto target = [&]() -> QWidget* {
      if (QWidget* popup = QApplication::activePopupWidget()) return popup;
      return QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    };
    for (const QString& key : keys.split(' ')) {
      if (key == "Alt") {
        // A lone Alt tap: pressed with its modifier and let go without it, which sets the menu bar
        // into keyboard mode.
        QTest::keyPress(target(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target(), Qt::Key_Alt);
      } else if (key.startsWith("Alt+")) {
        // The last character, lower-cased, is the chord's letter; "Alt+B" sends 'b' with Alt held.
        QTest::keyClick(target(), key.back().toLower().toLatin1(), Qt::AltModifier);
      } else if (key.size() == 1) {
        QTest::keyClick(target(), key[0].toLatin1());
      } else {
        QTest::keyClick(target(), key == "Down" ? Qt::Key_Down : key == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
      }
      // Lets each key's effects, such as a menu opening, take place before the next key picks its
      // target.
      QCoreApplication::processEvents();
    }
    // Reads the open menu's title, then closes every popup before comparing, so a failing row
    // leaves no menu open for the next one.
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const QString shown = open ? open->title() : QString();
    while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    QCOMPARE(shown, menu);
    QCOMPARE(costElements, opened);
  }

  void f1OpensMainPageOnce() {
    test::WindowEnvironment env;
    storeDatabase(env.database());
    // An empty MainPage.html is enough, since only the opened URL is checked. Options.html is left
    // out on purpose.
    QDir(env.qpath("")).mkpath("Help");
    QFile page(env.qpath("Help/MainPage.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    setHelpFolder(env.qpath("Help"));
    TWMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(env.dialogs().openedUrls.size(), qsizetype(1));
    QCOMPARE(env.dialogs().openedUrls[0], QUrl::fromLocalFile(env.qpath("Help/MainPage.html")));
    // The settings help is a different page, and a missing page is reported.
    w.findChild<QAction*>("A_OpenSettingsHelp")->trigger();
    // The settings page does not exist, so no URL is added and a message naming it is shown
    // instead.
    QCOMPARE(env.dialogs().openedUrls.size(), qsizetype(1));
    QCOMPARE(env.dialogs().of("message").size(), size_t(1));
    QVERIFY(env.dialogs().of("message")[0].text.contains("Options.html"));
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
