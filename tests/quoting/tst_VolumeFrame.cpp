// The frame of one volume scenario: a new scenario's row, the two lists read by the
// frame's own scenario, the arrow buttons and when they may be used, the volume cells
// and the default volume edit with their filters, the name and its tab caption.

#include <QtTest>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>

#include "core/Database.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "quoting/VolumeFrame.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::sql;

namespace {

// Records the captions a frame asks for.
struct Captions : TFrmDelegate {
  // Entries are kept in call order, so a test can check both which tab got which text and that no
  // caption was requested at all (an empty list).
  QStringList calls;  // "index:text"
  // The tab index goes first, although it is the second parameter: tab 2 with the text "Peak" is
  // recorded as "2:Peak".
  void SetTabCaption(const QString& text, int tabIndex) override { calls << QString("%1:%2").arg(tabIndex).arg(text); }
};

// The scenarios seed() writes, the first two rows of their table.
constexpr qint64 kBase = 1, kOther = 2;

// Package 1 holds quotes A..E (ids 1..5) and scenario kBase ("Base", default volume 3,
// stored at order 0) with `inScenario` of them in that order, volume 10 * id. Package 2
// holds quote F (id 6) and scenario kOther, also stored at order 0, with quote F.
void seed(const std::vector<int>& inScenario) {
  // The frame reads its lists and rows in Init, so every test seeds first and only then builds a
  // Frame.
  test::ModelBuilder b;
  // Frame::Init is always given package 1, so p1 must be the first package written. The quotes of
  // p2 must never show up in a frame's package list.
  const std::int64_t p1 = b.package("P1"), p2 = b.package("P2");
  // The description "about X" is what makes the listed texts read "A : about A", the form that
  // listed() and rows() compare against.
  for (const char* name : {"A", "B", "C", "D", "E"}) b.quote(1, name, "2024-01-01", p1, std::string("about ") + name);
  // Quote F exists only for kOther. Tests check that scenario's row ("6:0:1.0") to prove that an
  // edit in one scenario leaves the other scenario's rows alone.
  const std::int64_t f = b.quote(1, "F", "2024-01-01", p2, "about F");
  // QCOMPARE returns from the enclosing function on failure. A wrong id therefore ends seed()
  // early and fails the test, so the ids that the constants assume are checked here.
  QCOMPARE(qint64(b.scenario(p1, "Base", 3)), kBase);
  QCOMPARE(qint64(b.scenario(p2, "Other")), kOther);
  // Volume 1 is stored as the REAL 1.0, so stored(kOther) reads "6:0:1.0".
  b.scenarioQuote(kOther, f, 1);
  // The orders follow the list given. seed({3, 1}) stores C at order 0 with volume 30, then A at
  // order 1 with volume 10.
  for (int q : inScenario) b.scenarioQuote(kBase, q, 10.0 * q);
}

// "quote:order:volume" of a scenario's rows in order, as SQLite writes them.
QStringList stored(qint64 volumeId = kBase) {
  // The text is built by SQL rather than in C++, so volumes appear exactly as SQLite renders a
  // REAL: 10 becomes "10.0" and 12.5 stays "12.5".
  QStringList out;
  // VQ_ID breaks ties. Two rows with the same order would both show, in insertion order, instead
  // of in an arbitrary order.
  for (const Row& r : GlobalSettings.openDatabase().query(
           "SELECT VQ_QuoteSetupID || ':' || VQ_QuoteOrder || ':' || VQ_QuoteVolume FROM VolumeQuotes "
           "WHERE VQ_VolumeID=:V ORDER BY VQ_QuoteOrder, VQ_ID",
           {{":V", volumeId}}))
    out << QString::fromStdString(r.at(0).toText());
  return out;
}

// "name|default volume|order" of a scenario row.
QString scenarioRow(qint64 volumeId) {
  const auto r = GlobalSettings.openDatabase().queryOne(
      "SELECT VolumeName || '|' || VolumeGenVolume || '|' || VolumeOrder AS R FROM Volumes WHERE VolumeID=:V",
      {{":V", volumeId}});
  // A missing row gives an empty string. Tests use this to check that a deleted scenario was not
  // written back.
  return r ? QString::fromStdString(r->text("R")) : QString();
}

// Members are built in declaration order: captions, then frame, then the findChild pointers, which
// need the frame's children to exist. Init runs only in the constructor body. The frame holds a
// pointer to captions, and captions is declared first, so it is destroyed after the frame.
struct Frame {
  Captions captions;
  TFrmVolume frame;
  // findChild looks widgets up by object name. A renamed widget gives a null pointer, and the
  // tests that use it crash instead of failing.
  QLineEdit* name = frame.findChild<QLineEdit*>("ed_VolumeName");
  QLineEdit* genVolume = frame.findChild<QLineEdit*>("ed_GenVolume");
  QListWidget* list = frame.findChild<QListWidget*>("QuoteList");
  QTableWidget* volumes = frame.findChild<QTableWidget*>("QuoteVolumes");

  // Shows scenario `volumeId` of package 1 on tab `position`.
  explicit Frame(qint64 volumeId = kBase, int position = 0, const QString& scenario = "Base", double defaultVolume = 3) {
    Database db = GlobalSettings.openDatabase();
    // A volumeId of -1 makes the frame insert a new scenario row. The position is the tab index
    // that later appears in the caption calls.
    frame.Init(db, &captions, volumeId, scenario, 1, position, defaultVolume);
  }
  // Returns null for an unknown name. enabledButtons() dereferences the result without a check, so
  // every name it lists must exist.
  QToolButton* tool(const char* objectName) { return frame.findChild<QToolButton*>(objectName); }
  QStringList listed() const {
    QStringList out;
    // These are the "Quotes in Package:" items, in display order.
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  // "name=volume" of every row of "Quotes in Scenario:".
  QStringList rows() const {
    QStringList out;
    // Column 0 holds the quote text and column 1 the volume as displayed, so the volume is in the
    // locale's format.
    for (int r = 0; r < volumes->rowCount(); ++r) out << volumes->item(r, 0)->text() + "=" + volumes->item(r, 1)->text();
    return out;
  }
  // The enabled arrow buttons, in their column's order.
  QString enabledButtons() {
    QStringList out;
    // The order of this list fixes the order of the words in the result, which the expected
    // strings in the tests follow.
    for (const char* n : {"btn_AddAll", "btn_Add", "btn_Remove", "btn_RemoveAll", "btn_ToTop", "btn_Up", "btn_Down",
                          "btn_ToBottom"})
      if (tool(n)->isEnabled()) out << QString(n).mid(4);
    return out.join(' ');
  }
  // Column 1 is the volume column, so editing and pasting start from the volume cell of that row.
  void select(int row) { volumes->setCurrentCell(row, 1); }
  // Opens the volume cell of `row` for editing; returns its editor.
  QLineEdit* editCell(int row) {
    select(row);
    volumes->editItem(volumes->item(row, 1));
    // The open editor is a QLineEdit child of the viewport. The result is null if editItem opened
    // none, which is why callers check it.
    return volumes->viewport()->findChild<QLineEdit*>();
  }
};

}  // namespace

// Tests drive the frame through its widgets, or call its handlers directly. They check the
// database through stored() and scenarioRow(), and check dialogs through the recorded calls.
class TestVolumeFrame : public test::WindowTest {
  Q_OBJECT

 private slots:
  void aNewScenarioWritesItsRow() {
    seed({});
    // A second scenario is written first, so the new frame's id must be greater than it. This
    // shows that the frame inserts a row of its own and does not reuse an existing one.
    const std::int64_t second = test::ModelBuilder().scenario(1, "Second");
    Frame f(-1, 2, "New Volume2", 0);
    QVERIFY(f.frame.GetVolID() > second);
    // The stored order is the tab position (2), and the default volume is the 0 that was passed
    // in.
    QCOMPARE(scenarioRow(f.frame.GetVolID()), QString("New Volume2|0.0|2"));
    QCOMPARE(f.listed(), (QStringList{"A : about A", "B : about B", "C : about C", "D : about D", "E : about E"}));
    QCOMPARE(f.volumes->rowCount(), 0);
    QCOMPARE(f.genVolume->text(), QString("0"));
    QCOMPARE(f.name->text(), QString("New Volume2"));
    // With no quotes in the scenario, only "AddAll" has anything to act on.
    QCOMPARE(f.enabledButtons(), QString("AddAll"));
    QVERIFY(dialogs().calls.empty());
  }

  // A scenario whose row could not be written shows the error and takes no edit, so
  // nothing is ever written with VolumeID -1.
  void aFailedInsertLeavesTheFrameDisabled() {
    seed({});
    // The trigger aborts every insert into Volumes, so the frame's own insert fails and raises the
    // error text that is checked below.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Volumes BEGIN SELECT RAISE(ABORT, 'no new scenario'); END");
    Frame f(-1, 1, "New Volume1", 0);
    QCOMPARE(f.frame.GetVolID(), qint64(-1));
    const auto errors = dialogs().of("message");
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].caption, QString("Error"));
    QVERIFY2(errors[0].text.contains("no new scenario"), qPrintable(errors[0].text));
    // Every arrow button is disabled, as well as the four edit widgets checked next.
    QCOMPARE(f.enabledButtons(), QString());
    for (QWidget* w : {static_cast<QWidget*>(f.name), static_cast<QWidget*>(f.genVolume),
                       static_cast<QWidget*>(f.list), static_cast<QWidget*>(f.volumes)})
      QVERIFY(!w->isEnabled());
    // Even when reached directly, the handlers write nothing.
    f.list->setCurrentRow(0);
    f.frame.btn_AddClick();
    f.frame.btn_AddAllClick();
    f.frame.ed_VolumeNameEditingDone();
    // The one row left is quote F in kOther, which seed() wrote. The two Volumes rows are kBase
    // and kOther.
    QCOMPARE(GlobalSettings.openDatabase().queryOne("SELECT count(*) FROM VolumeQuotes")->at(0).toInt(), 1);
    QCOMPARE(GlobalSettings.openDatabase().queryOne("SELECT count(*) FROM Volumes")->at(0).toInt(), 2);
    QVERIFY(f.captions.calls.isEmpty());
    // Still only the first error. The handlers return without reporting again.
    QCOMPARE(dialogs().calls.size(), size_t(1));
  }

  // The frame lists its own scenario's quotes, whatever position its row holds.
  void listsAreTheScenariosOwn() {
    seed({3, 1});
    // Base is moved to order 5, and another scenario of package 1 is added holding quote B.
    sql("UPDATE Volumes SET VolumeOrder=5 WHERE VolumeID=:V", {{":V", kBase}});
    test::ModelBuilder b;
    // Quote B (id 2) gets volume 5 in the added scenario. A frame that picked its scenario by
    // position rather than by id would show B among its rows.
    b.scenarioQuote(b.scenario(1, "Same place", 0, 0), 2, 5);
    Frame f(kBase, 0);
    QCOMPARE(f.rows(), (QStringList{"C : about C=30", "A : about A=10"}));
    // B is still offered here, because it belongs to the other scenario and not to Base.
    QCOMPARE(f.listed(), (QStringList{"B : about B", "D : about D", "E : about E"}));
    QCOMPARE(f.genVolume->text(), QString("3"));
    QCOMPARE(f.volumes->currentRow(), 0);  // the first quote
  }

  void buttonsFollowTheCurrentRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("packageItem");
    QTest::addColumn<QString>("enabled");
    // With rows present but none current, only the buttons that need no current row are enabled.
    QTest::newRow("no current row") << -1 << false << "AddAll RemoveAll";
    // The first row can only move down: ToTop and Up stay disabled.
    QTest::newRow("first row") << 0 << false << "AddAll Remove RemoveAll Down ToBottom";
    QTest::newRow("middle row") << 1 << false << "AddAll Remove RemoveAll ToTop Up Down ToBottom";
    QTest::newRow("last row") << 2 << false << "AddAll Remove RemoveAll ToTop Up";
    // Choosing an item in the package list enables Add as well.
    QTest::newRow("a package quote chosen") << 2 << true << "AddAll Add Remove RemoveAll ToTop Up";
  }
  void buttonsFollowTheCurrentRow() {
    QFETCH(int, row);
    QFETCH(bool, packageItem);
    QFETCH(QString, enabled);
    seed({1, 2, 3});
    Frame f;
    // Init makes the first row current, as listsAreTheScenariosOwn checks. This clears it so each
    // case starts from no current row.
    f.volumes->setCurrentCell(-1, -1);
    if (row >= 0) f.select(row);
    if (packageItem) f.list->setCurrentRow(1);
    QCOMPARE(f.enabledButtons(), enabled);
    // SelectedQuote follows the chosen row of the package list (1 here) and is -1 when no item is
    // chosen.
    QCOMPARE(f.frame.SelectedQuote, packageItem ? 1 : -1);
  }

  void noCurrentRowMovesNothing() {
    seed({1, 2, 3});
    Frame f;
    f.volumes->setCurrentCell(-1, -1);
    // The handlers are called directly, bypassing the disabled buttons. Without a current row they
    // must change nothing and ask no question.
    f.frame.btn_DownClick();
    f.frame.btn_ToBottomClick();
    f.frame.btn_RemoveClick();
    QCOMPARE(stored(), (QStringList{"1:0:10.0", "2:1:20.0", "3:2:30.0"}));
    QVERIFY(dialogs().calls.empty());
  }

  // Quotes A..E at orders 0..4; the button acts on the current row.
  void arrowButtonsMoveTheCurrentQuote_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("rowAfter");
    const QStringList same{"1:0:10.0", "2:1:20.0", "3:2:30.0", "4:3:40.0", "5:4:50.0"};
    // Quote 4 at order 3 goes to order 0, and quotes 1–3 each move down one order. Quote 5 keeps
    // order 4.
    QTest::newRow("to top from order 3") << "btn_ToTop" << 3
                                         << QStringList{"4:0:40.0", "1:1:10.0", "2:2:20.0", "3:3:30.0", "5:4:50.0"} << 0;
    // Up and Down swap the orders of the current quote and its neighbour; every other row keeps
    // its order.
    QTest::newRow("up") << "btn_Up" << 2 << QStringList{"1:0:10.0", "3:1:30.0", "2:2:20.0", "4:3:40.0", "5:4:50.0"} << 1;
    QTest::newRow("down") << "btn_Down" << 2 << QStringList{"1:0:10.0", "2:1:20.0", "4:2:40.0", "3:3:30.0", "5:4:50.0"} << 3;
    // To bottom from order 1: quote 2 takes order 4, and quotes 3–5 each move up one order.
    QTest::newRow("to bottom from order 1") << "btn_ToBottom" << 1
                                            << QStringList{"1:0:10.0", "3:1:30.0", "4:2:40.0", "5:3:50.0", "2:4:20.0"} << 4;
    // At an edge the move is a no-op, and the current row does not change.
    QTest::newRow("up at the first row") << "btn_Up" << 0 << same << 0;
    QTest::newRow("to top at the first row") << "btn_ToTop" << 0 << same << 0;
    QTest::newRow("down at the last row") << "btn_Down" << 4 << same << 4;
    QTest::newRow("to bottom at the last row") << "btn_ToBottom" << 4 << same << 4;
  }
  void arrowButtonsMoveTheCurrentQuote() {
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(int, rowAfter);
    seed({1, 2, 3, 4, 5});
    Frame f;
    f.select(row);
    f.tool(qPrintable(button))->click();
    QCOMPARE(stored(), expected);
    // The move renumbers only this scenario's rows. kOther's single row still has order 0.
    QCOMPARE(stored(kOther), QStringList{"6:0:1.0"});
    QCOMPARE(f.volumes->currentRow(), rowAfter);
    // The list shows the stored order.
    QCOMPARE(QString::number(f.frame.QuotesIn[size_t(rowAfter)].QuoteID), expected[rowAfter].section(':', 0, 0));
  }

  void removeAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no") << int(mrNo) << QStringList{"1:0:10.0", "2:1:20.0", "3:2:30.0", "4:3:40.0"};
    // A dismissed question counts as No: nothing is removed.
    QTest::newRow("dismissed") << int(kDismissed) << QStringList{"1:0:10.0", "2:1:20.0", "3:2:30.0", "4:3:40.0"};
    // Removing B (id 2) renumbers the remaining rows to orders 0–2 with no gap.
    QTest::newRow("yes") << int(mrYes) << QStringList{"1:0:10.0", "3:1:30.0", "4:2:40.0"};
  }
  void removeAsksFirst() {
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    seed({1, 2, 3, 4});
    Frame f;
    f.select(1);
    dialogs().answers = {answer};
    f.tool("btn_Remove")->click();
    const auto q = dialogs().of("question");
    QCOMPARE(q.size(), size_t(1));
    QCOMPARE(q[0].caption, QString("Remove Quote"));
    QCOMPARE(q[0].text, QString("Do you really want to remove the selected quote from the list?"));
    QCOMPARE(q[0].icon, DialogIcon::Warning);
    QCOMPARE(q[0].buttons.size(), size_t(2));
    // "No" is the first button and the default, so pressing Enter in the question keeps the quote.
    QVERIFY(q[0].buttons[0].caption == "No" && q[0].buttons[0].isDefault);
    QCOMPARE(stored(), expected);
    QCOMPARE(f.volumes->rowCount(), expected.size());
    // Row 1 stays current in every case. After Yes, that row holds C.
    QCOMPARE(f.volumes->currentRow(), 1);
  }

  void removeAll() {
    seed({1, 2});
    Frame f;
    // The two answers are used in turn: No for the first click, Yes for the second.
    dialogs().answers = {mrNo, mrYes};
    f.tool("btn_RemoveAll")->click();
    // After the No, both rows are still stored.
    QCOMPARE(stored().size(), 2);
    f.tool("btn_RemoveAll")->click();
    QCOMPARE(dialogs().of("question")[1].caption, QString("Remove All"));
    QCOMPARE(dialogs().of("question")[1].text, QString("Do you really want to remove all quotes from the list?"));
    QVERIFY(stored().isEmpty());
    QCOMPARE(stored(kOther), QStringList{"6:0:1.0"});
    // Every quote of package 1 is offered again once the scenario is emptied.
    QCOMPARE(f.listed().size(), 5);
    QCOMPARE(f.enabledButtons(), QString("AddAll"));
  }

  void addTakesTheDefaultVolume() {
    seed({2});
    Frame f;
    f.genVolume->setText("2.5");
    // With B in the scenario, the list holds A, C, D, E, so row 2 is D (id 4).
    f.list->setCurrentRow(2);  // D
    QVERIFY(f.tool("btn_Add")->isEnabled());
    f.tool("btn_Add")->click();
    // D is appended at the next order (1) with the default volume, not with a volume of its own.
    QCOMPARE(stored(), (QStringList{"2:0:20.0", "4:1:2.5"}));
    QCOMPARE(f.listed(), (QStringList{"A : about A", "C : about C", "E : about E"}));
    QCOMPARE(f.volumes->currentRow(), 1);  // the quote just added
    QCOMPARE(f.frame.SelectedQuote, -1);
    // After adding, no list item is chosen, so Add is disabled until another item is picked.
    QVERIFY(!f.tool("btn_Add")->isEnabled());

    f.genVolume->setText("7");
    f.tool("btn_AddAll")->click();
    // Add All appends the remaining items in list order (A, C, E), each with the current default
    // volume 7, at orders 2–4.
    QCOMPARE(stored(), (QStringList{"2:0:20.0", "4:1:2.5", "1:2:7.0", "3:3:7.0", "5:4:7.0"}));
    QVERIFY(f.listed().isEmpty());
    // Add All leaves the current row where Add put it.
    QCOMPARE(f.volumes->currentRow(), 1);
    QCOMPARE(f.enabledButtons(), QString("Remove RemoveAll ToTop Up Down ToBottom"));
    QVERIFY(dialogs().calls.empty());
  }

  // Default volume text is converted before anything is written.
  void addRefusesADefaultVolumeThatIsNoNumber() {
    seed({});
    Frame f;
    f.genVolume->setText("1e5x");
    f.list->setCurrentRow(0);
    f.tool("btn_Add")->click();
    // Each button reports the invalid text on its own, so two messages are shown and nothing is
    // written.
    f.tool("btn_AddAll")->click();
    QVERIFY(stored().isEmpty());
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(2));
    QCOMPARE(m[0].text, QString("\"1e5x\" is not a valid volume."));

    f.genVolume->clear();  // empty counts as 0
    f.tool("btn_Add")->click();
    // Quote A is written with volume 0, and the edit is rewritten to "0".
    QCOMPARE(stored(), QStringList{"1:0:0.0"});
    QCOMPARE(f.genVolume->text(), QString("0"));
  }

  void volumeCellStoresItsRow_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");
    // bothLocales adds each case once per decimal separator. Typed and shown texts are written
    // with a point and converted by inLocale.
    test::bothLocales("a number", QString("12.5"), QString("12.5"), QStringList{"1:0:10.0", "2:1:12.5", "3:2:30.0"});
    test::bothLocales("letters and a minus dropped", QString("-4a2"), QString("42"),
                      QStringList{"1:0:10.0", "2:1:42.0", "3:2:30.0"});
    test::bothLocales("a second separator dropped", QString("1.2.5"), QString("1.25"),
                      QStringList{"1:0:10.0", "2:1:1.25", "3:2:30.0"});
    // An emptied cell, or one holding only the separator, keeps its old volume (20 here), unlike
    // the default volume edit, where empty means 0.
    test::bothLocales("emptied", QString(""), QString("20"), QStringList{"1:0:10.0", "2:1:20.0", "3:2:30.0"});
    test::bothLocales("the separator alone", QString("."), QString("20"), QStringList{"1:0:10.0", "2:1:20.0", "3:2:30.0"});
  }
  void volumeCellStoresItsRow() {
    QFETCH(char, separator);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);
    // The separator must be set before seeding and before the frame is built, so that both typing
    // and display use it.
    setDecimalSeparator(separator);
    seed({1, 2, 3});
    Frame f;
    f.frame.show();
    // The editor only opens, and takes key clicks, once the frame is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QLineEdit* cell = f.editCell(1);
    QVERIFY(cell);
    cell->selectAll();
    // Select-all and then Backspace empties the cell, so the typed text replaces the old 20 rather
    // than being appended to it.
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClicks(cell, QString::fromStdString(test::inLocale(typed, separator)));
    QTest::keyClick(cell, Qt::Key_Return);  // the edit ends once the key has been handled
    QTRY_VERIFY(!f.volumes->viewport()->findChild<QLineEdit*>());
    QCOMPARE(stored(), expected);
    QCOMPARE(f.volumes->item(1, 1)->text(), QString::fromStdString(test::inLocale(shown, separator)));
    QVERIFY(dialogs().calls.empty());
  }

  // Volumes pasted with Ctrl+V from a spreadsheet, from the current row downward, each
  // read as a typed volume: written at once, as a typed volume is, all in one write; or,
  // with a message saying why, none.
  void pasteVolumes_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("row");  // -1: none current
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("volumes");  // afterwards, with points
    QTest::addColumn<QString>("message");  // empty: none
    const QString before = "10 20 30";
    const QString notPasted = "Nothing was pasted: ";
    // Pasting starts at the current row, here row 1, so 12.5 replaces B's 20.
    QTest::newRow("one value") << '.' << 1 << "12.5" << "10 12.5 30" << "";
    QTest::newRow("a column with a trailing line end") << '.' << 1 << "12.5\n7\n" << "10 12.5 7" << "";
    QTest::newRow("Windows line ends") << '.' << 0 << "1\r\n2\r\n3\r\n" << "1 2 3" << "";
    QTest::newRow("comma locale") << ',' << 0 << "1,5\n2,25" << "1.5 2.25 30" << "";
    // Grouping separators are refused. One bad cell cancels the whole paste, so all three volumes
    // keep their values.
    QTest::newRow("grouped") << '.' << 0 << "1,234.5" << before << notPasted + "\"1,234.5\" in row 1 is not a valid volume.";
    QTest::newRow("grouped, comma locale")
        << ',' << 0 << "1.234,5" << before << notPasted + "\"1.234,5\" in row 1 is not a valid volume.";
    QTest::newRow("an empty cell") << '.' << 0 << "1\n\n3" << before
                                   << notPasted + "the empty cell in row 2 is not a valid volume.";
    QTest::newRow("a text among numbers") << '.' << 0 << "1\nabc" << before
                                          << notPasted + "\"abc\" in row 2 is not a valid volume.";
    QTest::newRow("below zero") << '.' << 0 << "5\n-1" << before << notPasted + "\"-1\" in row 2 is not a valid volume.";
    // From row 1, only two cells remain (B and C), and three values were pasted.
    QTest::newRow("more rows than quotes")
        << '.' << 1 << "1\n2\n3" << before
        << notPasted + "the pasted cells reach past the last cell that takes a value (3 rows, 2 cells from here).";
    // The volume column is the last one that takes values, so two pasted columns do not fit.
    QTest::newRow("two columns") << '.' << 0 << "A : about A\t5" << before
                                 << notPasted + "the pasted cells reach past the last column that takes values (2 columns, 1 from here).";
    QTest::newRow("no current row") << '.' << -1 << "5" << before << notPasted + "the chosen cell takes no value.";
  }
  void pasteVolumes() {
    QFETCH(char, separator);
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    QFETCH(QString, volumes);
    QFETCH(QString, message);
    setDecimalSeparator(separator);
    seed({1, 2, 3});
    Frame f;
    // An invalid index clears the current cell, leaving no target for the paste.
    if (row < 0) f.volumes->setCurrentIndex(QModelIndex());
    else f.select(row);
    QGuiApplication::clipboard()->setText(clipboard);
    // Ctrl+V is sent to the table itself, which handles the paste.
    QTest::keyClick(f.volumes, Qt::Key_V, Qt::ControlModifier);

    const QStringList v = volumes.split(' ');
    QStringList shown, written;
    for (int i = 0; i < 3; ++i) {
      // The expected volumes are written with points and converted to the locale for display.
      // "1.5" in the comma locale is shown as "1,5".
      shown << QString("%1 : about %1=%2").arg(QChar('A' + i)).arg(QString::fromStdString(test::inLocale(v[i], separator)));
      // SQLite writes whole volumes with ".0", so "1" is expected as "1:0:1.0", while "12.5" stays
      // as it is.
      written << QString("%1:%2:%3").arg(i + 1).arg(i).arg(v[i].contains('.') ? v[i] : v[i] + ".0");
    }
    QCOMPARE(f.rows(), shown);
    QCOMPARE(stored(), written);
    // The dialog texts must be exactly the one message, or nothing at all when no message is
    // expected.
    QCOMPARE(dialogs().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // Every dialog raised by pasting is captioned "Paste".
    for (const test::DialogCall& call : dialogs().calls) QCOMPARE(call.caption, QString("Paste"));
  }

  // The edit goes to the row it was opened on, though the current row moves first.
  void volumeCellWritesTheEditedRow() {
    seed({1, 2, 3});
    Frame f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QLineEdit* cell = f.editCell(2);
    cell->selectAll();
    // After select-all, the typed "8" replaces the cell's 30.
    QTest::keyClicks(cell, "8");
    f.select(0);  // closes the editor and hands its text over
    // C (row 2) takes the 8, and A at the new current row 0 keeps its 10.
    QCOMPARE(stored(), (QStringList{"1:0:10.0", "2:1:20.0", "3:2:8.0"}));
    QCOMPARE(f.rows(), (QStringList{"A : about A=10", "B : about B=20", "C : about C=8"}));
  }

  void defaultVolumeEditFilters_data() {
    QTest::addColumn<char>("separator");
    // Each step is either typed keys, a Home key, or text inserted straight into the edit, as a
    // paste would be.
    QTest::addColumn<QStringList>("steps");  // t:<typed keys>, home, p:<pasted text>
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << '.' << QStringList{"t:12"} << "12";
    // A minus in front of the number is refused, and the text reverts to "5".
    QTest::newRow("minus in front of 5 reverts") << '.' << QStringList{"t:5", "home", "t:-"} << "5";
    QTest::newRow("a lone minus empties") << '.' << QStringList{"t:-"} << "";
    QTest::newRow("second separator dropped") << '.' << QStringList{"t:1.2.3"} << "1.23";
    QTest::newRow("comma locale") << ',' << QStringList{"t:1,5"} << "1,5";
    // In the comma locale, a typed point is entered as a comma.
    QTest::newRow("point types the comma") << ',' << QStringList{"t:1.5"} << "1,5";
    QTest::newRow("pasted minus in front reverts") << '.' << QStringList{"t:4", "home", "p:-"} << "4";
    // Inserted letters are kept by the edit. Conversion refuses them later, as
    // addRefusesADefaultVolumeThatIsNoNumber shows.
    QTest::newRow("pasted letters stay") << '.' << QStringList{"t:4", "p:x"} << "4x";
  }
  void defaultVolumeEditFilters() {
    QFETCH(char, separator);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    setDecimalSeparator(separator);
    seed({});
    Frame f;
    // Init puts the scenario's default volume (3) in the edit, so it is cleared before the steps
    // run.
    f.genVolume->clear();
    for (const QString& step : steps) {
      if (step.startsWith("t:")) QTest::keyClicks(f.genVolume, step.mid(2));
      else if (step.startsWith("p:")) f.genVolume->insert(step.mid(2));
      else if (step == "home") QTest::keyClick(f.genVolume, Qt::Key_Home);
    }
    QCOMPARE(f.genVolume->text(), text);
    QVERIFY(dialogs().calls.empty());
  }

  // Ending the edit of the name or of the default volume stores both; the tab takes the
  // name only once it is stored.
  void endingAnEditStoresNameAndDefaultVolume_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("captions");
    // The frame is built at tab position 2, so the caption request reads "2:Peak".
    QTest::newRow("name") << "name" << "4.5" << "Peak|4.5|0" << "4.5" << QStringList{"2:Peak"};
    QTest::newRow("default volume") << "volume" << "4.5" << "Peak|4.5|0" << "4.5" << QStringList{"2:Peak"};
    QTest::newRow("empty default volume") << "volume" << "" << "Peak|0.0|0" << "0" << QStringList{"2:Peak"};
    // Only the separator counts as 0: the row stores 0.0 and the edit is rewritten to "0".
    QTest::newRow("the separator alone") << "name" << "." << "Peak|0.0|0" << "0" << QStringList{"2:Peak"};
    // With a default volume that is no number, neither the name nor the volume is stored. The row
    // keeps "Base|3.0", one message is shown, and the tab is not renamed.
    QTest::newRow("no number") << "name" << "4x" << "Base|3.0|0" << "4x" << QStringList{};
  }
  void endingAnEditStoresNameAndDefaultVolume() {
    QFETCH(QString, edit);
    QFETCH(QString, volumeText);
    QFETCH(QString, row);
    QFETCH(QString, shown);
    QFETCH(QStringList, captions);
    seed({});
    Frame f(kBase, 2);
    f.name->setText("Peak");
    f.genVolume->setText(volumeText);
    // Return ends the edit of whichever field is named, and that stores both fields.
    QTest::keyClick(edit == "name" ? f.name : f.genVolume, Qt::Key_Return);
    QCOMPARE(scenarioRow(kBase), row);
    QCOMPARE(f.genVolume->text(), shown);
    QCOMPARE(f.captions.calls, captions);
    // A message is expected exactly when no caption is requested, that is, when nothing was
    // stored.
    QCOMPARE(dialogs().of("message").size(), size_t(captions.isEmpty() ? 1 : 0));
  }

  // Another window deleted the scenario while this frame shows it: a write here shows
  // the error and writes nothing, neither quotes nor a name.
  void writesForADeletedScenarioShowTheError_data() {
    QTest::addColumn<QString>("action");
    for (const char* action : {"add all", "add", "rename", "default volume", "volume cell", "move", "remove"})
      QTest::newRow(action) << QString(action);
  }
  void writesForADeletedScenarioShowTheError() {
    QFETCH(QString, action);
    seed({1, 2});
    Frame f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    // Leaving the name edit stores it: the focus leaves it while the scenario is there.
    f.volumes->setFocus();
    // Focus moves asynchronously, so the test waits for it before deleting the scenario. The store
    // that happens as focus leaves the name edit must run while the row still exists.
    QTRY_VERIFY(f.volumes->hasFocus());
    // Captions from that store are dropped, so only captions raised after the deletion are
    // checked.
    f.captions.calls.clear();
    // The scenario's quotes and its row are deleted behind the frame's back, as another window
    // would delete them.
    sql("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:V", {{":V", kBase}});
    sql("DELETE FROM Volumes WHERE VolumeID=:V", {{":V", kBase}});

    if (action == "add all") {
      f.tool("btn_AddAll")->click();
    } else if (action == "add") {
      f.list->setCurrentRow(0);
      f.tool("btn_Add")->click();
    } else if (action == "rename" || action == "default volume") {
      QLineEdit* edit = action == "rename" ? f.name : f.genVolume;
      edit->setText(action == "rename" ? "Peak" : "9");
      QTest::keyClick(edit, Qt::Key_Return);
    } else if (action == "volume cell") {
      QLineEdit* cell = f.editCell(1);
      QVERIFY(cell);
      cell->selectAll();
      QTest::keyClicks(cell, "8");
      QTest::keyClick(cell, Qt::Key_Return);
      QTRY_VERIFY(!f.volumes->viewport()->findChild<QLineEdit*>());
    } else if (action == "move") {
      f.select(0);
      f.tool("btn_Down")->click();
    } else {
      // Remove asks first, and only a Yes reaches the write that must fail.
      dialogs().answers = {mrYes};
      f.select(0);
      f.tool("btn_Remove")->click();
    }

    const auto errors = dialogs().of("message");
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].caption, QString("Error"));
    QVERIFY2(errors[0].text.contains("no longer"), qPrintable(errors[0].text));
    // Nothing is re-created: no quote rows and no scenario row reappear, and kOther's row is
    // untouched.
    QVERIFY(stored().isEmpty());
    QCOMPARE(scenarioRow(kBase), QString());
    QCOMPARE(stored(kOther), QStringList{"6:0:1.0"});
    QVERIFY(f.captions.calls.isEmpty());
  }

  // Another window deleted a quote of "Quotes in Package:" after this frame listed it:
  // adding it, alone or with the others, shows the error and writes nothing.
  void addingADeletedQuoteShowsTheError_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("add") << "add";
    QTest::newRow("add all") << "add all";
  }
  void addingADeletedQuoteShowsTheError() {
    QFETCH(QString, action);
    seed({1, 2});
    Frame f;
    // C, D and E are listed before C (QS_ID 3) is deleted underneath the frame.
    QCOMPARE(f.listed(), (QStringList{"C : about C", "D : about D", "E : about E"}));
    sql("DELETE FROM QuoteSetup WHERE QS_ID=3");
    // Row 0 is the deleted C. Add All also includes C among its quotes.
    if (action == "add") f.list->setCurrentRow(0);
    f.tool(action == "add" ? "btn_Add" : "btn_AddAll")->click();
    const auto errors = dialogs().of("message");
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].caption, QString("Error"));
    QCOMPARE(errors[0].text, QString("A quote to be added no longer exists: it has been deleted, perhaps in another "
                                     "window. Choose the package again to see its quotes."));
    // Even Add All writes none of D or E: the scenario keeps only its seeded rows.
    QCOMPARE(stored(), (QStringList{"1:0:10.0", "2:1:20.0"}));
  }

  void positionChangesRetitleWithTheStoredName() {
    seed({});
    Frame f(kBase, 0);
    f.name->setText("Typed only");
    // The typed name was never stored, so the new caption uses the stored name "Base".
    f.frame.UpdateScenarioNumber(3);
    QCOMPARE(f.frame.ScenarioOrder, 3);
    // The caption goes to the new position 3.
    QCOMPARE(f.captions.calls, QStringList{"3:Base"});
  }
};

// The generated main runs every private slot. The moc include below is needed because Q_OBJECT
// classes are declared in this .cpp.
QTEST_MAIN(TestVolumeFrame)
#include "tst_VolumeFrame.moc"
