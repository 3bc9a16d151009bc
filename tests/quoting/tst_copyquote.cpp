// The quote copy dialog: choosing the source by a click, the model prefix, and what a
// copy reports. The copy itself is tested in tst_QuoteCopy.

#include <QtTest>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <optional>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/copyquote.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/ModalResult.h"

using namespace orv;

namespace {

// Two quotes on model "Pump": "Alpha" with two lines, "Beta" without.
struct Quotes {
  // The ids stay 0 until the constructor fills them.
  std::int64_t model = 0, alpha = 0, beta = 0;
  Quotes() {
    test::ModelBuilder b;
    model = b.model("Pump");
    b.modelCenter(model, b.center("Machining"));
    alpha = b.quote(model, "Alpha", "2024-02-01", -1, "First quote");
    beta = b.quote(model, "Beta", "2024-02-01", -1, "Second quote");
    // Alpha gets two lines, and Price has a NULL value. A full copy therefore adds two more lines,
    // which is why four are expected after a copy.
    b.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName, QuoteVariableValue) VALUES "
                "(:Q, 'Weight', 2.75), (:Q, 'Price', NULL)",
                {{":Q", alpha}});
  }
};

// The database is opened again on each call, so the count sees what the dialog has written. The
// result is the first column of the single row.
std::int64_t count(const std::string& table) {
  return GlobalSettings.openDatabase().queryOne("SELECT count(*) FROM " + table)->at(0).toInt();
}

// Members are set up in declaration order. The dialog comes first so the widgets below can be
// found in it by object name.
struct Window {
  TQuoteCopy dialog;
  QTableView* grid = dialog.findChild<QTableView*>("QuoteGrid");
  QLineEdit* copyAs = test::edit(dialog, "ed_copyas");
  QLineEdit* description = test::edit(dialog, "ed_description");
  QLineEdit* prefix = test::edit(dialog, "ed_prefix");
  QCheckBox* sameModel = dialog.findChild<QCheckBox*>("chk_keepmodel");

  Window() {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  }
  // The result is -1 when the name is not in the grid's texts; the cast narrows QList's size type
  // to int.
  int rowOf(const QString& name) const { return int(test::columnTexts(grid).indexOf(name)); }
  void click(const QString& name) { test::clickRow(grid, rowOf(name)); }
  void copy() { test::button(dialog, "btn_copy")->click(); }
  // The rows marked in the grid.
  QList<int> marked() const {
    QList<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows << i.row();
    return rows;
  }
};

}  // namespace

class TestCopyQuote : public test::WindowTest {
  Q_OBJECT
 private slots:
  void opensReadyToType() {
    Quotes q;
    Window w;
    QCOMPARE(w.dialog.windowTitle(), QString("Select Quote"));
    QCOMPARE(test::columnTexts(w.grid, 0), (QStringList{"Alpha", "Beta"}));
    QVERIFY(w.sameModel->isChecked());
    QVERIFY(!w.prefix->isEnabled());
    QVERIFY(w.marked().isEmpty());  // no source until one is clicked
    QCOMPARE(w.dialog.SelectedQuoteID, qint64(0));
    // Focus arrives through the event loop after the window is shown, so the check retries until
    // it does.
    QTRY_COMPARE(QApplication::focusWidget(), w.copyAs);
  }

  void onlyAClickChoosesTheSource() {
    Quotes q;
    Window w;
    w.copyAs->setText("typed");
    w.click("Beta");
    QCOMPARE(w.copyAs->text(), QString("Beta"));  // what was typed is replaced
    QCOMPARE(w.description->text(), QString("Second quote"));
    QCOMPARE(w.dialog.SelectedQuoteID, q.beta);
    QCOMPARE(w.marked(), QList<int>{1});

    // Moving through the list moves neither the source nor its mark.
    w.grid->setFocus();
    // Key_Up moves the current index to row 0, but the selection and the chosen id stay on Beta.
    QTest::keyClick(w.grid, Qt::Key_Up);
    QCOMPARE(w.grid->currentIndex().row(), 0);
    QCOMPARE(w.dialog.SelectedQuoteID, q.beta);
    QCOMPARE(w.copyAs->text(), QString("Beta"));
    QCOMPARE(w.marked(), QList<int>{1});

    // Enter on the current row chooses it, as a click does.
    QTest::keyClick(w.grid, Qt::Key_Return);
    QCOMPARE(w.dialog.SelectedQuoteID, q.alpha);
    QCOMPARE(w.description->text(), QString("First quote"));
    QCOMPARE(w.marked(), QList<int>{0});
    // Key_Enter here is the keypad key, and it chooses the row as Return does.
    QTest::keyClick(w.grid, Qt::Key_Down);
    QTest::keyClick(w.grid, Qt::Key_Enter);
    QCOMPARE(w.dialog.SelectedQuoteID, q.beta);
  }

  // No quotes are needed here. Starting checked, each click flips the box: unchecked enables an
  // empty prefix, and checked disables the field and empties it. Checking again does not bring
  // back "V2-".
  void sameModelEmptiesThePrefix() {
    Window w;
    w.sameModel->click();
    QVERIFY(w.prefix->isEnabled());
    QCOMPARE(w.prefix->text(), QString());
    w.prefix->setText("V2-");
    w.sameModel->click();
    QVERIFY(!w.prefix->isEnabled());
    QCOMPARE(w.prefix->text(), QString());
    w.sameModel->click();
    QCOMPARE(w.prefix->text(), QString());
  }

  // With a new model, its name is the prefix followed by the source's model name, for example
  // "V2-" + "Pump" = "V2-Pump".
  void copyReportsAndCloses_data() {
    QTest::addColumn<bool>("sameModel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("modelName");
    QTest::newRow("same model") << true << "Alpha 2" << "Pump";
    QTest::newRow("new model") << false << "Alpha 2" << "V2-Pump";
    // An empty name is still copied and reported as copied.
    QTest::newRow("empty name") << true << "" << "Pump";
  }
  void copyReportsAndCloses() {
    QFETCH(bool, sameModel);
    QFETCH(QString, name);
    QFETCH(QString, modelName);
    Quotes q;
    Window w;
    w.click("Alpha");
    w.copyAs->setText(name);
    w.description->setText("copied");
    if (!sameModel) {
      w.sameModel->click();
      w.prefix->setText("V2-");
    }
    w.copy();
    // The fake dialogs record messages instead of showing them; exactly one is expected per copy.
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Quote Copied"));
    QCOMPARE(messages[0].text, QString("The quote is copied successfully."));
    QCOMPARE(messages[0].icon, DialogIcon::Information);
    QVERIFY(!w.dialog.isVisible());
    // The source id is excluded so only the new header can match the name.
    const auto copy = GlobalSettings.openDatabase().queryOne(
        "SELECT QS_ID, QS_Description, ModelName FROM QuoteSetup JOIN QuoteModel ON QS_Model=ModelID "
        "WHERE QS_Name=:Name AND QS_ID<>:Source",
        {{":Name", name.toStdString()}, {":Source", q.alpha}});
    QVERIFY(copy);
    QCOMPARE(copy->text("QS_Description"), std::string("copied"));
    QCOMPARE(QString::fromStdString(copy->text("ModelName")), modelName);
    // The count is Alpha's two lines plus their two copies, the NULL Price line included.
    QCOMPARE(count("Quote"), 4);
  }

  void refusedOrFailedCopyKeepsTheDialog_data() {
    QTest::addColumn<bool>("sameModel");
    // An empty setup means no row is clicked. "remove the file" and "hold the file" act on the
    // database file, and any other text is run as SQL.
    QTest::addColumn<QString>("setup");  // "click", or a statement run after clicking "Alpha"
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");  // the database's reason after the text; empty: none
    const QString notCopied = "The quote could not be copied.";
    QTest::newRow("same model, nothing clicked") << true << "" << "Quote Not Copied" << notCopied << "";
    QTest::newRow("new model, nothing clicked") << false << "" << "Quote Not Copied" << "Model could not be copied."
                                                << "";
    // Deleted in another window after it was clicked here: the message says so.
    const QString gone = "\nThe quote no longer exists: it has been deleted, perhaps in another window.";
    QTest::newRow("header gone") << true << "DELETE FROM QuoteSetup WHERE QS_Name='Alpha'" << "Quote Not Copied"
                                 << notCopied + gone << "";
    QTest::newRow("new model, header gone") << false << "DELETE FROM QuoteSetup WHERE QS_Name='Alpha'"
                                            << "Quote Not Copied" << "Model could not be copied." + gone << "";
    QTest::newRow("model gone") << false << "DELETE FROM QuoteModel" << "Quote Not Copied"
                                << notCopied + "\nThe quote's model no longer exists: it has been deleted, perhaps in "
                                               "another window."
                                << "";
    // The trigger aborts on the Price line, which is inserted last. The header and model counts
    // checked below must still be unchanged.
    QTest::newRow("write fails on the last line")
        << false
        << "CREATE TRIGGER refuse BEFORE INSERT ON Quote WHEN NEW.QuoteVariableName='Price' "
           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"
        << "Quote Not Copied" << notCopied << "disk I/O error";
    // Another program is writing the file: the copy waits its while, then gives up.
    QTest::newRow("file held by another writer") << true << "hold the file" << "Quote Not Copied" << notCopied
                                                 << "database is locked";
    // The connection itself cannot be opened: the error report, not the dialog's message.
    QTest::newRow("database file gone") << true << "remove the file" << "Error" << "" << "";
  }
  void refusedOrFailedCopyKeepsTheDialog() {
    QFETCH(bool, sameModel);
    QFETCH(QString, setup);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    Quotes q;
    Window w;
    // Rows with an empty setup leave the grid unclicked, so no source is chosen.
    if (!setup.isEmpty()) w.click("Alpha");
    std::optional<Database> writer;
    if (setup == "remove the file") {
      std::filesystem::remove(GlobalSettings.DataBaseDir);
    } else if (setup == "hold the file") {
      writer.emplace(GlobalSettings.DataBaseDir);
      writer->exec("BEGIN IMMEDIATE");
    } else if (!setup.isEmpty()) {
      test::sql(setup.toStdString());
    }
    if (!sameModel) w.sameModel->click();
    w.copyAs->setText("Kept");
    // Counts are taken after the setup and before the copy. They are not taken when the file has
    // been removed.
    const std::int64_t quotes = setup == "remove the file" ? 0 : count("QuoteSetup");
    const std::int64_t models = setup == "remove the file" ? 0 : count("QuoteModel");
    w.copy();
    // Dropping the second connection ends its transaction before the counts below read the
    // database.
    writer.reset();
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, caption);
    if (!text.isEmpty()) {
      const QString file = QString::fromStdString(GlobalSettings.DataBaseDir);
      // With a reason, the expected text reads, for example, "The quote could not be copied."
      // followed by a newline, "disk I/O error" and the file in parentheses.
      QCOMPARE(messages[0].text, reason.isEmpty() ? text : text + "\n" + reason + " (database file \"" + file + "\")");
      QCOMPARE(messages[0].icon, DialogIcon::Information);
      QCOMPARE(count("QuoteSetup"), quotes);
      QCOMPARE(count("QuoteModel"), models);
    }
    QVERIFY(w.dialog.isVisible());
    QCOMPARE(w.copyAs->text(), QString("Kept"));
  }

  // The trigger refuses every new header, so the first copy fails. Once it is dropped, the same
  // dialog copies, leaving three headers: Alpha, Beta and the copy. The recorded messages
  // accumulate, so the second is at index 1.
  void failedCopyCanBeTriedAgain() {
    Quotes q;
    Window w;
    test::sql("CREATE TRIGGER refuse BEFORE INSERT ON QuoteSetup BEGIN SELECT RAISE(ABORT, 'locked'); END");
    w.click("Alpha");
    w.copy();
    QCOMPARE(dialogs().of("message").at(0).caption, QString("Quote Not Copied"));
    test::sql("DROP TRIGGER refuse");
    w.copy();
    QCOMPARE(dialogs().of("message").at(1).caption, QString("Quote Copied"));
    QCOMPARE(count("QuoteSetup"), 3);
  }

  // The rows come from WindowTest's shared cancelAndEscapeRows.
  void cancelAndEscape_data() { cancelAndEscapeRows(); }
  void cancelAndEscape() {
    Quotes q;
    Window w;
    leaveWithoutChoice(w.dialog, w.copyAs, "btn_Close", w.dialog.SelectedQuoteID);
  }
};

QTEST_MAIN(TestCopyQuote)
#include "tst_copyquote.moc"
