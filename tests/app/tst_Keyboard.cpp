// Every window from the keyboard alone: one table of window, keys and what a user sees
// afterwards. The keys go to the focused control, as a keyboard sends them.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "app/CostElementSetup.h"
#include "app/QMSetup.h"
#include "app/QuoteModelForm.h"
#include "app/WindowOpeners.h"
#include "app/WorkCenters.h"
#include "app/Wformulas.h"
#include "app/formulatree.h"
#include "app/ratetables.h"
#include "app/variablelist.h"
#include "core/buildquote.h"
#include "quoting/Packages.h"
#include "quoting/QuoteChart.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/ScenarioChart.h"
#include "quoting/ScenarioComparison.h"
#include "quoting/copyquote.h"
#include "quoting/editquote.h"
#include "quoting/makequote.h"
#include "quoting/packedit.h"
#include "quoting/packselect.h"
#include "quoting/selectquote.h"
#include "quoting/setupvolumes.h"
#include "quoting/viewpnl.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/model/ScenarioWorld.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

// The world of every row: the scenario world (package "Fleet" with quotes A, B, C, D, Z on
// the models "Bracket" and "Frame", center "Machining", cost elements Material, Labour,
// Freight, manual variables Weight and Hours), a second package "Spare", the rate variable
// "Rate" at 12.5 from 2020, and the scenario "Spring" of Fleet holding A and B.
struct World {
  // The seeded scenario world. Its ids for the package, quotes and models are what the window
  // factories pass to Init.
  ScenarioWorld s;
  // Ids of the extra package, the scenario and the rate variable. They stay zero until seed()
  // fills them.
  std::int64_t spare = 0, spring = 0, rate = 0;
};

// Seeds each row's data through ModelBuilder. The scenario world comes first because Spring is
// built over its package, and the rate variable is created before its period, which needs its id.
World seed() {
  ModelBuilder b;
  World w;
  w.s = seedScenarioWorld(b);
  w.spare = b.package("Spare", "parts");
  w.rate = b.rateVariable("Rate");
  // One period from 2020-01-01 with an empty end and the value 12.5, which "a rate is loaded"
  // expects in RateValue.
  b.ratePeriod(w.rate, "2020-01-01", "", 12.5);
  // Spring is built from the pairs A with 100 and B with 50. So A and B are already in it, while
  // C, D and Z are not, as the volume rows assume.
  w.spring = seedScenario(b, w.s.package, "Spring", {{w.s.A, 100}, {w.s.B, 50}});
  return w;
}

// A window of the table, shown and active; `opened` records what it opened.
struct Shown {
  // Each factory fills exactly one of the two pointers. Only Quote Calculation uses widget.
  std::unique_ptr<QDialog> dialog;
  std::unique_ptr<QWidget> widget;
  // Returns the dialog when there is one, else the widget. check() reads a closing result only
  // from a dialog.
  QWidget* window() const { return dialog ? static_cast<QWidget*>(dialog.get()) : widget.get(); }
};

// Returns a unique_ptr of the concrete type, which converts to the dialog or widget pointer of
// Shown inside the braces.
template <class W>
std::unique_ptr<W> make() {
  return std::make_unique<W>();
}

// Maps window names to factories, built once. Each factory receives the seeded World so that Init
// can use its ids, and it returns the window not yet shown.
const std::map<QString, std::function<Shown(const World&)>>& windows() {
  static const std::map<QString, std::function<Shown(const World&)>> all{
      {"Calculation Centers", [](const World&) { return Shown{make<TWorkCenterForm>(), {}}; }},
      {"Cost Elements", [](const World&) { return Shown{make<TCostElements>(), {}}; }},
      {"Variables", [](const World&) { return Shown{make<TVarsList>(), {}}; }},
      {"Rate Table Data", [](const World&) { return Shown{make<TRateForm>(), {}}; }},
      {"Quote Models", [](const World&) { return Shown{make<TModelForm>(), {}}; }},
      {"Quote Model Setup", [](const World&) { return Shown{make<TQMSForm>(), {}}; }},
      {"Quote Calculation", [](const World&) { return Shown{{}, make<TFormulaWindow>()}; }},
      {"Model Tree",
       [](const World& w) {
         auto tree = make<TModelTree>();
         Database db = GlobalSettings.openDatabase();
         TQuoteCreator creator;
         // The creator is set to the Bracket model and checked against a newly opened database;
         // its ErrorList then feeds the tree.
         creator.Init(w.s.bracket);
         creator.checkQuoteModel(db);
         // The second argument is the last index of ErrorList, which is -1 when the list is empty.
         tree->SetUpTree(creator.ErrorList, int(creator.ErrorList.size()) - 1);
         return Shown{std::move(tree), {}};
       }},
      {"Create New Quote", [](const World&) { return Shown{make<TNewQuoteForm>(), {}}; }},
      {"Select Quote", [](const World&) { return Shown{make<TQuoteSelect>(), {}}; }},
      {"Copy Quote", [](const World&) { return Shown{make<TQuoteCopy>(), {}}; }},
      {"Packages", [](const World&) { return Shown{make<TPackageForm>(), {}}; }},
      {"Select Package", [](const World&) { return Shown{make<Tselectpack>(), {}}; }},
      {"Setup Volumes", [](const World&) { return Shown{make<TVolumeSetup>(), {}}; }},
      {"Edit Quote",
       [](const World& w) {
         auto edit = make<TEditQuoteForm>();
         // Opens quote A, whose Weight value the Edit Quote rows change and then read back from
         // the Quote table.
         edit->Init(w.s.A);
         return Shown{std::move(edit), {}};
       }},
      {"Edit Package",
       [](const World& w) {
         auto edit = make<Teditpack>();
         // Opens Fleet, the world's package.
         edit->Init(w.s.package);
         return Shown{std::move(edit), {}};
       }},
      {"Volume Scenarios",
       [](const World& w) {
         auto view = make<TViewPnLForm>();
         // Opens Spring by its id and its name.
         view->Init(w.spring, "Spring");
         return Shown{std::move(view), {}};
       }},
      {"Quote Chart",
       [](const World&) {
         auto chart = make<QuoteChart>();
         // Two quotes, A and B, each with one Material element, so the chart has data and the
         // combo box has entries.
         QuoteChartData a{"A", "2024-03-01", "EUR", 20, {{{1, "Material", 0}, 5, 0.25, PriceInclusion::Included}}, {}};
         QuoteChartData b{"B", "2024-04-01", "EUR", 10, {{{1, "Material", 0}, 5, 0.5, PriceInclusion::Included}}, {}};
         chart->Init({a, b}, 0);
         return Shown{std::move(chart), {}};
       }},
      {"Scenario Chart",
       [](const World&) {
         auto chart = make<ScenarioChart>();
         // One scenario holding one quote, A, with one Material element.
         chart->Init({"Scenario Spring", {"EUR"}, {{1, "Material", 0}}, {{"A", "EUR", {500}, 2000, 1500, 0.75, {}}}, {}});
         return Shown{std::move(chart), {}};
       }},
      {"Scenario Comparison",
       [](const World& w) {
         auto chart = make<ScenarioComparison>();
         // Fleet is compared over its single scenario, Spring.
         chart->Init("Fleet", {{w.spring, "Spring"}});
         return Shown{std::move(chart), {}};
       }},
  };
  return all;
}

// Names a control for checks and messages by walking up from it to the first widget with a name of
// its own. Names starting with qt_ belong to Qt's internal children, such as a scroll area's
// viewport, and are skipped so the owning view is reported instead.
QString nameOf(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  for (; w; w = w->parentWidget())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
  return QStringLiteral("(unnamed)");
}

// Sends the keys of `script` to the focused control, one by one. Words: Tab, Backtab,
// Ctrl+Tab, Ctrl+Backtab, Return, Enter (keypad), Space, Esc, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Alt+Down, Delete, Ctrl+A; "t=text" types text; "Tab*n" is n Tabs; "@name" puts the focus on
// the control of that name, as a click would.
void press(QWidget* window, const QString& script) {
  // Maps each script word to the key and modifiers QTest sends. Backtab carries Shift, as Qt
  // reports it from a keyboard, and Enter carries the keypad modifier that tells it apart from
  // Return.
  static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
      {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
      {"Backtab", {Qt::Key_Backtab, Qt::ShiftModifier}},
      {"Ctrl+Tab", {Qt::Key_Tab, Qt::ControlModifier}},
      {"Ctrl+Backtab", {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}},
      {"Return", {Qt::Key_Return, Qt::NoModifier}},
      {"Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
      {"Space", {Qt::Key_Space, Qt::NoModifier}},
      {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
      {"Up", {Qt::Key_Up, Qt::NoModifier}},
      {"Down", {Qt::Key_Down, Qt::NoModifier}},
      {"Left", {Qt::Key_Left, Qt::NoModifier}},
      {"Right", {Qt::Key_Right, Qt::NoModifier}},
      {"Home", {Qt::Key_Home, Qt::NoModifier}},
      {"End", {Qt::Key_End, Qt::NoModifier}},
      {"PgUp", {Qt::Key_PageUp, Qt::NoModifier}},
      {"PgDn", {Qt::Key_PageDown, Qt::NoModifier}},
      {"Alt+Down", {Qt::Key_Down, Qt::AltModifier}},
      {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
      {"Ctrl+A", {Qt::Key_A, Qt::ControlModifier}},
  };
  QStringList words;
  // The first pass expands repeats, so "Tab*3" becomes three Tab words. A count that does not
  // parse yields no Tabs, because toInt then gives 0.
  for (const QString& word : script.split(' ', Qt::SkipEmptyParts)) {
    if (word.startsWith("Tab*"))
      for (int i = word.mid(4).toInt(); i > 0; --i) words << "Tab";
    else
      words << word;
  }
  for (const QString& word : words) {
    if (word.startsWith("t=")) {
      // Text is typed, key by key, into whatever has the focus at that moment.
      QTest::keyClicks(QApplication::focusWidget(), word.mid(2));
    } else if (word.startsWith('@')) {
      QWidget* target = window->findChild<QWidget*>(word.mid(1));
      // A missing name fails the test, and because QVERIFY2 returns, the rest of the script is not
      // sent.
      QVERIFY2(target, qPrintable(word));
      // MouseFocusReason makes the focus change look like a click to any handler that checks the
      // reason.
      target->setFocus(Qt::MouseFocusReason);
    } else {
      // An unknown word fails the row instead of being skipped silently.
      QVERIFY2(keys.count(word), qPrintable(word));
      const auto [key, modifiers] = keys.at(word);
      // While a popup such as an open combo list is active, the key goes to the popup's focused
      // widget, because the popup and not the window's focus control takes the keys.
      QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                      : QApplication::focusWidget();
      QTest::keyClick(to, key, modifiers);
    }
    test::processPostedEvents();  // queued handlers (a list's close-up) run as after a real key
  }
}

// The names the focus visits from where it stands, Tab after Tab, until it comes back.
QStringList tabChain(int limit = 40) {
  // Records the focus names Tab by Tab. The list ends with the starting name once the chain
  // closes: starting on cb_Quote in Quote Chart it reads ChartScroll, btn_SavePicture, btn_Close,
  // cb_Quote. A chain that never returns is cut after limit Tabs.
  QStringList out;
  QWidget* start = QApplication::focusWidget();
  for (int i = 0; i < limit; ++i) {
    // Tab is sent here directly, not through press(), so an open popup is not taken into account.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    out << nameOf(now);
    if (now == start) break;
  }
  return out;
}


// What the row expects, as "kind:argument" checks separated by ";" (see check()).
void check(QWidget* window, const QStringList& opened, const QString& expect) {
  // Items are split on ";", so the query in a db check cannot contain one.
  for (const QString& item : expect.split(';', Qt::SkipEmptyParts)) {
    // kind is the text before the first "=" and arg is everything after it, so arg may hold
    // further "=" signs. For example, "db=SELECT ... WHERE x=1 => 7" gives the kind "db" and the
    // arg "SELECT ... WHERE x=1 => 7".
    const QString kind = item.section('=', 0, 0);
    const QString arg = item.section('=', 1);
    // The control name follows ":" in the kind, as in "text:ed_name". Kinds without a colon name
    // no control.
    const QString name = kind.section(':', 1);
    QWidget* named = name.isEmpty() ? nullptr : window->findChild<QWidget*>(name);
    // A name that matches no child fails, with the whole item as the message.
    if (!name.isEmpty()) QVERIFY2(named, qPrintable(item));
    if (kind == "focus") {
      QCOMPARE(nameOf(QApplication::focusWidget()), arg);
    } else if (kind == "ring") {
      QCOMPARE(nameOf(focusRingTarget()), arg);
    } else if (kind == "tabs") {
      QCOMPARE(tabChain().join('>'), arg);
    } else if (kind.startsWith("text:")) {
      QString text;
      // The text is read from whichever of the three editor types the control is. Any other type
      // compares as empty text.
      if (auto* e = qobject_cast<QLineEdit*>(named)) text = e->text();
      if (auto* c = qobject_cast<QComboBox*>(named)) text = c->currentText();
      if (auto* m = qobject_cast<QPlainTextEdit*>(named)) text = m->toPlainText();
      QCOMPARE(text, arg);
    } else if (kind.startsWith("enabled:")) {
      QCOMPARE(named->isEnabled(), arg == "yes");
    } else if (kind.startsWith("row:")) {
      // A view with no current index reads -1, as the scenario view row expects.
      QCOMPARE(qobject_cast<QAbstractItemView*>(named)->currentIndex().row(), arg.toInt());
    } else if (kind.startsWith("selected:")) {
      QStringList rows;
      // Selected rows are joined by commas, so "selected:ModelGrid=1" means row 1 alone.
      for (const QModelIndex& i : qobject_cast<QAbstractItemView*>(named)->selectionModel()->selectedRows())
        rows << QString::number(i.row());
      QCOMPARE(rows.join(','), arg);
    } else if (kind.startsWith("listOpen:")) {
      // The list counts as open while the combo box's popup view is visible.
      QCOMPARE(qobject_cast<QComboBox*>(named)->view()->isVisible(), arg == "yes");
    } else if (kind == "window") {  // "open", or the result it closed with
      auto* dialog = qobject_cast<QDialog*>(window);
      // A window that is still visible reads "open". A closed dialog reads its result as a number,
      // so "window=2" compares result() with 2. A closed plain widget reads -1.
      QCOMPARE(window->isVisible() ? QString("open") : QString::number(dialog ? dialog->result() : -1), arg);
    } else if (kind == "opened") {
      QCOMPARE(opened.join(','), arg);
    } else if (kind == "db") {
      // The text left of "=>" is the query and the text right of it is the expected rows joined by
      // commas, both trimmed. An empty right side expects no rows.
      QCOMPARE(queryRows(arg.section("=>", 0, 0).trimmed().toStdString()).join(','), arg.section("=>", 1).trimmed());
    } else {
      QFAIL(qPrintable("unknown check " + item));
    }
  }
}

}  // namespace

class TestKeyboard : public WindowTest {
  Q_OBJECT

 private slots:
  // Each row names a window of the table, a key script for press() and the checks for check(). The
  // keys start from wherever the shown window puts its focus.
  void keys_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expect");
    // Windows that could not be finished without a mouse.
    QTest::newRow("a package is opened by its row") << "Select Package" << "Backtab Backtab Down Return"
                                                    << "opened=package Spare";
    QTest::newRow("Tab leaves the package list") << "Select Package" << "Backtab Backtab Tab"
                                                 << "focus=btn_open;ring=btn_open";
    QTest::newRow("quote: Ctrl+Tab leaves the grid with the entry")
        << "Edit Quote" << "t=7 Ctrl+Tab" << "focus=btn_Calculate;ring=btn_Calculate";
    QTest::newRow("quote: Space on Save & Close")
        << "Edit Quote" << "t=7 Ctrl+Tab Tab Tab Tab Tab Tab Tab Space"
        << "window=1;db=SELECT QuoteVariableValue FROM Quote WHERE QuoteVariableName='Weight' AND QuoteSetupID=1 => 7";
    QTest::newRow("quote: Ctrl+Shift+Tab to Cancel & Close")
        << "Edit Quote" << "Ctrl+Backtab Return" << "window=2";
    QTest::newRow("package: Ctrl+Tab to the buttons") << "Edit Package" << "Ctrl+Tab Space"
                                                      << "focus=btn_Calculate;ring=btn_Calculate;window=open";
    QTest::newRow("scenario view: Ctrl+Tab to the buttons")
        << "Volume Scenarios" << "Ctrl+Tab" << "focus=btn_hide;ring=btn_hide";
    QTest::newRow("scenario view: no cell is chosen, Tab goes on")
        << "Volume Scenarios" << "Down PgDn Right Tab" << "row:QuoteGrid=-1;focus=btn_hide";
    // The first changed value, still in the cell editor, can be saved.
    QTest::newRow("quote: a value in the editor enables Save & Close")
        << "Edit Quote" << "t=76" << "enabled:btn_Save=yes";
    QTest::newRow("package: a value in the editor enables Save & Close")
        << "Edit Package" << "Down Down Right t=76" << "enabled:btn_Save=yes";
    // Enter on a focused button presses that button.
    QTest::newRow("centers: Enter on Add As New")
        << "Calculation Centers" << "t=Welding Tab Tab Return"
        << "window=open;db=SELECT WC_Name FROM WC ORDER BY WC_ID => Machining,Welding";
    QTest::newRow("cost elements: Enter on a move button")
        << "Cost Elements" << "Tab Tab Return"
        << "window=open;db=SELECT CostElementName FROM CostElement ORDER BY CostElementOrder => Labour,Material,Freight";
    QTest::newRow("create quote: Enter on Cancel") << "Create New Quote" << "Backtab Return" << "window=2";
    QTest::newRow("select quote: Enter on Edit Quote") << "Select Quote" << "Tab Tab Return" << "window=1";
    QTest::newRow("packages: Enter on Add As New")
        << "Packages" << "t=Pumps Tab Tab Return"
        << "window=open;db=SELECT Pack_Name FROM Package ORDER BY Pack_ID => Fleet,Spare,Pumps";
    // Rows that the keys load.
    QTest::newRow("a rate is loaded") << "Rate Table Data" << "Tab Return"
                                      << "text:RateValue=12.5;enabled:RateValue=yes";
    QTest::newRow("a center is loaded") << "Calculation Centers" << "Backtab Backtab Return"
                                        << "window=open;text:ed_name=Machining";
    QTest::newRow("a variable is loaded") << "Variables" << "Backtab Backtab Down Return"
                                          << "window=open;text:ed_name=Rate";
    QTest::newRow("a package is loaded") << "Packages" << "Backtab Backtab Down Return"
                                         << "window=open;text:ed_name=Spare";
    QTest::newRow("a model is loaded") << "Quote Models" << "Backtab Backtab Backtab End Return"
                                       << "row:ModelGrid=1;text:ed_name=Frame";
    // Down, Up, Down must end on row 1, so the arrow keys move the current row in both directions.
    QTest::newRow("the arrow keys move the models' row") << "Quote Models" << "Backtab Backtab Backtab Down Up Down"
                                                         << "row:ModelGrid=1";
    QTest::newRow("Space marks the current model") << "Quote Models" << "Backtab Backtab Backtab End Space"
                                                   << "selected:ModelGrid=1";
    QTest::newRow("a position is chosen in the model tree")
        << "Model Tree" << "Down Down Return" << "window=1";
    QTest::newRow("a center in the model tree chooses nothing") << "Model Tree" << "Down Return" << "window=open";
    // The focus shows.
    QTest::newRow("cost elements' grid") << "Cost Elements" << "Backtab Backtab" << "ring=CostGrid";
    QTest::newRow("quote models' grid") << "Quote Models" << "Backtab Backtab Backtab" << "ring=ModelGrid";
    QTest::newRow("select quote's grid") << "Select Quote" << "" << "ring=QuoteGrid";
    // Drop-downs open only when asked.
    QTest::newRow("a letter chooses a currency") << "Quote Models" << "Tab Tab t=G"
                                                  << "text:cb_currency=GBP;listOpen:cb_currency=no";
    // Alt+Down opens the list and Down highlights the next currency. Tab then leaves the list with
    // that currency, USD, kept and moves the focus on to btn_add.
    QTest::newRow("Tab leaves an open currency list")
        << "Quote Models" << "Tab Tab Alt+Down Down Tab" << "text:cb_currency=USD;focus=btn_add";
    QTest::newRow("End chooses the last model") << "Quote Model Setup" << "End"
                                                << "text:ModelCombo=Frame Rev: 1;listOpen:ModelCombo=no";
    QTest::newRow("formula memo") << "Quote Calculation" << "t=B Tab t=M Tab Tab t=M Tab*3" << "ring=CalcString";
    QTest::newRow("scenario arrow button") << "Setup Volumes" << "t=F Tab*9" << "ring=btn_AddAll";
    QTest::newRow("scenario quote list") << "Setup Volumes" << "t=F Tab*14" << "ring=QuoteVolumes";
    // Whole tasks.
    QTest::newRow("a variable is inserted by Enter")
        << "Quote Calculation" << "t=B Tab t=M Tab Tab t=M Tab*13 Return" << "text:CalcString=[Hours][Weight]*2";
    // Spring already holds A and B, so adding the chosen quote appends C after them.
    QTest::newRow("a quote is added to a scenario")
        << "Setup Volumes" << "t=F Tab*8 Space Tab Tab Space"
        << "db=SELECT QS_Name FROM VolumeQuotes JOIN QuoteSetup ON QS_ID=VQ_QuoteSetupID "
           "ORDER BY VQ_QuoteOrder => A,B,C";
    // Ctrl+A selects the loaded 12.5, so the typed 13 replaces it rather than being appended. The
    // check reads the newest row of VariableTable.
    QTest::newRow("a rate is changed") << "Rate Table Data" << "Tab Return Ctrl+A t=13 Tab Return"
                                       << "db=SELECT VariableTableVarValue FROM VariableTable ORDER BY VariableTableID DESC LIMIT 1 => 13";
    // The chart windows: Tab reaches the buttons, Esc closes.
    QTest::newRow("Quote Chart in reading order")
        << "Quote Chart" << "" << "focus=cb_Quote;tabs=ChartScroll>btn_SavePicture>btn_Close>cb_Quote";
    QTest::newRow("quote chart: Esc closes") << "Quote Chart" << "Tab Esc" << "window=0";
    QTest::newRow("Scenario Chart in reading order")
        << "Scenario Chart" << "" << "tabs=btn_SavePicture>btn_Close>ChartScroll";
    QTest::newRow("scenario chart: Esc closes") << "Scenario Chart" << "Tab Tab Esc" << "window=0";
    QTest::newRow("Scenario Comparison in reading order")
        << "Scenario Comparison" << "" << "tabs=btn_SavePicture>btn_Close>ChartScroll";
    QTest::newRow("scenario comparison: Esc closes") << "Scenario Comparison" << "Esc" << "window=0";
    // Tab in reading order.
    QTest::newRow("Setup Volumes in reading order")
        << "Setup Volumes" << "t=F"
        << "tabs=btn_AddVolume>btn_DeleteVolume>btn_ViewVolumePnL>btn_CompareScenarios>VolTabs>ed_VolumeName>ed_GenVolume>QuoteList>"
           "btn_AddAll>btn_Remove>btn_RemoveAll>btn_Down>btn_ToBottom>QuoteVolumes>btn_Close>PackageSel";
    QTest::newRow("Quote Calculation in reading order")
        << "Quote Calculation" << "t=B Tab t=M Tab Tab t=M"
        << "tabs=isAdder>SumElement>CalcString>ConstValue>AddConstValue>Divide>Multiply>Add>Minus>btn_brackets>"
           "CheckButton>checkVars>VariList>RateList>SumList>ModelCheckButton>CalcCancel>Models>CBWorkCenter>"
           "SumCenter>DBCostElement";
    // Ctrl+Tab leaves every list and grid; the scenario setup's package box opens its list
    // on Down, and its empty page area takes no focus.
    QTest::newRow("cost elements: Ctrl+Tab leaves the grid") << "Cost Elements" << "Backtab Backtab Ctrl+Tab"
                                                           << "focus=btn_close";
    QTest::newRow("variables: Ctrl+Tab leaves the grid") << "Variables" << "Backtab Backtab Ctrl+Tab"
                                                       << "focus=btn_close";
    QTest::newRow("packages: Ctrl+Shift+Tab leaves the grid") << "Packages" << "Backtab Backtab Ctrl+Backtab"
                                                            << "focus=btn_delete";
    QTest::newRow("model setup: Ctrl+Tab leaves the tree") << "Quote Model Setup" << "t=B Tab Ctrl+Tab"
                                                         << "focus=Button1";
    QTest::newRow("scenario setup: Down opens the package list")
        << "Setup Volumes" << "Down" << "listOpen:PackageSel=yes;enabled:btn_AddVolume=no";
    QTest::newRow("scenario setup: a package chosen in the list")
        << "Setup Volumes" << "Down Down Down Return" << "text:PackageSel=Spare : parts;enabled:btn_AddVolume=yes";
    QTest::newRow("scenario setup: no scenario, no focus on the empty page")
        << "Setup Volumes" << "t=S" << "tabs=btn_AddVolume>btn_Close>PackageSel";
  }
  // A focused button that disables itself hands the focus to the list or grid it acts
  // on, never on to the next button, which may remove or delete.
  void aButtonThatDisablesItselfHandsOnTheFocus_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expect");
    // The number of mrYes answers queued before the window opens.
    QTest::addColumn<int>("yes");  // questions answered Yes
    const QString scenario = "db=SELECT QS_Name FROM VolumeQuotes JOIN QuoteSetup ON QS_ID=VQ_QuoteSetupID "
                             "ORDER BY VQ_QuoteOrder => ";
    // Spring holds A and B; C, D and Z are not in it.
    QTest::newRow("scenario: add all") << "Setup Volumes" << "t=F Tab*9 Return"
                                       << "focus=QuoteVolumes;ring=QuoteVolumes;" + scenario + "A,B,C,D,Z" << 0;
    QTest::newRow("scenario: add one, more to add")
        << "Setup Volumes" << "t=F Tab*8 Space Tab Tab Return" << "focus=QuoteList;" + scenario + "A,B,C" << 0;
    // Three single adds empty the source list. Only the last one hands the focus to QuoteVolumes;
    // the earlier ones keep it on QuoteList.
    QTest::newRow("scenario: add one, the last")
        << "Setup Volumes" << "t=F Tab*8 Space Tab Tab Return Space Tab Tab Return Space Tab Tab Return"
        << "focus=QuoteVolumes;" + scenario + "A,B,C,D,Z" << 0;
    // Removing all asks a question, which the one queued Yes answers. The expected rows after "=>"
    // are empty.
    QTest::newRow("scenario: remove all") << "Setup Volumes" << "t=F Tab*11 Return"
                                          << "focus=QuoteList;" + scenario << 1;
    // Labour, row 1 of Material, Labour, Freight, moves down to the last row, 2. The disabled
    // button then hands the focus to CostGrid.
    QTest::newRow("cost elements: down on the last row")
        << "Cost Elements" << "Backtab Backtab Down Backtab Backtab Return"
        << "focus=CostGrid;ring=CostGrid;row:CostGrid=2;"
           "db=SELECT CostElementName FROM CostElement ORDER BY CostElementOrder => Material,Freight,Labour"
        << 0;
    QTest::newRow("variables: Save Edited") << "Variables" << "Backtab Backtab Down Return Backtab Backtab Return"
                                            << "focus=VarsGrid;ring=VarsGrid" << 0;
    // The model "Open" (in no quote) holds Paint and Glue in the center Welding.
    QTest::newRow("model structure: down on the last position")
        << "Quote Model Setup" << "t=O Tab Down Down Tab Tab Return"
        << "focus=ModTree;db=SELECT CostElementName FROM ModelWC JOIN CostElement ON CostElementID=ModelWCCostElement "
           "WHERE ModelWCModelID=(SELECT ModelID FROM QuoteModel WHERE ModelName='Open') "
           "ORDER BY ModelWCOrder => Glue,Paint"
        << 0;
  }
  void aButtonThatDisablesItselfHandsOnTheFocus() {
    QFETCH(QString, window);
    QFETCH(QString, keys);
    QFETCH(QString, expect);
    QFETCH(int, yes);
    const World world = seed();
    // Only this row needs the model Open, which is added to the seeded data before the window is
    // built and reads the database.
    if (window == "Quote Model Setup") {
      ModelBuilder b;
      const auto open = b.model("Open");
      const auto welding = b.center("Welding");
      b.modelCenter(open, welding);
      b.position(open, welding, b.costElement("Paint"), "1");
      b.position(open, welding, b.costElement("Glue"), "2");
    }
    // The answers are queued before the window is built, so any question asked while the keys run
    // finds them.
    for (int i = 0; i < yes; ++i) dialogs().answers.push_back(mrYes);
    Shown shown = windows().at(window)(world);
    QWidget* w = shown.window();
    // Showing and activating the window, then waiting until it is active, gives it the application
    // focus that press() sends keys to.
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    press(w, keys);
    // These rows record nothing as opened, so the list is empty.
    check(w, {}, expect);
  }

  void keys() {
    QFETCH(QString, window);
    QFETCH(QString, keys);
    QFETCH(QString, expect);
    const World world = seed();
    QStringList opened;
    // The package opener is replaced by a recorder that looks up the package name by its id, so
    // "opened=package Spare" can be checked without opening a window.
    quotingOpeners().editPackage = [&](QWidget*, qint64 id) {
      opened << "package " + queryRows("SELECT Pack_Name FROM Package WHERE Pack_ID=:id", {{":id", id}}).join("");
    };
    Shown shown = windows().at(window)(world);
    QWidget* w = shown.window();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Events posted while the window was shown run before the first key is sent.
    test::processPostedEvents();
    press(w, keys);
    check(w, opened, expect);
  }
};

QTEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
