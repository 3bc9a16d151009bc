// "Quote Calculation": stages, the token buttons, constants, the variable lists, the
// checks, the rules for saving a formula, the calculated-variable edits, and several
// editors at once.

#include <QtTest>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <filesystem>
#include <map>

#include "app/MainWindow.h"
#include "app/WindowOpeners.h"
#include "app/Wformulas.h"
#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "core/buildquote.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/DoneLineEdit.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"

using namespace orv;
using test::ModelBuilder;

namespace {

// The worked model: center Machining (total «Machining total») with Material (result
// «Material sum») and Labour; then Assembly with Overhead; then Painting, without
// positions.
struct Worked {
  ModelBuilder b;
  // Ids by name: plain names for the model, centers and cost elements, and "p." plus an element
  // name for that element's position, so tests can reach the rows directly with SQL and the kinds
  // cannot collide.
  std::map<QString, std::int64_t> id;
  Worked() {
    b.manualVariable("Weight");
    b.variable("Hours", 1, "Hours of work");
    // Created in this order, yet listsAndCombosShowTheirRows expects RateList as "Overhead rate",
    // "Rate", "Steel price", so the list is in name order rather than creation order.
    for (auto name : {"Steel price", "Rate", "Overhead rate"}) b.rateVariable(name);
    const auto m = id["Bracket"] = b.model("Bracket");
    // The centers are attached to Bracket in this order, and the center combo keeps it:
    // versionsOfAModelAreToldApart expects "", Machining, Assembly, Painting.
    for (auto c : {"Machining", "Assembly", "Painting"}) b.modelCenter(m, id[c] = b.center(c));
    for (auto e : {"Material", "Labour", "Overhead"}) id[e] = b.costElement(e);
    // The first position of Machining; its formula uses only plain variables, so no calculated
    // variable is offered to it (availableCalculatedVariables expects an empty SumList here).
    id["p.Material"] = b.position(m, id["Machining"], id["Material"], "[Weight]*[Steel price]");
    // The trailing false shows up as an unchecked isAdder box when this position is opened; the
    // formula refers to the result of the earlier Material position in the same center.
    id["p.Labour"] = b.position(m, id["Machining"], id["Labour"], "[Hours]*[Rate]+{Material sum}", false);
    // Refers to the total of the previous center, which availableCalculatedVariables expects in
    // the SumList of Assembly.
    id["p.Overhead"] = b.position(m, id["Assembly"], id["Overhead"], "{Machining total}*[Overhead rate]");
    // An element of -1 makes this the center's total rather than one element's result; calcNames
    // shows such a variable with "|-1" at its end.
    b.calcVariable(m, id["Machining"], -1, "Machining total", "all of it");
    b.calcVariable(m, id["Machining"], id["Material"], "Material sum");
    // A second model without centers, used to switch away from Bracket.
    b.model("Another");
  }
};

// Reads the stored formula straight from the file, not through the window, so it shows what was
// really saved; by default it reads the current global file, and a path lets a test read another
// one.
QString formulaOf(const QString& element, const std::string& file = GlobalSettings.DataBaseDir) {
  Database db(file);
  // The lookup goes by cost element name; in the worked model each element has only one position,
  // so one row at most matches.
  const auto row = db.queryOne(
      "SELECT ModelWCFormula FROM ModelWC JOIN CostElement ON ModelWCCostElement=CostElementID "
      "WHERE CostElementName=:N",
      {{":N", element.toStdString()}});
  return row ? QString::fromStdString(row->text("ModelWCFormula")) : QString("<none>");
}

// One string per calculated variable (VariableType 2) as "name|description|model|element", in
// creation order, so the last entry is the newest.
QStringList calcNames() {
  QStringList out;
  for (const Row& r : GlobalSettings.openDatabase().query(
           "SELECT VariableName || '|' || VariableDescription || '|' || CalcVarModel || '|' || CalcVarCE AS X "
           "FROM Variables LEFT JOIN CalcVariable ON CalcVarVarID=VariableID WHERE VariableType=2 ORDER BY VariableID"))
    out << QString::fromStdString(r.text("X"));
  return out;
}

// Every item text in order, including the empty entry at index 0.
QStringList entries(const LookupCombo* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Holds one formula window and finds its child widgets by object name. The pointer members are
// initialised in declaration order after w, so the window already exists when each get runs.
struct Editor {
  TFormulaWindow w;
  template <class T>
  T* get(const char* name) {
    // findChild yields null when no child has that name, so a renamed widget makes the test crash
    // rather than silently pass.
    return w.findChild<T*>(name);
  }
  LookupCombo* models = get<LookupCombo>("Models");
  LookupCombo* centers = get<LookupCombo>("CBWorkCenter");
  LookupCombo* elements = get<LookupCombo>("DBCostElement");
  QPlainTextEdit* memo = get<QPlainTextEdit>("CalcString");
  QCheckBox* adder = get<QCheckBox>("isAdder");
  QLabel* result = get<QLabel>("lb_Formula");
  QLineEdit* constant = get<QLineEdit>("ConstValue");
  DoneLineEdit* sumCenter = get<DoneLineEdit>("SumCenter");
  DoneLineEdit* sumCenterDescription = get<DoneLineEdit>("SumCenterDescription");
  DoneLineEdit* sumElement = get<DoneLineEdit>("SumElement");
  DoneLineEdit* sumElementDescription = get<DoneLineEdit>("SumElementDescription");

  QPushButton* button(const char* name) { return get<QPushButton>(name); }
  QTableView* list(const char* name) { return get<QTableView>(name); }

  // A choice as the user makes it: the entry, then the list closes.
  void chooseModel(const QString& name) {
    // findText of the empty name finds the empty entry at index 0; the handler is then called
    // directly, so the test does not depend on whether setting the index alone would reach it.
    models->setCurrentIndex(models->findText(name));
    w.Modelschange();
  }
  void chooseCenter(const QString& name) {
    centers->setCurrentIndex(centers->findText(name));
    w.Cbworkcenterchange();
  }
  void chooseElement(const QString& name) {
    elements->setCurrentIndex(elements->findText(name));
    w.DBCostElementChange();
  }
  // "model:Name", "center:Name" or "element:Name"; an empty name is the empty entry.
  void choose(const QString& step) {
    // section(':', 1) takes everything after the first colon, so "model:" gives an empty name and
    // a name may itself hold colons.
    const QString what = step.section(':', 0, 0), name = step.section(':', 1);
    // A step with any other prefix does nothing.
    if (what == "model") chooseModel(name);
    if (what == "center") chooseCenter(name);
    if (what == "element") chooseElement(name);
  }
  // Always opens on Bracket; an empty element leaves the window at the center stage with no
  // position chosen.
  void open(const QString& center, const QString& element) {
    chooseModel("Bracket");
    chooseCenter(center);
    if (!element.isEmpty()) chooseElement(element);
  }
  // Unlike setPlainText, this types key by key at the end, as a user would; the saving tests rely
  // on it to set the window's edit mark.
  void type(const QString& text) {
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, text);
  }
  // Anchor at start, cursor at start + length, so the caret ends after the selection; select(2, 1)
  // on "1+x" selects the "x".
  void select(int start, int length) {
    QTextCursor c = memo->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
  }
  // Column 0 of every row of the named table.
  QStringList names(const char* listName) {
    QStringList out;
    const QAbstractItemModel* m = list(listName)->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
  }
  // Leaves an edit as Tab does.
  static void leave(QLineEdit* edit) {
    // The event is sent straight to the edit, so the window need not be shown and focus need not
    // really move.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
  }
  // In the fixed order of this list, not in the order a test expects; callers sort before
  // comparing.
  QStringList enabled() {
    QStringList out;
    for (const char* name : {"CBWorkCenter", "SumCenter", "SumCenterDescription", "DBCostElement", "isAdder",
                             "SumElement", "SumElementDescription", "FormulaEditGroup", "ModelCheckButton"})
      if (get<QWidget>(name)->isEnabled()) out << name;
    return out;
  }
};

// The widgets enabled once a center that has a named total is chosen and no element yet.
const QStringList kCenterStage = {"CBWorkCenter", "SumCenter", "SumCenterDescription", "DBCostElement",
                                  "ModelCheckButton"};

}  // namespace

class TestFormulaWindow : public test::WindowTest {
  Q_OBJECT

 private slots:
  // ---- stages

  void stagesFollowTheChoices_data() {
    // Each row lists the choices made in turn and the widgets expected to be enabled after the
    // last of them.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("created") << QStringList{} << QStringList{};
    QTest::newRow("a model") << QStringList{"model:Bracket"} << QStringList{"CBWorkCenter", "ModelCheckButton"};
    // Choosing the empty model entry after a model returns to the state of a freshly created
    // window, with nothing enabled.
    QTest::newRow("the empty model entry") << QStringList{"model:Bracket", "model:"} << QStringList{};
    QTest::newRow("a center with a named total") << QStringList{"model:Bracket", "center:Machining"} << kCenterStage;
    // Without a named total the description edit stays closed; namingTheCenterTotal shows it
    // opening once a name is stored.
    QTest::newRow("a center without a named total")
        << QStringList{"model:Bracket", "center:Assembly"}
        << QStringList{"CBWorkCenter", "SumCenter", "DBCostElement", "ModelCheckButton"};
    QTest::newRow("a position with a named result")
        << QStringList{"model:Bracket", "center:Machining", "element:Material"}
        << kCenterStage + QStringList{"isAdder", "SumElement", "SumElementDescription", "FormulaEditGroup"};
    QTest::newRow("a position without a named result")
        << QStringList{"model:Bracket", "center:Machining", "element:Labour"}
        << kCenterStage + QStringList{"isAdder", "SumElement", "FormulaEditGroup"};
    // Emptying the element choice goes back to the center stage.
    QTest::newRow("the empty element entry")
        << QStringList{"model:Bracket", "center:Machining", "element:Labour", "element:"} << kCenterStage;
    // Painting has no positions, so leaving a position for it closes everything below the center
    // choice.
    QTest::newRow("a center without positions after a position")
        << QStringList{"model:Bracket", "center:Machining", "element:Material", "center:Painting"}
        << QStringList{"CBWorkCenter", "SumCenter", "DBCostElement", "ModelCheckButton"};
    QTest::newRow("another model after a position")
        << QStringList{"model:Bracket", "center:Machining", "element:Material", "model:Another"}
        << QStringList{"CBWorkCenter", "ModelCheckButton"};
  }
  void stagesFollowTheChoices() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, enabled);
    Worked world;
    Editor e;
    for (const QString& step : steps) e.choose(step);
    QStringList shown = e.enabled();
    // Both lists are sorted since enabled() returns its own fixed order.
    shown.sort();
    enabled.sort();
    QCOMPARE(shown, enabled);
    // Whenever the formula group is off, the window must be in its cleared state: empty text, the
    // adder checked and no edit mark.
    if (!enabled.contains("FormulaEditGroup")) {
      QCOMPARE(e.memo->toPlainText(), QString());
      QVERIFY(e.adder->isChecked());
      QVERIFY(!e.w.FormulaEdited);
    }
  }

  void listsAndCombosShowTheirRows() {
    Worked world;
    Editor e;
    QCOMPARE(e.w.windowTitle(), QString("Quote Calculation"));
    // Three entries: the empty one plus the two models, with Another at index 1 ahead of Bracket.
    QCOMPARE(e.models->count(), 3);
    QCOMPARE(e.models->itemText(1), QString("Another"));
    // Weight was created before Hours, yet Hours comes first: the list is in name order.
    QCOMPARE(e.names("VariList"), (QStringList{"Hours", "Weight"}));
    QCOMPARE(e.names("RateList"), (QStringList{"Overhead rate", "Rate", "Steel price"}));
    // Column 1 carries the description given when the variable was made as its tooltip.
    QCOMPARE(e.list("VariList")->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QString("Hours of work"));
    // Labour is the position with the unchecked adder, a reference to a calculated variable and a
    // center total with a description.
    e.open("Machining", "Labour");
    QCOMPARE(e.memo->toPlainText(), QString("[Hours]*[Rate]+{Material sum}"));
    QVERIFY(!e.adder->isChecked());
    QCOMPARE(e.sumCenter->text(), QString("Machining total"));
    QCOMPARE(e.sumCenterDescription->text(), QString("all of it"));
    // Loading a position's text does not count as an edit.
    QVERIFY(!e.w.FormulaEdited);
  }

  // Versions of a model share its name: where a name repeats, the list tells which
  // version's formulas are edited, and each entry opens its own version.
  void versionsOfAModelAreToldApart() {
    Worked world;
    // A second version of Bracket in another currency, given only the Painting center.
    const auto second = world.b.model("Bracket", "EUR", 2);
    world.b.modelCenter(second, world.id["Painting"]);
    Editor e;
    // Repeated names get their version in brackets, while a unique name such as Another stays
    // plain.
    QCOMPARE(entries(e.models), (QStringList{"", "Another", "Bracket (version 1)", "Bracket (version 2)"}));
    e.chooseModel("Bracket (version 2)");
    // Each version entry lists its own centers: version 2 has only Painting.
    QCOMPARE(entries(e.centers), (QStringList{"", "Painting"}));
    e.chooseModel("Bracket (version 1)");
    QCOMPARE(entries(e.centers), (QStringList{"", "Machining", "Assembly", "Painting"}));
  }

  // ---- tokens

  void operatorButtons_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    // Columns: the memo text, the selection start and length, the button's object name and the
    // text expected after the click. An operator goes in only after "]", ")" or a digit.
    QTest::newRow("after ]") << "[a]" << 3 << 0 << "Add" << "[a]+";
    QTest::newRow("after )") << "(1)" << 3 << 0 << "Multiply" << "(1)*";
    QTest::newRow("after a digit") << "12" << 2 << 0 << "Divide" << "12/";
    QTest::newRow("after } nothing") << "{s}" << 3 << 0 << "Add" << "{s}";
    QTest::newRow("after a letter nothing") << "ab" << 2 << 0 << "Minus" << "ab";
    QTest::newRow("after ( nothing") << "(" << 1 << 0 << "Add" << "(";
    QTest::newRow("after an operator nothing") << "1+" << 2 << 0 << "Add" << "1+";
    QTest::newRow("at the start nothing") << "1" << 0 << 0 << "Add" << "1";
    // With a selection, the character before it decides: in "1b" with "b" selected the minus goes
    // before it, giving "1-b".
    QTest::newRow("a letter before the selection: nothing") << "ab" << 1 << 1 << "Minus" << "ab";
    QTest::newRow("a digit before the selection: before it") << "1b" << 1 << 1 << "Minus" << "1-b";
  }
  void operatorButtons() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    e.w.show();
    e.memo->setPlainText(text);
    e.select(start, length);
    // Focus is put on a button first, so the final check proves that the window hands focus back
    // to the memo after a click.
    e.button("Divide")->setFocus();
    e.button(button.toLatin1())->click();
    QCOMPARE(e.memo->toPlainText(), expected);
    // An inserted operator takes the selection's place before it; a refused one leaves it.
    QCOMPARE(e.memo->textCursor().hasSelection(), expected == text && length > 0);
    // QTRY_VERIFY retries until its timeout, since focus may only arrive once events have been
    // processed.
    QTRY_VERIFY(e.memo->hasFocus());
  }

  void brackets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    // "a*x" with "x" selected becomes "a*(x)" with the caret at 5, after the closing bracket; with
    // nothing selected "a*" becomes "a*()" with the caret at 4.
    QTest::newRow("around the selection") << "a*x" << 2 << 1 << "a*(x)" << 5;
    QTest::newRow("no selection") << "a*" << 2 << 0 << "a*()" << 4;
  }
  void brackets() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    e.memo->setPlainText(text);
    e.select(start, length);
    e.button("btn_brackets")->click();
    QCOMPARE(e.memo->toPlainText(), expected);
    QCOMPARE(e.memo->textCursor().position(), caret);
  }

  void constants_data() {
    // Rows are written with a point and turned into the locale's marks by test::typedInLocale and
    // test::inLocale in constants().
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("inserted");
    // A negative number goes into the formula as neg(...) rather than with a leading minus; a lone
    // minus gives neg() with nothing inside.
    test::bothLocales("a negative number", QString("-2.5"), QString("-2.5"), QString("neg(2.5)"));
    test::bothLocales("a whole number", QString("3"), QString("3"), QString("3"));
    test::bothLocales("a lone minus", QString("-"), QString("-"), QString("neg()"));
    test::bothLocales("a minus after a digit is dropped", QString("1-"), QString("1"), QString("1"));
    // Only the second separator is dropped; the digits after it stay, so "1.2.3" becomes "1.23".
    test::bothLocales("a second separator is dropped", QString("1.2.3"), QString("1.23"), QString("1.23"));
    test::bothLocales("letters are dropped", QString("4a"), QString("4"), QString("4"));
    // Typed with the other mark ("1.5" in a comma locale): the number, not ten times it.
    test::bothLocales("the other mark types the separator", QString("1,5"), QString("1.5"), QString("1.5"));
    test::bothLocales("empty: nothing", QString(""), QString(""), QString(""));
    // A comma is no part of a formula's number before a digit: a leading one gets its 0.
    QTest::addRow("a leading separator, point") << '.' << ".5" << ".5" << ".5";
    QTest::addRow("a leading separator, comma") << ',' << ".5" << ".5" << "0.5";
    // The same rule as for a leading separator, applied inside neg().
    QTest::addRow("a separator after the minus, point") << '.' << "-.25" << "-.25" << "neg(.25)";
    QTest::addRow("a separator after the minus, comma") << ',' << "-.25" << "-.25" << "neg(0.25)";
  }
  void constants() {
    QFETCH(char, separator);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, inserted);
    // Set before the window is built, so the constant field works with this separator from the
    // start.
    setDecimalSeparator(separator);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    // "ab" with "b" selected: an inserted constant yields "a" followed by the constant.
    e.memo->setPlainText("ab");
    e.select(1, 1);
    // Typed key by key, so the field's filter sees each character as a user would type it.
    QTest::keyClicks(e.constant, test::typedInLocale(typed, separator));
    QCOMPARE(e.constant->text(), QString::fromStdString(test::inLocale(shown, separator)));
    e.button("AddConstValue")->click();
    // The text replaces the selection; an empty constant leaves the selection alone.
    const QString expected = inserted.isEmpty() ? "ab" : "a" + QString::fromStdString(test::inLocale(inserted, separator));
    QCOMPARE(e.memo->toPlainText(), expected);
    // The constant field keeps its text after the insertion.
    QCOMPARE(e.constant->text(), QString::fromStdString(test::inLocale(shown, separator)));
  }

  void pastedConstants_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    // After "7" is typed, a refused paste brings back "7"; a single refused character leaves the
    // field empty instead.
    QTest::newRow("a number") << "-12,5" << "-12,5";
    QTest::newRow("letters: back to the last text") << "12a" << "7";
    QTest::newRow("a point in a comma locale") << "1.5" << "7";
    QTest::newRow("an infinity") << "Inf" << "7";
    QTest::newRow("an exponent") << "1e5" << "7";
    QTest::newRow("one refused character empties") << "x" << "";
    // A lone separator is accepted as the start of a number.
    QTest::newRow("one separator") << "," << ",";
  }
  void pastedConstants() {
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    // A comma locale only: here a pasted point is refused, whereas a typed point stands for the
    // separator.
    setDecimalSeparator(',');
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    QTest::keyClicks(e.constant, "7");
    e.constant->setText(pasted);
    QCOMPARE(e.constant->text(), shown);
  }

  void variableListDoubleClicks_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");  // -1: the title row
    QTest::addColumn<QString>("inserted");
    QTest::newRow("a manual variable") << "VariList" << 1 << "[Weight]";
    QTest::newRow("a rate variable") << "RateList" << 1 << "[Rate]";
    // Row 2 of RateList is "Steel price"; double-clicking its description in column 1 still
    // inserts the name.
    QTest::newRow("a rate variable's description") << "RateList" << 2 << "[Steel price]";
    // At Assembly/Overhead the SumList row 0 is "Machining total".
    QTest::newRow("a calculated variable") << "SumList" << 0 << "{Machining total}";
    QTest::newRow("the title row") << "RateList" << -1 << "";
  }
  void variableListDoubleClicks() {
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, inserted);
    Worked world;
    Editor e;
    // Assembly/Overhead is chosen because only there does SumList have rows, so all three lists
    // can be tried.
    e.open("Assembly", "Overhead");
    e.w.show();
    // Mouse events need real geometry, so the window is shown and exposed before clicking.
    QVERIFY(QTest::qWaitForWindowExposed(&e.w));
    e.memo->setPlainText("1+x");
    // "x" is selected, so an inserted name replaces it: "1+x" becomes "1+[Weight]".
    e.select(2, 1);
    QTableView* view = e.list(list.toLatin1());
    if (row < 0) {
      // A double-click on the header, 20 pixels in and halfway down, must insert nothing.
      QTest::mouseDClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                         QPoint(20, view->horizontalHeader()->height() / 2));
    } else {
      // Only the description row clicks in column 1.
      const int column = QTest::currentDataTag() == QByteArray("a rate variable's description") ? 1 : 0;
      const QPoint at = view->visualRect(view->model()->index(row, column)).center();
      // A single click first makes the row current before the double-click, as a real user's does.
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(e.memo->toPlainText(), inserted.isEmpty() ? QString("1+x") : "1+" + inserted);
  }

  void checkFormula_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    // An empty formula fails in red; "[a]+2" passes in green (0, 128, 0); blanks around an
    // operator fail; an unknown variable passes, so the check judges only the shape.
    QTest::newRow("empty") << "" << "Formula is not OK" << QColor(255, 0, 0);
    QTest::newRow("a good shape") << "[a]+2" << "Formula is OK" << QColor(0, 128, 0);
    QTest::newRow("blanks around an operator") << "1 + 2" << "Formula is not OK" << QColor(255, 0, 0);
    QTest::newRow("an unknown variable passes") << "[Nowhere]*2" << "Formula is OK" << QColor(0, 128, 0);
  }
  void checkFormula() {
    QFETCH(QString, formula);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    e.memo->setPlainText(formula);
    e.button("CheckButton")->click();
    QCOMPARE(e.result->text(), shown);
    // The colour is read from the label's WindowText palette role.
    QCOMPARE(e.result->palette().color(QPalette::WindowText), colour);
    // Any typing clears the check's verdict.
    e.type("1");
    QCOMPARE(e.result->text(), QString());
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]"));  // the check saves nothing
  }

  // ---- saving

  void aMarkedFormulaIsSavedBeforeEveryChoice_data() {
    QTest::addColumn<QString>("choice");
    // Every kind of choice saves first, even choosing the same element or model again, or an empty
    // entry.
    QTest::newRow("another element") << "element:Labour";
    QTest::newRow("the same element again") << "element:Material";
    QTest::newRow("the empty element entry") << "element:";
    QTest::newRow("another center") << "center:Assembly";
    QTest::newRow("the same model again") << "model:Bracket";
    QTest::newRow("the empty model entry") << "model:";
  }
  void aMarkedFormulaIsSavedBeforeEveryChoice() {
    QFETCH(QString, choice);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    e.type("+1");
    // Unchecking the adder is saved with the text; the query below expects ModelWCisAdder to be 0.
    e.adder->setChecked(false);
    QVERIFY(e.w.FormulaEdited);
    e.choose(choice);
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]+1"));
    QCOMPARE(GlobalSettings.openDatabase().queryOne("SELECT ModelWCisAdder FROM ModelWC WHERE ModelWCID=:I",
                                                    {{":I", world.id["p.Material"]}})->at(0).toInt(),
             std::int64_t(0));
    // After the save the edit mark is cleared and no dialog has been shown.
    QVERIFY(!e.w.FormulaEdited);
    QVERIFY(dialogs().calls.empty());
  }

  void aLoadedPositionIsNotWrittenBack() {
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    // Meanwhile another editor stores a new text.
    test::sql("UPDATE ModelWC SET ModelWCFormula='[Weight]*3' WHERE ModelWCID=:I", {{":I", world.id["p.Material"]}});
    // Moving on without an edit writes nothing, so the outside change survives and Labour stays as
    // it was.
    e.chooseElement("Labour");
    e.chooseCenter("Assembly");
    QCOMPARE(formulaOf("Material"), QString("[Weight]*3"));
    QCOMPARE(formulaOf("Labour"), QString("[Hours]*[Rate]+{Material sum}"));
  }

  void aFailedSaveKeepsTheChoice_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // The dialog text expected when the position row was deleted before the save.
    const QString gone = "The model position no longer exists; the formula was not saved.";
    // Each of the three kinds of choice is tried with both failures: an update refused by a
    // trigger, and a deleted position row.
    for (const char* choice : {"element:Labour", "center:Assembly", "model:Another"}) {
      QTest::addRow("write fails, %s", choice) << "trigger" << choice << "Error" << "refused";
      QTest::addRow("position gone, %s", choice) << "deleted" << choice << "Formula not saved" << gone;
    }
  }
  void aFailedSaveKeepsTheChoice() {
    QFETCH(QString, failure);
    QFETCH(QString, choice);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    e.type("+1");
    // The trigger aborts every UPDATE on ModelWC with the message "refused", which the dialog text
    // must contain.
    if (failure == "trigger")
      test::sql("CREATE TRIGGER refuse BEFORE UPDATE ON ModelWC BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
      test::sql("DELETE FROM ModelWC WHERE ModelWCID=:I", {{":I", world.id["p.Material"]}});
    e.choose(choice);

    // Exactly one message, with the caption and text of the row.
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, caption);
    QVERIFY2(messages[0].text.contains(text), qPrintable(messages[0].text));
    // The previous choice, the typed text and the mark stay.
    QCOMPARE(e.models->currentText(), QString("Bracket"));
    QCOMPARE(e.centers->currentText(), QString("Machining"));
    QCOMPARE(e.elements->currentText(), QString("Material"));
    QCOMPARE(e.memo->toPlainText(), QString("[Weight]*[Steel price]+1"));
    QVERIFY(e.w.FormulaEdited);
    QVERIFY(e.w.findChild<QWidget*>("FormulaEditGroup")->isEnabled());

    // Once the write works again, the next choice saves it; a position that is gone
    // cannot take the text, so the next choice goes on without it (no endless refusal).
    if (failure == "trigger") test::sql("DROP TRIGGER refuse");
    // The next choice after a failure, once the trigger is dropped or with the row still gone.
    e.chooseElement("Labour");
    // Only the trigger case can check the stored text; in the other case there is no row to read.
    if (failure == "trigger") QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]+1"));
    QCOMPARE(e.elements->currentText(), QString("Labour"));
    QCOMPARE(e.memo->toPlainText(), QString("[Hours]*[Rate]+{Material sum}"));
    QVERIFY(!e.w.FormulaEdited);
    // Still one message in all: the second attempt reports nothing new.
    QCOMPARE(dialogs().of("message").size(), size_t(1));
  }

  void closingDiscardsTheEdit() {
    Worked world;
    // Made on the heap so the window can be destroyed right after Cancel, proving that neither
    // Cancel nor destruction saves the edit.
    auto* e = new Editor;
    e->open("Machining", "Material");
    e->type("+1");
    e->button("CalcCancel")->click();
    delete e;
    // The typed "+1" was discarded.
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]"));
  }

  void aVanishedPositionShowsNothing() {
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    // The Labour row is deleted while the window is open.
    test::sql("DELETE FROM ModelWC WHERE ModelWCID=:I", {{":I", world.id["p.Labour"]}});
    e.chooseElement("Labour");
    QVERIFY(!e.w.findChild<QWidget*>("FormulaEditGroup")->isEnabled());
    QCOMPARE(e.memo->toPlainText(), QString());
    // Choosing the deleted position leaves the formula group off, the memo empty and the SumList
    // empty.
    QCOMPARE(e.names("SumList"), QStringList{});
  }

  void twoEditorsAtOnce() {
    Worked world;
    // Two windows on the same file.
    Editor a, b;
    a.open("Machining", "Material");
    b.open("Machining", "Material");
    a.type("*2");
    a.chooseElement("Labour");
    // The first window's edit is saved when it moves on.
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]*2"));
    // The second editor still shows the old text, unchanged: moving on writes nothing.
    b.chooseElement("Labour");
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]*2"));
    // Each keeps its own choice.
    a.chooseCenter("Assembly");
    QCOMPARE(b.centers->currentText(), QString("Machining"));
    // The second window shows the Labour formula it loaded on its own choice.
    QCOMPARE(b.memo->toPlainText(), QString("[Hours]*[Rate]+{Material sum}"));
  }

  void anEditorKeepsTheFileItWasOpenedOn() {
    Worked world;
    // The file path is taken before the global setting changes.
    const std::string fileA = GlobalSettings.DataBaseDir;
    Editor e;
    const std::string fileB = env().path("other.db");
    createBaseTables(fileB);
    // Changing the global file after the window exists must not redirect it.
    GlobalSettings.DataBaseDir = fileB;
    // The window still reports the file it was built on.
    QCOMPARE(e.w.databasePath(), fileA);
    e.open("Machining", "Material");
    e.type("+5");
    e.chooseElement("Labour");
    // The save lands in the first file, read explicitly by path.
    QCOMPARE(formulaOf("Material", fileA), QString("[Weight]*[Steel price]+5"));
    // The second file, freshly created, has no positions written into it.
    QCOMPARE(Database(fileB).queryOne("SELECT count(*) FROM ModelWC")->at(0).toInt(), std::int64_t(0));
    // The center total name still comes from the first file.
    QCOMPARE(e.sumCenter->text(), QString("Machining total"));
  }

  // ---- checks

  void checkModelJumpsToTheChosenPosition() {
    Worked world;
    Editor e;
    std::vector<TQuoteErrorList> seen;
    // Replaces the model-tree opener with a stub that checks the parent, records the entries and
    // returns a choice. 2 and 1 count the empty entries: center 2 of "", Machining, Assembly,
    // Painting is Assembly, and element 1 of "", Overhead is Overhead.
    windowOpeners().modelTree = [&](QWidget* parent, const std::vector<TQuoteErrorList>& entries) {
      // QCOMPARE returns on failure, so it runs inside a void lambda; the outer lambda must return
      // a ModelTreeChoice.
      [&] { QCOMPARE(parent, static_cast<QWidget*>(&e.w)); }();
      seen = entries;
      return ModelTreeChoice{mrOK, 2, 1};
    };
    e.open("Machining", "Material");
    // The trailing "+" leaves the formula in a bad shape; it is saved anyway.
    e.type("+");  // a marked formula is saved first, checked or not
    e.button("ModelCheckButton")->click();
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]+"));
    QCOMPARE(seen.size(), size_t(4));
    // The stub receives four entries, of which the first and last are marked as having an error.
    QVERIFY(seen[0].HasError && !seen[1].HasError && !seen[2].HasError && seen[3].HasError);
    QCOMPARE(e.centers->currentText(), QString("Assembly"));
    QCOMPARE(e.elements->currentText(), QString("Overhead"));
    QCOMPARE(e.memo->toPlainText(), QString("{Machining total}*[Overhead rate]"));
    // After the jump the SumList is that of Assembly/Overhead.
    QCOMPARE(e.names("SumList"), (QStringList{"Machining total", "Material sum"}));
  }

  void checkModelCancelledLeavesTheWindow() {
    Worked world;
    Editor e;
    // A default-built choice leaves the window as it was.
    windowOpeners().modelTree = [](QWidget*, const std::vector<TQuoteErrorList>&) { return ModelTreeChoice{}; };
    e.open("Machining", "Labour");
    e.button("ModelCheckButton")->click();
    QCOMPARE(e.elements->currentText(), QString("Labour"));
    QCOMPARE(e.memo->toPlainText(), QString("[Hours]*[Rate]+{Material sum}"));
    // A position beyond a list leaves that list on its empty entry.
    windowOpeners().modelTree = [](QWidget*, const std::vector<TQuoteErrorList>&) {
      // Center 1 is Machining; element 9 is beyond the element list.
      return ModelTreeChoice{mrOK, 1, 9};
    };
    e.button("ModelCheckButton")->click();
    QCOMPARE(e.centers->currentText(), QString("Machining"));
    QCOMPARE(e.elements->currentIndex(), 0);
    // With the element on its empty entry, the formula group is off.
    QVERIFY(!e.w.findChild<QWidget*>("FormulaEditGroup")->isEnabled());
  }

  // The jump runs the three choices one after the other; when the first fails (the file
  // is gone once the tree has closed), its error is reported once and the others do not
  // run.
  void checkModelStopsAtAFailedChoice() {
    Worked world;
    Editor e;
    windowOpeners().modelTree = [](QWidget*, const std::vector<TQuoteErrorList>&) {
      // The stub deletes the database file before returning, so the choices made after the tree
      // closes fail.
      std::filesystem::remove(GlobalSettings.DataBaseDir);
      return ModelTreeChoice{mrOK, 2, 1};
    };
    e.open("Machining", "Labour");
    e.button("ModelCheckButton")->click();
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    // The failed first choice is reported with the "Error" caption.
    QCOMPARE(messages[0].caption, QString("Error"));
    // Neither the center nor the element changes.
    QCOMPARE(e.centers->currentText(), QString("Machining"));
    QCOMPARE(e.elements->currentText(), QString("Labour"));
  }

  void checkVariablesSavesOnlyAnEdit() {
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    // An outside change; pressing checkVars without an edit must not overwrite it.
    test::sql("UPDATE ModelWC SET ModelWCFormula='[Weight]*3' WHERE ModelWCID=:I", {{":I", world.id["p.Material"]}});
    e.button("checkVars")->click();
    QCOMPARE(formulaOf("Material"), QString("[Weight]*3"));
    e.type("+2");
    e.button("checkVars")->click();
    // With an edit, checkVars saves the window's own text, replacing the outside change, and
    // clears the mark.
    QCOMPARE(formulaOf("Material"), QString("[Weight]*[Steel price]+2"));
    QVERIFY(!e.w.FormulaEdited);
  }

  void traceLines() {
    Worked world;
    QStringList lines;
    // Collects every trace line written while the window is built and a position is opened.
    setTraceSink([&](std::string_view line) { lines << QString::fromUtf8(line.data(), int(line.size())); });
    Editor e;
    e.open("Assembly", "Overhead");
    const QString wc = QString::number(world.id["Assembly"]), ce = QString::number(world.id["Overhead"]);
    const QString m = QString::number(world.id["Bracket"]);
    // Exactly these three lines; the ids are built from the worked model's map, so the expected
    // text follows whatever ids the builder gave.
    QCOMPARE(lines, (QStringList{"Value:" + wc + "!...2...SWC:" + wc, "Value:" + ce + "!...",
                                 "SELECT * FROM CalcVariable LEFT JOIN Variables ON CalcVarVarID=VariableID WHERE "
                                 "CalcVarModel=" + m + " AND CalcVarWC=" + wc + " AND CalcVarCE=" + ce}));
  }

  // ---- calculated variables

  void namingTheCenterTotal() {
    Worked world;
    Editor e;
    // Assembly has no named total, and no element is chosen.
    e.open("Assembly", "");
    // The description stays closed while the total has no name.
    QVERIFY(!e.sumCenterDescription->isEnabled());
    e.sumCenter->setText("Total A");
    Editor::leave(e.sumCenter);
    const QString model = QString::number(world.id["Bracket"]);
    // Leaving the name field stores it with an empty description, the model id and -1 as element.
    QCOMPARE(calcNames().last(), "Total A||" + model + "|-1");
    QVERIFY(e.sumCenterDescription->isEnabled());
    e.sumCenterDescription->setText("Tom's");
    // Return in the description field stores it as well.
    QTest::keyClick(e.sumCenterDescription, Qt::Key_Return);
    QCOMPARE(calcNames().last(), "Total A|Tom's|" + model + "|-1");
    // Emptied: gone, and the description closes again.
    e.sumCenter->clear();
    Editor::leave(e.sumCenter);
    // The emptied name no longer appears among the calculated variables.
    QVERIFY(!calcNames().join(",").contains("Total A"));
    QCOMPARE(e.sumCenterDescription->text(), QString());
    QVERIFY(!e.sumCenterDescription->isEnabled());
  }

  void renamingAResultLeavesFormulasAlone() {
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    QCOMPARE(e.sumElement->text(), QString("Material sum"));
    // Renames the Material result through the field.
    e.sumElement->setText("Steel sum");
    Editor::leave(e.sumElement);
    // The new name is stored with an empty description.
    QVERIFY(calcNames().join(",").contains("Steel sum||"));
    // Formulas that use the old name keep it, and no dialog asks about them.
    QCOMPARE(formulaOf("Labour"), QString("[Hours]*[Rate]+{Material sum}"));
    QVERIFY(dialogs().calls.empty());
  }

  void aTakenNameIsRefused_data() {
    QTest::addColumn<QString>("name");
    // Names taken by a manual variable, a rate variable or the model's other calculated variable.
    QTest::newRow("a manual variable") << "Hours";
    QTest::newRow("a rate variable") << "Rate";
    QTest::newRow("the model's other result") << "Machining total";
  }
  void aTakenNameIsRefused() {
    QFETCH(QString, name);
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    const QStringList before = calcNames();
    e.sumElement->setText(name);
    Editor::leave(e.sumElement);
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].caption, QString("Variable Exists"));
    QCOMPARE(messages[0].text, QString("This name already exists!"));
    // The field goes back to the stored name, and nothing in the file changes.
    QCOMPARE(e.sumElement->text(), QString("Material sum"));
    QCOMPARE(calcNames(), before);
  }

  void nameFilters() {
    Worked world;
    Editor e;
    e.open("Machining", "Material");
    // Right after a choice a refused paste brings back the stored name.
    e.sumElement->setText("x]");
    QCOMPARE(e.sumElement->text(), QString("Material sum"));
    // A lone refused character leaves the total's field empty.
    e.sumCenter->setText("{");
    QCOMPARE(e.sumCenter->text(), QString());
    e.sumElement->clear();
    // Typed brackets and braces are dropped one by one: "a[b}" becomes "ab".
    QTest::keyClicks(e.sumElement, "a[b}");
    QCOMPARE(e.sumElement->text(), QString("ab"));
    // Once the field has been typed in, a pasted brace is dropped instead of the whole paste being
    // refused.
    e.sumElement->setText("a{b");
    QCOMPARE(e.sumElement->text(), QString("ab"));
  }

  void aFailedNameWriteIsReportedAndReloaded() {
    Worked world;
    Editor e;
    e.open("Assembly", "Overhead");
    // The trigger aborts every insert into CalcVariable, so no new name can be stored.
    test::sql("CREATE TRIGGER refuse BEFORE INSERT ON CalcVariable BEGIN SELECT RAISE(ABORT, 'refused'); END");
    e.sumCenter->setText("Assembly total");
    Editor::leave(e.sumCenter);
    e.sumElement->setText("Overhead sum");
    Editor::leave(e.sumElement);
    const auto messages = dialogs().of("message");
    // Each failed write is reported on its own.
    QCOMPARE(messages.size(), size_t(2));
    QCOMPARE(messages[0].caption, QString("Error"));
    QCOMPARE(messages[1].caption, QString("Error"));
    // After a failure both fields are reloaded from the file, where nothing was stored.
    QCOMPARE(e.sumCenter->text(), QString());
    QCOMPARE(e.sumElement->text(), QString());
    // Still only the two calculated variables of the worked model.
    QCOMPARE(calcNames().size(), 2);
  }

  void availableCalculatedVariables_data() {
    QTest::addColumn<QString>("center");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("expected");
    // A position sees the results of earlier positions in its center and the totals and results of
    // earlier centers, but not its own center's total.
    QTest::newRow("first position") << "Machining" << "Material" << QStringList{};
    QTest::newRow("second position: the first one's result") << "Machining" << "Labour" << QStringList{"Material sum"};
    QTest::newRow("next center: its total and results")
        << "Assembly" << "Overhead" << QStringList{"Machining total", "Material sum"};
  }
  void availableCalculatedVariables() {
    QFETCH(QString, center);
    QFETCH(QString, element);
    QFETCH(QStringList, expected);
    Worked world;
    Editor e;
    e.open(center, element);
    QCOMPARE(e.names("SumList"), expected);
  }

  // ---- the window among others

  void menuOpensOneMoreEditorPerClickAndClosingTheMainWindowEndsAll() {
    Worked world;
    // A QPointer lets the test check at the end that the editor was deleted.
    QPointer<TWMain> main = new TWMain;
    main->show();
    QAction* entry = nullptr;
    // The menu entry is found by its text.
    for (QAction* a : main->findChildren<QAction*>())
      if (a->text() == "Quote Calculation") entry = a;
    QVERIFY(entry && entry->isEnabled());
    // Each trigger opens a new editor, so two triggers give two children of the main window.
    entry->trigger();
    entry->trigger();
    const auto editors = main->findChildren<TFormulaWindow*>();
    QCOMPARE(editors.size(), qsizetype(2));
    QPointer<TFormulaWindow> first = editors[0];
    // Each editor is a separate top-level window that deletes itself when closed.
    QVERIFY(first->isVisible() && first->isWindow() && first->testAttribute(Qt::WA_DeleteOnClose));
    // Closing the main window ends the program's event loop, editors open or not.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    bool timedOut = false;
    // Queued with a zero timeout so the main window closes from inside the event loop started
    // below.
    QTimer::singleShot(0, main, [&] { main->close(); });
    QTimer guard;  // ends the loop should the program not end
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    guard.start(5000);
    // An exit code of 0 means the loop ended by quitting rather than through the guard's exit(1).
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!timedOut);
    // Deleting the main window also deletes its child editors, which empties the QPointer.
    delete main;
    QVERIFY(!first);
  }

  void keys() {
    Worked world;
    Editor e;
    e.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.w));
    e.open("Machining", "Material");
    // Tab goes down the choices, through each name and its description on the way.
    e.centers->setFocus();
    QStringList walked;
    // Seven Tabs from the center combo, recording the object name of each widget reached.
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"SumCenter", "SumCenterDescription", "DBCostElement", "isAdder", "SumElement",
                                  "SumElementDescription", "CalcString"}));
    // The memo takes no Tab: it moves on.
    QTest::keyClick(e.memo, Qt::Key_Tab);
    // The memo text stays as loaded: Tab inserted nothing.
    QCOMPARE(e.memo->toPlainText(), QString("[Weight]*[Steel price]"));
    QVERIFY(!e.memo->hasFocus());
    // Escape leaves the window open.
    QTest::keyClick(&e.w, Qt::Key_Escape);
    QVERIFY(e.w.isVisible());
  }
};

QTEST_MAIN(TestFormulaWindow)
#include "tst_Wformulas.moc"
