// "Rate Table Data": the grid of rates valid on a date, the value edit and the periods
// a saved value leaves in VariableTable.

#include <QtTest>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/ratetables.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/GridHints.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::FakeDialogs;

namespace {

constexpr int kLabour = 1;  // the rate variable the save cases work on
constexpr int kEnergy = 2;  // a second rate variable, never touched by them

// Runs raw SQL on a newly opened connection.
void exec(const std::string& sql) { GlobalSettings.openDatabase().exec(sql); }

void seedVariables() {
  // Labour gets no period here; Energy, Hours and Machine Total each get one from 2023-01-01 with
  // an empty end date, which is text and not Null. Hours and Machine Total carry other
  // VariableType values and never show in the grids the tests expect.
  exec(
      "INSERT INTO Variables (VariableID, VariableName, VariableDescription, VariableType) VALUES "
      "(1, 'Labour', '', 0), (2, 'Energy', '', 0), (3, 'Hours', '', 1), (4, 'Machine Total', '', 2)");
  exec(
      "INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID, "
      "VariableTableVarValue) VALUES ('2023-01-01', '', 2, 99), ('2023-01-01', '', 3, 7), ('2023-01-01', '', 4, 8)");
}

// Periods given as "from|to|value"; a "-" as `to` stores Null.
void addPeriods(int variableId, const QStringList& periods) {
  // "2024-01-01||10" splits into "2024-01-01", an empty end date stored as empty text, and 10
  // bound as a double.
  for (const QString& p : periods) {
    const QStringList f = p.split('|');
    GlobalSettings.openDatabase().exec(
        "INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID, "
        "VariableTableVarValue) VALUES (:F, :T, :V, :X)",
        {{":F", f[0].toStdString()},
         {":T", f[1] == "-" ? Value() : Value(f[1].toStdString())},
         {":V", variableId},
         {":X", f[2].toDouble()}});
  }
}

// The periods of a variable as "from|to|value", in order of their start; every value
// must be stored as a number.
QStringList periodsOf(int variableId) {
  // ifnull prints a Null end date and an empty one alike. SQLite prints a real 10 as "10.0", so a
  // value stored as text or integer would stand out even without the typeof check.
  QStringList out;
  const Rows rows = GlobalSettings.openDatabase().query(
      "SELECT VariableTableDateFrom || '|' || ifnull(VariableTableDateTo, '') || '|' || VariableTableVarValue AS P, "
      "typeof(VariableTableVarValue) AS T FROM VariableTable WHERE VariableTableVarID=:V "
      "ORDER BY VariableTableDateFrom, VariableTableID",
      {{":V", variableId}});
  for (const Row& r : rows) {
    if (r.text("T") != "real") out << "not a number: " + QString::fromStdString(r.text("P"));
    else out << QString::fromStdString(r.text("P"));
  }
  return out;
}

// The members are initialised in declaration order, so the form exists before any findChild
// lookup; moving form below them would search a form not yet built.
struct Window {
  TRateForm form;
  QDateEdit* date = form.findChild<QDateEdit*>("RateDate");
  QLineEdit* value = form.findChild<QLineEdit*>("RateValue");
  QLabel* name = form.findChild<QLabel*>("RateName");
  QPushButton* save = form.findChild<QPushButton*>("btn_SaveValue");
  QPushButton* close = form.findChild<QPushButton*>("btn_Close");
  QTableView* grid = form.findChild<QTableView*>("RateGrid");

  void setDate(const QString& iso) { date->setDate(QDate::fromString(iso, Qt::ISODate)); }
  // Rates is taken to list its rates in grid row order, so the index found there doubles as the
  // grid row; -1 means no such rate.
  int rowOf(const QString& rateName) const {
    for (size_t i = 0; i < form.Rates.size(); ++i)
      if (QString::fromStdString(form.Rates[i].Name) == rateName) return int(i);
    return -1;
  }
  QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
  // Asks the grid's hint helper for the hint at the centre of the cell.
  QString hintOver(int row, int column) const {
    return grid->findChild<GridHints*>()->hintAt(grid->visualRect(grid->model()->index(row, column)).center());
  }
  // A double click on the rate's row.
  void load(const QString& rateName) {
    // The row is made current first because the double-click slot loads the current row.
    grid->setCurrentIndex(grid->model()->index(rowOf(rateName), 0));
    form.RateGridDblClick();
  }
};

}  // namespace

// Each slot builds its own WindowEnvironment, seeds the variables and sets the decimal separator
// before opening a Window.
class TestRateTables : public QObject {
  Q_OBJECT

 private slots:
  // An open period from 2024-01-01 at 10, saved on 2024-03-01 with 12, is closed at 2024-03-01 and
  // a new open period starts there. Saving on the period's own start date, as in the last row,
  // changes its value in place and makes no new period.
  void savingSetsThePeriods_data() {
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("inside an open period: split") << QStringList{"2024-01-01||10"} << "2024-03-01" << "12" << '.'
                                                  << QStringList{"2024-01-01|2024-03-01|10.0", "2024-03-01||12.0"};
    QTest::newRow("comma locale") << QStringList{"2024-01-01||10"} << "2024-03-01" << "1,5" << ','
                                  << QStringList{"2024-01-01|2024-03-01|10.0", "2024-03-01||1.5"};
    QTest::newRow("comma locale, update") << QStringList{"2024-01-01||10"} << "2024-01-01" << "-0,25" << ','
                                          << QStringList{"2024-01-01||-0.25"};
  }
  void savingSetsThePeriods() {
    QFETCH(QStringList, seed);
    QFETCH(QString, date);
    QFETCH(QString, typed);
    QFETCH(char, separator);
    QFETCH(QStringList, expected);
    test::WindowEnvironment env;
    seedVariables();
    addPeriods(kLabour, seed);
    // The separator is set before the window is built, so the form reads and writes numbers with
    // it from the start.
    setDecimalSeparator(separator);
    // The Energy periods are taken beforehand to prove that a save touches only the loaded
    // variable.
    const QStringList energy = periodsOf(kEnergy);

    Window w;
    w.setDate(date);
    w.load("Labour");
    QVERIFY(w.value->isEnabled());
    // Loading alone leaves save disabled; only a change to the text enables it.
    QVERIFY(!w.save->isEnabled());
    w.value->setText(typed);
    QVERIFY(w.save->isEnabled());
    w.save->click();

    // On failure, the texts of any dialogs shown are printed.
    QVERIFY2(env.dialogs().calls.empty(), qPrintable(env.dialogs().texts().join('\n')));
    QCOMPARE(periodsOf(kLabour), expected);
    QCOMPARE(periodsOf(kEnergy), energy);
    // Read again: the new value is valid from the date on, and nothing is in edit.
    const int row = w.rowOf("Labour");
    // The grid shows the value as typed, in the locale's form, for example "1,5".
    QCOMPARE(w.cell(row, 1), typed);
    QCOMPARE(w.cell(row, 2), date);
    QCOMPARE(w.form.SelectedRate, -1);
    QVERIFY(!w.value->isEnabled());
    QVERIFY(w.value->text().isEmpty() && w.name->text().isEmpty());
    QVERIFY(!w.save->isEnabled());
  }

  // The trigger aborts every insert into VariableTable, so a split cannot create its new period.
  // The old period still has its open end afterwards, so the two writes of a split succeed or fail
  // together.
  void aSplitWhoseInsertFailsChangesNothing() {
    test::WindowEnvironment env;
    seedVariables();
    addPeriods(kLabour, {"2024-01-01||10"});
    exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON VariableTable BEGIN SELECT RAISE(ABORT, 'insert refused'); END");

    Window w;
    w.setDate("2024-03-01");
    w.load("Labour");
    w.value->setText("12");
    w.save->click();

    const auto reports = env.dialogs().of("message");
    QCOMPARE(reports.size(), size_t(1));
    QCOMPARE(reports[0].caption, QString("Error"));
    // The database's own error text reaches the message.
    QVERIFY2(reports[0].text.contains("insert refused"), qPrintable(reports[0].text));
    QCOMPARE(periodsOf(kLabour), QStringList{"2024-01-01||10.0"});
  }

  void gridShowsTheRatesValidOnTheDate_data() {
    QTest::addColumn<char>("separator");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
  }
  // On 2024-03-01 Labour's valid period is the 1.5 one. Energy has none, and shows as a row with
  // empty cells and VariableTableID 0. Alpha's two overlapping periods both appear. Zinc's Null
  // value shows empty but keeps its period's id.
  void gridShowsTheRatesValidOnTheDate() {
    QFETCH(char, separator);
    test::WindowEnvironment env;
    seedVariables();
    setDecimalSeparator(separator);
    addPeriods(kLabour, {"2023-06-01|2024-01-01|1", "2024-01-01|2024-06-01|1.5", "2024-06-01||2"});
    addPeriods(kEnergy, {"2025-01-01||3"});  // besides the 2023 one, which ends nowhere: still valid
    // This closes Energy's 2023 period at 2024-01-01, and its 2025 period has not started yet, so
    // on the test date Energy has no valid period.
    exec("UPDATE VariableTable SET VariableTableDateTo='2024-01-01' WHERE VariableTableVarID=2 AND "
         "VariableTableDateFrom='2023-01-01'");
    exec("INSERT INTO Variables (VariableID, VariableName, VariableDescription, VariableType) VALUES "
         "(5, 'Alpha', '', 0), (6, 'Zinc', '', 0)");
    // The "-" gives the first Alpha period a Null end, shown as an empty Valid Until; the long
    // value is shown at its full printed precision.
    addPeriods(5, {"2024-01-01|-|5", "2024-02-01|2024-12-31|0.000123456789012345"});  // overlapping
    exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID, "
         "VariableTableVarValue) VALUES ('2024-01-01', '', 6, NULL)");

    Window w;
    w.setDate("2024-03-01");
    QStringList names;
    QStringList rows;
    for (int r = 0; r < w.grid->model()->rowCount(); ++r) {
      names << w.cell(r, 0);
      rows << QStringList{w.cell(r, 0), w.cell(r, 1), w.cell(r, 2), w.cell(r, 3)}.join('|');
    }
    QCOMPARE(names, (QStringList{"Alpha", "Alpha", "Energy", "Labour", "Zinc"}));
    // The rows are sorted before comparing because the order of Alpha's two rows is not fixed.
    rows.sort();
    const QString sep(separator);
    QCOMPARE(rows, (QStringList{"Alpha|0" + sep + "000123456789012345|2024-02-01|2024-12-31", "Alpha|5|2024-01-01|",
                                "Energy|||", "Labour|1" + sep + "5|2024-01-01|2024-06-01", "Zinc||2024-01-01|"}));
    QCOMPARE(int(w.form.Rates.size()), 5);
    const TRateData& zinc = w.form.Rates[size_t(w.rowOf("Zinc"))];
    QVERIFY(zinc.ValueIsNull && zinc.VariableTableID != 0);
    const TRateData& energy = w.form.Rates[size_t(w.rowOf("Energy"))];
    QVERIFY(energy.ValueIsNull && energy.VariableTableID == 0 && energy.VariableID == kEnergy);
    // A name that fits shows the grid's hint, one that is cut off shows itself whole.
    QCOMPARE(w.hintOver(w.rowOf("Labour"), 0), QString("Doubleclick to edit value!"));
    // An 80-character name is too long for the column, and after ReadRateTable re-reads the table
    // its hint becomes the full name.
    test::sql("UPDATE Variables SET VariableName=:N WHERE VariableID=6", {{":N", std::string(80, 'Z')}});
    w.form.ReadRateTable();
    QCOMPARE(w.hintOver(w.rowOf(QString(80, 'Z')), 0), QString(80, 'Z'));
  }

  // Keys pass through a filter while a paste is inserted whole, then checked, and replaced by the
  // last valid text when it fails. For example, "1.2.3" loses the second point and keeps the
  // digits: "1.23". Both the point and the comma key type the locale's separator. Save is enabled
  // only for a complete number, so "-", "." and "-," leave it disabled.
  void valueEditKeepsTheLastValidText_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("steps");  // t:<typed keys>, home, all, bs, p:<pasted text>
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saveEnabled");

    QTest::newRow("digits") << '.' << QStringList{"t:12"} << "12" << true;
    QTest::newRow("letters and blanks dropped") << '.' << QStringList{"t:1a b2"} << "12" << true;
    QTest::newRow("minus after a digit dropped") << '.' << QStringList{"t:1-"} << "1" << true;
    QTest::newRow("leading minus") << '.' << QStringList{"t:-5"} << "-5" << true;
    QTest::newRow("second minus dropped") << '.' << QStringList{"t:--5"} << "-5" << true;
    QTest::newRow("minus typed at the start later") << '.' << QStringList{"t:5", "home", "t:-"} << "-5" << true;
    QTest::newRow("minus over a selection replaces it") << '.' << QStringList{"t:5", "all", "t:-"} << "-" << false;
    QTest::newRow("a separator after the minus") << ',' << QStringList{"t:-,"} << "-," << false;
    QTest::newRow("second separator dropped") << '.' << QStringList{"t:1.2.3"} << "1.23" << true;
    QTest::newRow("lone minus") << '.' << QStringList{"t:-"} << "-" << false;
    QTest::newRow("lone separator") << '.' << QStringList{"t:."} << "." << false;
    QTest::newRow("lone digit") << '.' << QStringList{"t:7"} << "7" << true;
    QTest::newRow("comma separator") << ',' << QStringList{"t:1,5"} << "1,5" << true;
    QTest::newRow("point types the comma") << ',' << QStringList{"t:1.5"} << "1,5" << true;
    QTest::newRow("comma types the point") << '.' << QStringList{"t:1,5"} << "1.5" << true;
    QTest::newRow("other mark after a separator dropped") << ',' << QStringList{"t:1,2.3"} << "1,23" << true;
    QTest::newRow("pasted letters revert") << '.' << QStringList{"t:12", "p:x"} << "12" << true;
    QTest::newRow("pasted group separator reverts") << '.' << QStringList{"t:1", "p:,000"} << "1" << true;
    QTest::newRow("pasted point in a comma locale reverts") << ',' << QStringList{"t:1", "p:.5"} << "1" << true;
    QTest::newRow("pasted single letter empties") << '.' << QStringList{"p:x"} << "" << false;
    QTest::newRow("pasted number taken") << '.' << QStringList{"p:3.25"} << "3.25" << true;
    QTest::newRow("pasted infinity reverts") << '.' << QStringList{"t:12", "all", "p:inf"} << "12" << true;
    QTest::newRow("pasted nan reverts") << '.' << QStringList{"t:12", "all", "p:Nan"} << "12" << true;
    QTest::newRow("backspace to a lone minus") << '.' << QStringList{"t:-5", "bs"} << "-" << false;
    QTest::newRow("backspace to empty") << '.' << QStringList{"t:5", "bs"} << "" << false;
  }
  void valueEditKeepsTheLastValidText() {
    QFETCH(char, separator);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(bool, saveEnabled);
    test::WindowEnvironment env;
    seedVariables();
    setDecimalSeparator(separator);
    Window w;
    w.load("Labour");  // no period: an empty edit
    QCOMPARE(w.value->text(), QString());
    for (const QString& step : steps) {
      if (step.startsWith("t:")) QTest::keyClicks(w.value, step.mid(2));
      else if (step.startsWith("p:")) w.value->insert(step.mid(2));
      else if (step == "home") QTest::keyClick(w.value, Qt::Key_Home);
      else if (step == "all") w.value->selectAll();
      else if (step == "bs") QTest::keyClick(w.value, Qt::Key_Backspace);
    }
    QCOMPARE(w.value->text(), text);
    QCOMPARE(w.save->isEnabled(), saveEnabled);
    if (!text.isEmpty()) {
      // Any non-empty text the edit ends with is also the remembered last valid value.
      QCOMPARE(w.form.LastValidValue, text);
      // With the caret behind the text a minus sign never passes the key filter.
      w.value->end(false);
      // A false result from the key filter means the key was refused.
      QVERIFY(!w.form.RateValueKeyPress('-'));
    }
    QVERIFY(env.dialogs().calls.empty());
  }

  // The loaded "50" does not survive typing: the edit reads "55", not "5055". The save on
  // 2024-02-01 then splits the period.
  void typingReplacesTheLoadedValue() {
    test::WindowEnvironment env;
    seedVariables();
    addPeriods(kLabour, {"2024-01-01||50"});
    Window w;
    w.setDate("2024-02-01");
    w.load("Labour");
    QTest::keyClicks(w.value, "55");
    QCOMPARE(w.value->text(), QString("55"));
    w.save->click();
    QCOMPARE(periodsOf(kLabour), (QStringList{"2024-01-01|2024-02-01|50.0", "2024-02-01||55.0"}));
  }

  void aFailedReadLeavesNoRowsOfTheOldDate() {
    test::WindowEnvironment env;
    seedVariables();
    addPeriods(kLabour, {"2024-01-01||50"});
    Window w;
    w.setDate("2024-02-01");
    QVERIFY(w.grid->model()->rowCount() > 0);
    // Renaming the table makes every later read fail.
    exec("ALTER TABLE VariableTable RENAME TO Unreadable");
    // A date change starts a read; when it fails, the old date's rows and Rates are cleared and
    // one Error message is shown.
    w.setDate("2024-02-02");
    QCOMPARE(w.grid->model()->rowCount(), 0);
    QVERIFY(w.form.Rates.empty());
    QCOMPARE(env.dialogs().of("message").size(), size_t(1));
    QCOMPARE(env.dialogs().of("message")[0].caption, QString("Error"));
    w.form.RateGridDblClick();  // nothing to load
    QVERIFY(!w.value->isEnabled());
  }

  // A date change, or selecting another row, drops a pending edit without saving it, as the
  // unchanged periods at the end show.
  void dateChangeAndSelectionDropTheEdit() {
    test::WindowEnvironment env;
    seedVariables();
    addPeriods(kLabour, {"2024-01-01|2024-03-01|10", "2024-03-01||12"});
    Window w;
    w.setDate("2024-02-15");
    QCOMPARE(w.cell(w.rowOf("Labour"), 1), QString("10"));

    w.load("Labour");
    QCOMPARE(w.name->text(), QString("Labour"));
    QCOMPARE(w.value->text(), QString("10"));
    QCOMPARE(w.form.LastValidValue, QString("10"));
    QVERIFY(w.value->isEnabled() && !w.save->isEnabled());
    QCOMPARE(w.form.SelectedRate, w.rowOf("Labour"));
    QTest::keyClicks(w.value, "5");
    QVERIFY(w.save->isEnabled());

    // On 2024-03-15 the second period applies, so Labour reads 12, valid from 2024-03-01.
    w.setDate("2024-03-15");  // reads again
    QCOMPARE(w.cell(w.rowOf("Labour"), 1), QString("12"));
    QCOMPARE(w.cell(w.rowOf("Labour"), 2), QString("2024-03-01"));
    QCOMPARE(w.form.SelectedRate, -1);
    QVERIFY(w.value->text().isEmpty() && w.name->text().isEmpty());
    QVERIFY(!w.value->isEnabled() && !w.save->isEnabled());

    w.load("Labour");
    w.grid->setCurrentIndex(w.grid->model()->index(w.rowOf("Energy"), 0));
    QCOMPARE(w.form.SelectedRate, w.rowOf("Energy"));
    QVERIFY(w.value->text().isEmpty() && w.name->text().isEmpty());
    QVERIFY(!w.value->isEnabled() && !w.save->isEnabled());
    QCOMPARE(periodsOf(kLabour), (QStringList{"2024-01-01|2024-03-01|10.0", "2024-03-01||12.0"}));
  }

  // Checks the window's defaults: today's date in ISO form, a bold header, columns 1 to 3 centred,
  // no default buttons, and the edit and save disabled.
  void windowLayoutAndKeys() {
    test::WindowEnvironment env;
    seedVariables();
    Window w;
    QCOMPARE(w.form.windowTitle(), QString("Rate Table Data"));
    QCOMPARE(helpKeywordFor(w.value), QString("html/RateTable.html"));
    QCOMPARE(w.date->date(), QDate::currentDate());
    QCOMPARE(w.date->displayFormat(), QString("yyyy-MM-dd"));
    QVERIFY(w.grid->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << w.grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Rate name", "Rate Value", "Valid From", "Valid Until"}));
    for (int c = 1; c < 4; ++c)
      QCOMPARE(w.grid->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
               Qt::Alignment(Qt::AlignCenter));
    for (auto* b : w.form.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
    QVERIFY(!w.value->isEnabled() && !w.save->isEnabled());

    w.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    // The date takes no typing and no wheel; the arrow keys step it, as the keyboard's
    // way to another date.
    const QDate today = w.date->date();
    w.date->setFocus();
    // Typed digits, Backspace, Delete and a wheel turn all leave the date unchanged; Up moves it
    // and Down brings it back.
    QTest::keyClicks(w.date, "1999");
    QTest::keyClick(w.date, Qt::Key_Backspace);
    QTest::keyClick(w.date, Qt::Key_Delete);
    QWheelEvent wheel(QPointF(5, 5), w.date->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.date, &wheel);
    QCOMPARE(w.date->date(), today);
    QTest::keyClick(w.date, Qt::Key_Up);
    QVERIFY(w.date->date() != today);
    QTest::keyClick(w.date, Qt::Key_Down);
    QCOMPARE(w.date->date(), today);
    // Tab leaves the grid instead of walking its cells.
    w.grid->setFocus();
    w.grid->setCurrentIndex(w.grid->model()->index(0, 0));
    // From the first cell, a single Tab already moves focus to Close.
    QTest::keyClick(w.grid, Qt::Key_Tab);
    QVERIFY(w.close->hasFocus());
    // Neither Esc nor Enter closes the window; "Close" does, with OK.
    QTest::keyClick(&w.form, Qt::Key_Escape);
    QTest::keyClick(&w.form, Qt::Key_Return);
    QTest::keyClick(w.date, Qt::Key_Escape);
    QVERIFY(w.form.isVisible());
    w.close->click();
    QVERIFY(!w.form.isVisible());
    QCOMPARE(w.form.result(), int(mrOK));
    // The window's close button cancels.
    w.form.show();
    // close() returns true because the window accepts being closed, and the result it leaves is
    // Cancel.
    QVERIFY(w.form.close());
    QCOMPARE(w.form.result(), int(mrCancel));
  }
};

QTEST_MAIN(TestRateTables)
#include "tst_ratetables.moc"
