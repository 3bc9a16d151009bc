// "Quote Models": versions, the currency, overwrite and delete of models in use.

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <optional>

#include "app/QuoteModelForm.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// Every model as "name|version|currency|description", in key order.
QStringList tableRows() {
  Database db = GlobalSettings.openDatabase();
  QStringList out;
  // ORDER BY ModelID puts seeded rows first in the order they were seeded, so the expected lists
  // below put any row the form adds after them.
  for (const Row& r : db.query("SELECT * FROM QuoteModel ORDER BY ModelID"))
    out << QString::fromStdString(r.text("ModelName") + "|" + r.text("ModelVersion") + "|" + r.text("ModelCurrency") +
                                  "|" + r.text("ModelDescription"));
  return out;
}

// Seeds models from "name|version|currency|description" texts; returns their ids.
std::vector<qint64> seed(const QStringList& models) {
  ModelBuilder b;
  std::vector<qint64> ids;
  for (const QString& m : models) {
    // Missing fields fall back to version "1", currency "EUR" and an empty description, so "A|1"
    // in deleteSelected seeds an EUR model with no description.
    const QStringList f = m.split('|');
    // The builder takes the currency before the version, which is not the order of the text
    // fields, so the fields are picked out by index.
    ids.push_back(b.model(f[0].toStdString(), f.value(2, "EUR").toStdString(), f.value(1, "1").toInt(),
                          f.value(3).toStdString()));
  }
  return ids;
}

// The combo box is looked up by object name on each call, and callers use the pointer without
// checking it.
QComboBox* currency(QWidget& w) { return w.findChild<QComboBox*>("cb_currency"); }

// An empty or unknown code makes findText return -1, and index -1 leaves the box with nothing
// chosen; the "no currency" rows rely on this.
void chooseCurrency(QWidget& w, const QString& code) { currency(w)->setCurrentIndex(currency(w)->findText(code)); }

// The decimal key is the text in the hidden column 0, which loadRow and selectRows use to find
// rows.
QString id(qint64 key) { return QString::number(key); }

}  // namespace

// Each slot seeds its own data before building a TModelForm. The dialog answers queued in
// dialogs().answers are used in order by the questions the form asks.
class TestQuoteModelForm : public WindowTest {
  Q_OBJECT

 private slots:
  void opensEmptyWithSaveEditedEnabled() {
    seed({"b|1|EUR|second", "a|2|USD|first"});
    TModelForm w;
    QCOMPARE(w.windowTitle(), QString("Quote Models"));
    QCOMPARE(helpKeywordFor(&w), QString("html/QuoteModels.html"));
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    // Column 0 holds the key, so it is hidden while staying usable for selecting rows by id.
    QVERIFY(w.grid()->isColumnHidden(0));
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QString("ModelName"));
    QCOMPARE(w.grid()->model()->headerData(2, Qt::Horizontal).toString(), QString("ModelVersion"));
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(1), 600);
    QCOMPARE(w.grid()->horizontalHeader()->sectionSize(2), 120);
    // The point lies 5 pixels inside the bottom-left corner of the viewport, where the grid hint
    // is expected.
    QCOMPARE(w.grid()->findChild<GridHints*>()->hintAt(QPoint(5, w.grid()->viewport()->height() - 5)),
             QString("Double click to edit a line!"));
    QCOMPARE(w.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The rows were seeded as b then a, yet the grid lists a first, so the grid is ordered by name
    // rather than by key.
    QCOMPARE(gridColumn(w, 1), QStringList({"a", "b"}));
    QCOMPARE(gridColumn(w, 2), QStringList({"2", "1"}));
    QVERIFY(button(w, "btn_savedited")->isEnabled());
    QVERIFY(!button(w, "btn_close")->isDefault());
    // Index -1 means the form opens with no currency chosen, even though the list is filled.
    QCOMPARE(currency(w)->currentIndex(), -1);
    QVERIFY(!currency(w)->isEditable());
    QVERIFY(w.findChild<QPlainTextEdit*>("DBMemo1")->isReadOnly());

    const QStringList& list = TModelForm::currencyList();
    QCOMPARE(currency(w)->count(), 179);
    QCOMPARE(list.size(), 179);
    // EUR and USD lead the list and are not repeated further on, which the count checks below
    // confirm; the other codes follow from AED to ZWL.
    QCOMPARE(list.mid(0, 4), QStringList({"EUR", "USD", "AED", "AFN"}));
    QCOMPARE(list.mid(175), QStringList({"YER", "ZAR", "ZMW", "ZWL"}));
    QCOMPARE(list.indexOf("CHF"), 31);
    QCOMPARE(list.count("EUR"), 1);
    QCOMPARE(list.count("USD"), 1);
  }

  void closeAndEsc() {
    TModelForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    // Escape leaves the window open; only the Close button ends it, with result mrClose.
    QVERIFY(w.isVisible());  // "Close" is the way out
    button(w, "btn_close")->click();
    QCOMPARE(w.result(), int(mrClose));
    QVERIFY(!w.isVisible());
  }

  void add_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("viaSaveEdited");
    // The answer is 0 in rows where no question is expected, so nothing is queued that could be
    // used.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");  // the "Model Exists" text, empty: none asked
    QTest::addColumn<QStringList>("expected");
    const QStringList two{"Bracket|1|EUR|", "Bracket|3|EUR|"};
    QTest::newRow("new name is version 1")
        << QStringList() << "Bracket" << "USD" << false << 0 << "" << QStringList{"Bracket|1|USD|d"};
    // The next version is the highest existing version plus one, not the first gap: versions 1 and
    // 3 give 4, not 2.
    QTest::newRow("versions 1 and 3, Yes adds 4")
        << two << "Bracket" << "CHF" << false << int(mrYes)
        << "This model already exists! Should I add a new version with version number: 4 ?"
        << (two + QStringList{"Bracket|4|CHF|d"});
    QTest::newRow("versions 1 and 3, No stores nothing")
        << two << "Bracket" << "CHF" << false << int(mrNo)
        << "This model already exists! Should I add a new version with version number: 4 ?" << two;
    // kDismissed stands for closing the question without pressing a button, and it must store
    // nothing, just like No.
    QTest::newRow("dismissed stores nothing")
        << two << "Bracket" << "CHF" << false << int(kDismissed)
        << "This model already exists! Should I add a new version with version number: 4 ?" << two;
    // Names are compared case-sensitively, so "bracket" is a new name and starts at version 1
    // without a question.
    QTest::newRow("other case is a new name")
        << two << "bracket" << "EUR" << false << 0 << "" << (two + QStringList{"bracket|1|EUR|d"});
    // Both guard rows expect no question and no stored row, because the add stops before it asks
    // anything.
    QTest::newRow("empty name: nothing") << two << "" << "EUR" << false << 0 << "" << two;
    QTest::newRow("no currency: nothing") << two << "Frame" << "" << false << 0 << "" << two;
    QTest::newRow("apostrophe stored as typed")
        << QStringList() << "O'Neil's" << "EUR" << false << 0 << "" << QStringList{"O'Neil's|1|EUR|d"};
    // With no row loaded, Save Edited behaves like Add, including the version question for a name
    // that already exists.
    QTest::newRow("Save Edited right after opening adds")
        << two << "Frame" << "JPY" << true << 0 << "" << (two + QStringList{"Frame|1|JPY|d"});
    QTest::newRow("Save Edited right after opening asks for a version")
        << two << "Bracket" << "EUR" << true << int(mrYes)
        << "This model already exists! Should I add a new version with version number: 4 ?"
        << (two + QStringList{"Bracket|4|EUR|d"});
  }
  void add() {
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, viaSaveEdited);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, expected);
    seed(existing);
    TModelForm w;
    edit(w, "ed_name")->setText(name);
    edit(w, "ed_description")->setText("d");
    chooseCurrency(w, code);
    // The answer is queued before the click, because the question is asked synchronously inside
    // the handler.
    dialogs().answers = {answer};
    if (viaSaveEdited)
      w.btn_saveditedClick();
    else
      w.btn_addClick();

    QCOMPARE(tableRows(), expected);
    const auto q = dialogs().of("question");
    // Exactly one question when the row expects one, and none otherwise.
    QCOMPARE(q.size(), size_t(question.isEmpty() ? 0 : 1));
    if (!question.isEmpty()) {
      QCOMPARE(q[0].caption, QString("Model Exists"));
      QCOMPARE(q[0].text, question);
      QCOMPARE(q[0].icon, DialogIcon::Confirmation);
      // No is the first and default button, so pressing Enter on the question refuses the new
      // version.
      QCOMPARE(q[0].buttons[0].caption, QString("No"));
      QVERIFY(q[0].buttons[0].isDefault);
    }
    QVERIFY(dialogs().of("message").empty());
    // An add is detected by the row count growing: for "versions 1 and 3, Yes adds 4" that is 3
    // against 2.
    const bool added = expected.size() > existing.size();
    // After an add the edits and the currency are emptied; otherwise they stay.
    QCOMPARE(edit(w, "ed_name")->text(), added ? QString() : name);
    QCOMPARE(currency(w)->currentText(), added ? QString() : code);
    QCOMPARE(button(w, "btn_savedited")->isEnabled(), !added);
    QCOMPARE(gridColumn(w, 1).size(), expected.size());
  }

  void renamedVersionCountsAmongThatName() {
    const auto ids = seed({"A|1|EUR|", "A|2|EUR|", "B|5|USD|"});
    TModelForm w;
    loadRow(w, id(ids[2]));
    QCOMPARE(edit(w, "ed_name")->text(), QString("B"));
    QCOMPARE(currency(w)->currentText(), QString("USD"));
    edit(w, "ed_name")->setText("A");
    // This Yes answers the Overwrite question. The row renamed to A keeps its version 5, as the
    // next check shows.
    dialogs().answers = {mrYes};
    w.btn_saveditedClick();
    QCOMPARE(tableRows(), QStringList({"A|1|EUR|", "A|2|EUR|", "A|5|USD|"}));
    edit(w, "ed_name")->setText("A");
    chooseCurrency(w, "EUR");
    dialogs().answers = {mrYes};
    w.btn_addClick();
    // The renamed row now counts among A's versions, so the highest is 5 and the question offers
    // 6.
    QCOMPARE(dialogs().calls.back().text,
             QString("This model already exists! Should I add a new version with version number: 6 ?"));
    QCOMPARE(tableRows().last(), QString("A|6|EUR|"));
  }

  // Another program adds the same name meanwhile (while the version question is open, or
  // right before a new name's add writes): the row takes the next free version, and no
  // version is stored twice.
  void versionTakenMeanwhile_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the version asked about")
        << QStringList{"Bracket|1|EUR|"} << QStringList{"Bracket|1|EUR|", "Bracket|2|GBP|other", "Bracket|3|CHF|d"};
    QTest::newRow("a new name's first version")
        << QStringList{} << QStringList{"Bracket|1|GBP|other", "Bracket|2|CHF|d"};
  }
  void versionTakenMeanwhile() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    seed(existing);
    // The insert works out max+1 in SQL, so the other program always takes the next free version
    // at the moment it runs.
    const auto otherAdds = [](Database& db) {
      db.exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) SELECT 'Bracket', "
              "'other', ifnull(max(ModelVersion), 0) + 1, 'GBP' FROM QuoteModel WHERE ModelName='Bracket'");
    };
    // Any dialog shown triggers the concurrent insert through its own connection. In the second
    // row no question is expected, so only SecondProgram adds the concurrent row there.
    dialogs().onShow = [&](const DialogCall&) {
      Database db = GlobalSettings.openDatabase();
      otherAdds(db);
    };
    // The optional keeps SecondProgram alive until the test ends, and it is created only for the
    // row where no question is shown.
    std::optional<SecondProgram> second;
    if (existing.isEmpty()) second.emplace(otherAdds);
    TModelForm w;
    edit(w, "ed_name")->setText("Bracket");
    edit(w, "ed_description")->setText("d");
    chooseCurrency(w, "CHF");
    dialogs().answers = {mrYes};
    w.btn_addClick();
    QCOMPARE(tableRows(), expected);
  }

  void overwrite_data() {
    QTest::addColumn<QString>("loaded");  // currency of the loaded row
    QTest::addColumn<QString>("code");    // chosen before saving; empty: none chosen
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");  // the loaded row afterwards
    QTest::newRow("Yes writes name, description and currency, not the version")
        << "EUR" << "GBP" << int(mrYes) << "New|3|GBP|new text";
    QTest::newRow("No keeps the row") << "EUR" << "GBP" << int(mrNo) << "Old|3|EUR|old text";
    // XYZ is not in the currency list, so the box shows nothing after loading. Saving without
    // choosing a currency keeps XYZ rather than clearing it.
    QTest::newRow("a currency outside the list is kept") << "XYZ" << "" << int(mrYes) << "New|3|XYZ|new text";
  }
  void overwrite() {
    QFETCH(QString, loaded);
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    const auto ids = seed({"Old|3|" + loaded + "|old text", "Other|1|EUR|"});
    TModelForm w;
    loadRow(w, id(ids[0]));
    // Loading a row records its key in EditedID, and this is what makes Save Edited overwrite
    // instead of add.
    QCOMPARE(w.EditedID, ids[0]);
    QCOMPARE(edit(w, "ed_description")->text(), QString("old text"));
    QCOMPARE(currency(w)->currentText(), loaded == "XYZ" ? QString() : loaded);
    edit(w, "ed_name")->setText("New");
    edit(w, "ed_description")->setText("new text");
    if (!code.isEmpty()) chooseCurrency(w, code);
    dialogs().answers = {answer};
    w.btn_saveditedClick();

    QCOMPARE(tableRows(), QStringList({expected, "Other|1|EUR|"}));
    // Only the Overwrite question is asked; changing the name does not bring up the version
    // question.
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Overwrite"));
    QCOMPARE(dialogs().calls[0].text, QString("Do you realy want to owerwrite this model name or description?"));
    QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    const bool written = answer == mrYes;
    // A written overwrite resets EditedID to -1, so a following Save Edited adds a new row.
    QCOMPARE(w.EditedID, written ? -1 : ids[0]);
    QCOMPARE(edit(w, "ed_name")->text(), written ? QString() : QString("New"));
    // The currency is left unchosen after a write, or when none was ever chosen because the loaded
    // code was not in the list.
    QCOMPARE(currency(w)->currentIndex() < 0, written || code.isEmpty());
    QCOMPARE(button(w, "btn_savedited")->isEnabled(), !written);
  }

  void deleteSelected_data() {
    QTest::addColumn<QStringList>("selected");  // by name and version, "A1"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("failureShown");
    const QStringList all{"A|1", "A|2", "S|1", "Q|1"};
    QTest::newRow("free version, the other stays")
        << QStringList{"A1"} << int(mrYes) << QStringList{"A|2", "S|1", "Q|1"} << false;
    QTest::newRow("both versions") << QStringList{"A1", "A2"} << int(mrYes) << QStringList{"S|1", "Q|1"} << false;
    // A model linked to a structure or a quote stays, and the failure message is shown once.
    QTest::newRow("with a structure") << QStringList{"S1"} << int(mrYes) << all << true;
    QTest::newRow("with a quote") << QStringList{"Q1"} << int(mrYes) << all << true;
    QTest::newRow("mixed: free ones go, one message")
        << QStringList{"S1", "A2", "Q1"} << int(mrYes) << QStringList{"A|1", "S|1", "Q|1"} << true;
    QTest::newRow("No") << QStringList{"A1"} << int(mrNo) << all << false;
    // The Delete question is still asked with nothing selected, as the check on q.size() below
    // requires for every row.
    QTest::newRow("nothing selected") << QStringList() << int(mrYes) << all << false;
  }
  void deleteSelected() {
    QFETCH(QStringList, selected);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(bool, failureShown);
    const auto ids = seed({"A|1", "A|2", "S|1", "Q|1"});
    ModelBuilder b;
    // The center link alone, with no positions, marks the model as in use.
    b.modelCenter(ids[2], b.center("Milling"));  // a structure without positions counts
    b.quote(ids[3]);
    const QMap<QString, qint64> byName{{"A1", ids[0]}, {"A2", ids[1]}, {"S1", ids[2]}, {"Q1", ids[3]}};
    TModelForm w;
    edit(w, "ed_name")->setText("typed");
    chooseCurrency(w, "NOK");
    QStringList keys;
    for (const QString& s : selected) keys << id(byName[s]);
    selectRows(w, keys);
    dialogs().answers = {answer};
    w.btn_deleteClick();

    QStringList left;
    // Sections 0 to 1 keep "name|version" and drop the currency and description.
    for (const QString& r : tableRows()) left << r.section('|', 0, 1);
    QCOMPARE(left, remaining);
    const auto q = dialogs().of("question");
    QCOMPARE(q.size(), size_t(1));
    QCOMPARE(q[0].caption, QString("Delete"));
    QCOMPARE(q[0].icon, DialogIcon::Confirmation);
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(failureShown ? 1 : 0));
    if (failureShown) {
      QCOMPARE(m[0].caption, QString("Delete failure"));
      QCOMPARE(m[0].text,
               QString("One or more selected line is used in quote models or model setups and cannot be deleted!"));
      QCOMPARE(m[0].icon, DialogIcon::Information);
    }
    // The name edit is emptied only when Yes is given and at least one row was selected.
    const bool ran = answer == mrYes && !selected.isEmpty();
    QCOMPARE(edit(w, "ed_name")->text(), ran ? QString() : QString("typed"));
    QCOMPARE(currency(w)->currentText(), QString("NOK"));  // the currency keeps its text
    QCOMPARE(gridColumn(w, 1).size(), remaining.size());
  }

  // Another program makes a quote of the model just as it is deleted: the model stays,
  // refused as in use.
  void deleteMeetsAQuoteMadeMeanwhile() {
    const auto ids = seed({"A|1|EUR|"});
    // The second program inserts a quote setup that refers to the model, making it in use by the
    // time the delete is checked.
    SecondProgram second([&](Database& db) {
      db.exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('Q', :Model)", {{":Model", ids[0]}});
    });
    TModelForm w;
    selectRows(w, {id(ids[0])});
    dialogs().answers = {mrYes};
    w.btn_deleteClick();
    // ran() confirms the concurrent insert really happened, so the refusal comes from that quote.
    QVERIFY(second.ran());
    QCOMPARE(tableRows(), QStringList{"A|1|EUR|"});
    QCOMPARE(dialogs().of("message").size(), size_t(1));
  }

  void memoFollowsTheCurrentRow() {
    seed({"b|1|EUR|of b", "a|1|EUR|of a\nsecond line", "c|1|EUR|"});
    TModelForm w;
    auto* memo = w.findChild<QPlainTextEdit*>("DBMemo1");
    // The grid is sorted by name, so row 0 is a, and the memo shows its description first, line
    // break included.
    QCOMPARE(memo->toPlainText(), QString("of a\nsecond line"));
    setCurrent(w, 1);
    QCOMPARE(memo->toPlainText(), QString("of b"));
    setCurrent(w, 2);
    // Model c has an empty description, so the memo is emptied rather than left holding b's text.
    QCOMPARE(memo->toPlainText(), QString());
    setCurrent(w, 1);
    dialogs().answers = {mrYes};
    // Column 0 of grid row 1 is b's key; b has no links, so Yes deletes it.
    selectRows(w, {gridColumn(w, 0)[1]});
    w.btn_deleteClick();  // b goes: the list is read again
    QCOMPARE(gridColumn(w, 1), QStringList({"a", "c"}));
    // After the reload the current row is a again, and the memo follows it.
    QCOMPARE(memo->toPlainText(), QString("of a\nsecond line"));
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    // The memo is read-only, so typed keys leave its text unchanged.
    QCOMPARE(memo->toPlainText(), QString("of a\nsecond line"));
  }

  // A letter chooses the currency it begins without opening the list; Alt+Down opens it,
  // and Tab leaves the open list with the entry it marks.
  void theCurrencyFromTheKeyboard() {
    TModelForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QComboBox* c = currency(w);
    c->setFocus();
    // Typing G chooses GBP in place; the popup stays closed.
    QTest::keyClick(c, Qt::Key_G);
    QVERIFY(!c->view()->isVisible());
    QCOMPARE(c->currentText(), QString("GBP"));
    // End moves within the closed box and must not open the popup either.
    QTest::keyClick(c, Qt::Key_End);
    QVERIFY(!c->view()->isVisible());
    QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(c->view()->isVisible());
    QTest::keyClick(c->view(), Qt::Key_Home);
    // Home marks EUR, the first entry, and Down marks USD; Tab then commits USD and moves focus on
    // to Add.
    QTest::keyClick(c->view(), Qt::Key_Down);
    QTest::keyClick(c->view(), Qt::Key_Tab);
    QTRY_VERIFY(!c->view()->isVisible());
    QCOMPARE(c->currentText(), QString("USD"));
    QCOMPARE(QApplication::focusWidget(), button(w, "btn_add"));
  }
};

// QTEST_MAIN supplies main(). Because the class is declared in this .cpp with Q_OBJECT, the
// generated moc file is included at the end.
QTEST_MAIN(TestQuoteModelForm)
#include "tst_QuoteModelForm.moc"
