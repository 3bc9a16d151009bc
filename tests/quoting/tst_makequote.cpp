// "Create New Quote": creating a quote from a model, and editing a stored quote's header.

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include "app/WindowOpeners.h"
#include "core/Globals.h"
#include "ui/LookupCombo.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/makequote.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// The colours the check label's text takes: green under "Model is complete!" and red under "Model
// is not complete!", compared with the label's WindowText palette colour in
// enablingRuleAndCheckColour.
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// "Bracket" (complete: one position on [Weight]), "Frame" (complete: [Weight] and [Hours]),
// "Broken" (a formula that fails the check) over one center; a package "Fleet".
struct World {
  // Keys of the three models and of the package; fleet is 0 at first and set only after the
  // package row exists.
  std::int64_t bracket, frame, broken, fleet;
};

// Seeds one center, two cost elements and two manual variables, then the three models with one
// center each; "Broken" gets "[Weight]*", a formula ending in an operator, so the form's
// completeness check fails on it. Each window made after this lists these rows, which is why every
// test builds the world before constructing a form.
World buildWorld() {
  ModelBuilder b;
  const auto wc = b.center("Machining");
  const auto material = b.costElement("Material");
  const auto labour = b.costElement("Labour");
  b.manualVariable("Weight");
  b.manualVariable("Hours");
  // The models are made in the order Bracket, Frame, Broken, and the tests use key 1 for Bracket,
  // so keys start at 1 in the empty tables each test begins with.
  World w{b.model("Bracket"), b.model("Frame"), b.model("Broken"), 0};
  b.modelCenter(w.bracket, wc);
  b.position(w.bracket, wc, material, "[Weight]*2");
  b.modelCenter(w.frame, wc);
  b.position(w.frame, wc, material, "[Weight]*2");
  b.position(w.frame, wc, labour, "[Hours]*3");
  b.modelCenter(w.broken, wc);
  b.position(w.broken, wc, material, "[Weight]*");
  // The package description appears after the name in the list as "Fleet : trucks".
  w.fleet = b.package("Fleet", "trucks");
  return w;
}

// Looks a child up by object name and type; findChild gives null when none matches, and the tests
// dereference the result at once, so a renamed widget fails as a crash, not as a failed compare.
template <class W = QWidget>
W* child(QWidget& w, const char* name) {
  return w.findChild<W*>(name);
}

// The object names the form's widgets must carry for these tests to find them.
LookupCombo* models(QWidget& w) { return child<LookupCombo>(w, "QuoteModel"); }
LookupCombo* packages(QWidget& w) { return child<LookupCombo>(w, "PackageSel"); }
QLabel* modelCheck(QWidget& w) { return child<QLabel>(w, "lb_modelok"); }

// Chooses the model (or package) with this key as the open list would.
void chooseModel(TNewQuoteForm& w, qint64 key) {
  // The close-up handler is called directly after setting the key, so the completeness check, the
  // label and the enabling rule run just as after a choice in the open list.
  models(w)->setKey(key);
  w.QuoteModelCloseUp();
}

void fill(TNewQuoteForm& w, const QString& name, const QString& description, qint64 model) {
  // Name and description are set before the model is chosen, so the handler that runs on the model
  // choice sees all three values.
  edit(w, "QuoteName")->setText(name);
  edit(w, "QuoteDescription")->setText(description);
  chooseModel(w, model);
}

QStringList entries(LookupCombo* box) {
  // Includes the empty entry at index 0, which is why the expected lists start with "".
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Every header as "name|description|date|model|package|currency".
QStringList headers() {
  // queryRows joins each row's columns with "|"; a quote without a package shows -1 there and the
  // currency column is empty in every expected row, e.g. "Q1|first|<today>|1|-1|".
  return queryRows("SELECT QS_Name, QS_Description, QS_Date, QS_Model, QS_Package, QS_Currency FROM QuoteSetup "
                   "ORDER BY QS_ID");
}

// The lines of a quote as "name|value" in line order, and with their ids.
QStringList lines(qint64 quote) {
  // Lines are compared in QuoteOrder, so the expected lists also check their order, not only their
  // values.
  return queryRows("SELECT QuoteVariableName, QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder",
                   {{":Q", quote}});
}
// The ids let a test tell lines that were kept apart from lines deleted and made again with the
// same names and values.
QStringList linesWithIds(qint64 quote) {
  return queryRows("SELECT QuoteID, QuoteVariableName, QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q "
                   "ORDER BY QuoteOrder",
                   {{":Q", quote}});
}

// Same yyyy-MM-dd form as QS_Date, so a header saved with the untouched date control compares
// equal to this.
QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// A stored quote of `model` with its lines, Weight = 4 and the total 8.
qint64 storedQuote(qint64 model, qint64 package = -1) {
  // SaveQuoteHeader with -1 inserts a new header, and LineSync::Always makes its lines from the
  // model. The two UPDATEs have no QuoteSetupID filter, so they change every stored quote's lines,
  // not only this one; for Bracket, Weight becomes 4 and the "Machining Total" line holds 8
  // ([Weight]*2 = 4*2), as updateHeader's expected lines show.
  Database db = GlobalSettings.openDatabase();
  const auto id = SaveQuoteHeader(db, -1, {"Q7", "Seven", "2023-11-30", model, package}, LineSync::Always);
  db.exec("UPDATE Quote SET QuoteVariableValue=4 WHERE QuoteVariableName='Weight'");
  db.exec("UPDATE Quote SET QuoteVariableValue=8 WHERE QuoteVarType=4");
  return id;
}

}  // namespace

// The slots rely on each one starting with empty tables: they expect exactly one header after a
// create, and expect the first new quote to get id 1.
class TestMakeQuote : public WindowTest {
  Q_OBJECT

 private slots:
  // Create mode: QS_ID is -1, no model key (-1), today's date, an empty check label, "Create
  // Quote" disabled and "Update Header" hidden.
  void opensInCreateMode() {
    buildWorld();
    TNewQuoteForm w;
    QCOMPARE(w.windowTitle(), QString("Create New Quote"));
    const QSize size = w.size();
    // The window keeps a fixed size, so a resize request leaves it as it was.
    w.resize(size + QSize(100, 100));
    QCOMPARE(w.size(), size);  // it cannot be resized
    QCOMPARE(entries(models(w)), QStringList({"", "Bracket", "Broken", "Frame"}));
    QCOMPARE(entries(packages(w)), QStringList({"", "Fleet : trucks"}));
    QCOMPARE(models(w)->key(), -1);
    QCOMPARE(child<QDateEdit>(w, "QuoteDate")->date(), QDate::currentDate());
    QVERIFY(modelCheck(w)->text().isEmpty());
    QCOMPARE(w.QS_ID, -1);
    QVERIFY(!button(w, "btn_createquote")->isEnabled());
    QVERIFY(button(w, "btn_updateheader")->isHidden());
    for (QPushButton* b : w.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
    QCOMPARE(helpKeywordFor(edit(w, "QuoteName")), QString("html/CreateQuote.html"));
    QVERIFY(dialogs().calls.empty());
  }

  // Versions of a model share its name; where a name repeats the entries tell them apart.
  void modelVersionsAreTold() {
    buildWorld();
    ModelBuilder b;
    // A second version of "Frame"; from then on both Frame entries carry their version number
    // while the unique names stay bare.
    b.model("Frame", "EUR", 2);
    TNewQuoteForm w;
    QCOMPARE(entries(models(w)), QStringList({"", "Bracket", "Broken", "Frame (version 1)", "Frame (version 2)"}));
  }

  // Every row first chooses the complete "Bracket", then its own model.
  void enablingRuleAndCheckColour_data() {
    // Each row gives the three edit values and what the create button, the check label and its
    // colour must then show.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("complete model") << "Q1" << "Bracket" << "Bracket" << true << "Model is complete!" << kGreen;
    QTest::newRow("empty description") << "Q1" << "" << "Bracket" << false << "Model is complete!" << kGreen;
    QTest::newRow("empty name") << "" << "Bracket" << "Frame" << false << "Model is complete!" << kGreen;
    QTest::newRow("failing formula") << "Q1" << "Bracket" << "Broken" << false << "Model is not complete!" << kRed;
    // With no model chosen the label is empty and no colour is checked, so the row gives an
    // invalid QColor.
    QTest::newRow("no model") << "Q1" << "Bracket" << "" << false << "" << QColor();
  }
  void enablingRuleAndCheckColour() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, model);
    QFETCH(bool, enabled);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    buildWorld();
    TNewQuoteForm w;
    // Key 1 is "Bracket", so every row passes through a complete model first; choosing the row's
    // model by its text then shows that the check follows a change of model, including to no
    // model.
    fill(w, name, description, 1);
    models(w)->setCurrentText(model);
    w.QuoteModelCloseUp();
    QCOMPARE(button(w, "btn_createquote")->isEnabled(), enabled);
    QCOMPARE(modelCheck(w)->text(), label);
    // Only rows with a valid colour check it; "no model" has none.
    if (colour.isValid()) QCOMPARE(modelCheck(w)->palette().color(QPalette::WindowText), colour);
    QCOMPARE(w.ModelComplete, label == "Model is complete!");
    QVERIFY(button(w, "btn_updateheader")->isHidden());
    // The rule follows the edits as they change.
    edit(w, "QuoteName")->setText(name.isEmpty() ? "Q1" : "");
    QCOMPARE(button(w, "btn_createquote")->isEnabled(), name.isEmpty() && !description.isEmpty() && w.ModelComplete);
  }

  void createAsksToEdit_data() {
    // answer is what the question dialog returns; kDismissed stands for the dialog closed without
    // choosing a button.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withPackage");
    QTest::addColumn<bool>("openerSet");
    QTest::newRow("Yes opens the worksheet") << int(mrYes) << true << true;
    QTest::newRow("Yes without a worksheet yet") << int(mrYes) << false << false;
    QTest::newRow("No stays") << int(mrNo) << false << true;
    QTest::newRow("dismissed stays") << int(kDismissed) << true << true;
  }
  void createAsksToEdit() {
    QFETCH(int, answer);
    QFETCH(bool, withPackage);
    QFETCH(bool, openerSet);
    const World world = buildWorld();
    std::vector<qint64> opened;
    // The opener is cleared first so the "Yes without a worksheet yet" row really has none; that
    // row shows "Yes" still closes the window with mrOK.
    quotingOpeners().editQuote = nullptr;
    if (openerSet) quotingOpeners().editQuote = [&](QWidget*, qint64 id) { opened.push_back(id); };
    TNewQuoteForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A description with an apostrophe and double quotes checks that the text is stored exactly as
    // typed.
    fill(w, "Q1", "It's a \"bracket\"", world.bracket);
    if (withPackage) {
      packages(w)->setKey(world.fleet);
      w.PackageSelCloseUp();
    }
    // The fake dialogs hand out queued answers in order; one question is expected here.
    dialogs().answers = {answer};
    w.btn_createquoteClick();

    // The date control was not touched, so the stored date is today's; without a package the
    // header stores -1.
    QCOMPARE(headers(), QStringList({QString("Q1|It's a \"bracket\"|%1|%2|%3|").arg(today()).arg(world.bracket)
                                         .arg(withPackage ? world.fleet : -1)}));
    // Bracket yields four lines: Weight, Material, Machining Total and Price, as updateHeader's
    // "same model" row lists them.
    QCOMPARE(lines(1).size(), 4);
    QCOMPARE(dialogs().calls.size(), size_t(1));
    const DialogCall& q = dialogs().calls[0];
    QCOMPARE(q.kind, QString("question"));
    QCOMPARE(q.caption, QString("Quote created"));
    QCOMPARE(q.text, QString("Quote data created. Do you want to edit the quote now?"));
    QCOMPARE(q.icon, DialogIcon::Confirmation);

    QCOMPARE(w.QS_ID, 1);
    const bool yes = answer == mrYes;
    // The worksheet opener gets the new quote's id only after "Yes", and only when one is
    // registered.
    QCOMPARE(opened, yes && openerSet ? std::vector<qint64>{1} : std::vector<qint64>{});
    QCOMPARE(w.isVisible(), !yes);
    if (yes) {
      // "Yes" ends the dialog with mrOK; "No" and a dismissed question leave it open in header
      // mode for the new quote.
      QCOMPARE(w.result(), int(mrOK));
    } else {
      // From here on the window edits the new quote's header.
      QVERIFY(!button(w, "btn_updateheader")->isHidden());
      QVERIFY(button(w, "btn_updateheader")->isEnabled());
    }
  }

  // "No", then a changed name and "Create Quote" again: the same quote, renamed; its
  // lines keep their ids and input values.
  void createAgainRenamesTheSameQuote() {
    const World world = buildWorld();
    TNewQuoteForm w;
    fill(w, "Q1", "first", world.bracket);
    // Each "Create Quote" asks the question once, so two "No" answers are queued for the two
    // clicks.
    dialogs().answers = {mrNo, mrNo};
    w.btn_createquoteClick();
    // An input value is typed into the stored lines, so the later compare shows that the second
    // create keeps values and does not regenerate lines.
    sql("UPDATE Quote SET QuoteVariableValue=4 WHERE QuoteVariableName='Weight'");
    const QStringList before = linesWithIds(1);
    QCOMPARE(before.size(), 4);
    // section('|', 1) drops the leading id, leaving "name|value".
    QCOMPARE(before[0].section('|', 1), QString("Weight|4"));

    edit(w, "QuoteName")->setText("Q1 renamed");
    w.btn_createquoteClick();
    QCOMPARE(headers(), QStringList({QString("Q1 renamed|first|%1|%2|-1|").arg(today()).arg(world.bracket)}));
    // Same ids and values: the second click updated header 1 in place instead of inserting a
    // second quote.
    QCOMPARE(linesWithIds(1), before);
    QCOMPARE(dialogs().of("question").size(), size_t(2));
  }

  void headerModeLoadsTheStoredHeader() {
    const World world = buildWorld();
    // Stored with the package, so loading shows that the package key and its list entry come back
    // too.
    const qint64 id = storedQuote(world.bracket, world.fleet);
    TNewQuoteForm w;
    // Loading a stored header switches the window to header mode: QS_ID becomes the stored id and
    // "Update Header" appears.
    w.FillUpValues(id);
    QCOMPARE(w.QS_ID, id);
    QCOMPARE(edit(w, "QuoteName")->text(), QString("Q7"));
    QCOMPARE(edit(w, "QuoteDescription")->text(), QString("Seven"));
    QCOMPARE(models(w)->currentText(), QString("Bracket"));
    QCOMPARE(w.ModelID, world.bracket);
    QCOMPARE(w.PackageID, world.fleet);
    QCOMPARE(packages(w)->currentText(), QString("Fleet : trucks"));
    QCOMPARE(child<QDateEdit>(w, "QuoteDate")->date(), QDate(2023, 11, 30));
    QCOMPARE(modelCheck(w)->text(), QString("Model is complete!"));
    QVERIFY(!button(w, "btn_updateheader")->isHidden());
    QVERIFY(button(w, "btn_updateheader")->isEnabled());
    // Both buttons are on because the loaded name, description and model meet the same rule as in
    // create mode.
    QVERIFY(button(w, "btn_createquote")->isEnabled());
    QCOMPARE(w.windowTitle(), QString("Create New Quote"));
  }

  // Same model: the header only, lines and values untouched. Another model: its lines,
  // with the values of the lines that are still there.
  void updateHeader_data() {
    // otherModel switches the stored Bracket quote to Frame before the update; expectedLines are
    // the quote's lines afterwards.
    QTest::addColumn<bool>("otherModel");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::newRow("same model") << false << QStringList{"Weight|4", "Material|", "Machining Total|8", "Price|"};
    QTest::newRow("other model")
        << true << QStringList{"Weight|4", "Material|", "Hours|", "Labour|", "Machining Total|", "Price|"};
  }
  void updateHeader() {
    QFETCH(bool, otherModel);
    QFETCH(QStringList, expectedLines);
    const World world = buildWorld();
    const qint64 id = storedQuote(world.bracket);
    TNewQuoteForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.FillUpValues(id);
    edit(w, "QuoteName")->setText("Q8");
    // A leap day, stored as "2024-02-29".
    child<QDateEdit>(w, "QuoteDate")->setDate(QDate(2024, 2, 29));
    if (otherModel) chooseModel(w, world.frame);
    // Updating shows no dialog and leaves the window open, unlike a create.
    w.btn_updateheaderClick();

    const qint64 model = otherModel ? world.frame : world.bracket;
    // storedQuote was given no package here, so -1 is expected.
    QCOMPARE(headers(), QStringList({QString("Q8|Seven|2024-02-29|%1|-1|").arg(model)}));
    QCOMPARE(lines(id), expectedLines);
    QVERIFY(dialogs().calls.empty());
    QVERIFY(w.isVisible());
  }

  // A stored header always names a model whose lines it can have.
  void updateHeaderNeedsACompleteModel_data() {
    QTest::addColumn<QString>("model");
    // An empty text chooses no model; "Broken" is a model whose formula fails the check.
    QTest::newRow("no model") << "";
    QTest::newRow("incomplete model") << "Broken";
  }
  void updateHeaderNeedsACompleteModel() {
    QFETCH(QString, model);
    const World world = buildWorld();
    const qint64 id = storedQuote(world.bracket);
    const QStringList before = headers();
    const QStringList linesBefore = lines(id);
    TNewQuoteForm w;
    w.FillUpValues(id);
    models(w)->setCurrentText(model);
    w.QuoteModelCloseUp();
    QVERIFY(!button(w, "btn_updateheader")->isHidden());
    QVERIFY(!button(w, "btn_updateheader")->isEnabled());
    QVERIFY(!button(w, "btn_createquote")->isEnabled());
    // The handlers are called directly while the buttons are disabled; the unchanged header and
    // lines show the handlers themselves refuse, not only the buttons.
    w.btn_updateheaderClick();
    w.btn_createquoteClick();
    QCOMPARE(headers(), before);
    QCOMPARE(lines(id), linesBefore);
  }

  void headerWhoseModelIsGoneCannotBeStored() {
    const World world = buildWorld();
    const qint64 id = storedQuote(world.bracket);
    // 99 is a key none of the three seeded models has, so the stored header points at no model.
    sql("UPDATE QuoteSetup SET QS_Model=99");
    TNewQuoteForm w;
    w.FillUpValues(id);
    // Loading such a header leaves no model chosen and no check text, so it cannot be stored back
    // until a model is picked.
    QCOMPARE(w.ModelID, -1);
    QCOMPARE(models(w)->currentText(), QString());
    QVERIFY(modelCheck(w)->text().isEmpty());
    QVERIFY(!button(w, "btn_updateheader")->isEnabled());
  }

  // A failing write is reported; nothing is half written and the window goes on. (Every
  // way the store can fail is tested with the store.)
  void failures_data() {
    QTest::addColumn<bool>("headerMode");
    // trigger is SQLite SQL run before the click; error is text the error dialog must contain.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("error");
    QTest::newRow("line insert fails") << false
        << "CREATE TRIGGER t BEFORE INSERT ON Quote BEGIN SELECT RAISE(ABORT, 'no lines'); END" << "no lines";
    // RAISE(IGNORE) makes the header UPDATE change no row without an error, which the form reports
    // with its own message.
    QTest::newRow("update changes no row") << true
        << "CREATE TRIGGER t BEFORE UPDATE ON QuoteSetup BEGIN SELECT RAISE(IGNORE); END"
        << "The quote header no longer exists in the database; nothing was saved.";
  }
  void failures() {
    QFETCH(bool, headerMode);
    QFETCH(QString, trigger);
    QFETCH(QString, error);
    const World world = buildWorld();
    // -1 is the QS_ID expected in create mode, where no header is loaded.
    const qint64 id = headerMode ? storedQuote(world.bracket) : -1;
    TNewQuoteForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // In header mode, "Create Quote" writes to the loaded header, so the UPDATE trigger is the one
    // that fires.
    if (headerMode) w.FillUpValues(id);
    fill(w, "Q1", "Bracket", world.frame);
    // The trigger is created after the form is filled, so choosing the model is not affected by
    // it.
    sql(trigger.toStdString());
    const QStringList before = headers();
    // All lines of all quotes, to show that the failed write left no partial rows.
    const QStringList linesBefore = queryRows("SELECT * FROM Quote");
    w.btn_createquoteClick();

    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Error"));
    // Contains rather than equals, since the dialog text can carry more than the database message;
    // the actual text is printed when it fails.
    QVERIFY2(dialogs().calls[0].text.contains(error), qPrintable(dialogs().calls[0].text));
    QCOMPARE(headers(), before);
    QCOMPARE(queryRows("SELECT * FROM Quote"), linesBefore);
    // QS_ID stays -1 in create mode and the loaded id in header mode.
    QCOMPARE(w.QS_ID, id);
    QVERIFY(w.isVisible());
    QCOMPARE(button(w, "btn_updateheader")->isHidden(), !headerMode);

    // Once the cause is gone, "Create Quote" stores one quote.
    if (!headerMode) {
      // With the trigger gone and "No" queued, a second click stores a single header and the
      // window takes id 1.
      sql("DROP TRIGGER t");
      dialogs().answers = {mrNo};
      w.btn_createquoteClick();
      QCOMPARE(headers().size(), 1);
      QCOMPARE(w.QS_ID, 1);
    }
  }

  // The model lost its positions after it was checked: the two dialogs, the window
  // closes, and nothing is stored.
  void refusedLineGenerationClosesWithTwoDialogs() {
    const World world = buildWorld();
    TNewQuoteForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fill(w, "Q1", "Bracket", world.bracket);
    // The positions are removed after the form has checked the model, so the check passed but line
    // generation finds nothing.
    sql("DELETE FROM ModelWC WHERE ModelWCModelID=:m", {{":m", world.bracket}});
    w.btn_createquoteClick();

    QCOMPARE(dialogs().calls.size(), size_t(2));
    const DialogCall& first = dialogs().calls[0];
    QCOMPARE(first.caption, QString("Quote not created"));
    QCOMPARE(first.text, QString("The quote could not be created. Please check model and header setup!"));
    QCOMPARE(first.icon, DialogIcon::Error);
    // The error dialog offers a single "Close" button.
    QCOMPARE(first.buttons.size(), size_t(1));
    QCOMPARE(first.buttons[0].caption, QString("Close"));
    const DialogCall& second = dialogs().calls[1];
    QCOMPARE(second.kind, QString("message"));
    QCOMPARE(second.caption, QString("Quote not created"));
    QCOMPARE(second.text, QString("Quote data could not be created. Please try it again!"));
    QCOMPARE(second.icon, DialogIcon::Warning);
    QVERIFY(!w.isVisible());
    QVERIFY(headers().isEmpty());
    // Nothing was stored, so the window keeps QS_ID -1 even though it has closed.
    QCOMPARE(w.QS_ID, -1);
  }

  // Update Header to a model without positions: told once, the window stays, nothing
  // changes.
  void refusedResyncOnUpdateKeepsTheHeader() {
    const World world = buildWorld();
    const qint64 id = storedQuote(world.bracket);
    const QStringList before = headers();
    TNewQuoteForm w;
    w.FillUpValues(id);
    chooseModel(w, world.frame);
    // Frame loses its positions after it was chosen, so the resync on update finds none; a single
    // dialog text is shown and the stored header stays as before.
    sql("DELETE FROM ModelWC WHERE ModelWCModelID=:m", {{":m", world.frame}});
    w.btn_updateheaderClick();
    QCOMPARE(dialogs().texts(), QStringList({"The quote could not be created. Please check model and header setup!"}));
    QCOMPARE(headers(), before);
  }

  // Packages added in the packages window can be chosen at once; a chosen one that was
  // deleted there is no longer chosen.
  void newPackageReadsTheListAgain() {
    const World world = buildWorld();
    int calls = 0;
    // Stands in for the packages window: while "open" it adds "Rail" and deletes the chosen
    // "Fleet", then returns Cancel; the form must pass itself as parent.
    quotingOpeners().packages = [&](QWidget* parent) {
      ++calls;
      Q_ASSERT(parent);
      sql("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('Rail', 'wagons')");
      sql("DELETE FROM Package WHERE Pack_ID=:p", {{":p", world.fleet}});
      return int(mrCancel);
    };
    TNewQuoteForm w;
    packages(w)->setKey(world.fleet);
    w.PackageSelCloseUp();
    QCOMPARE(w.PackageID, world.fleet);
    w.AddNewPackageClick();
    QCOMPARE(calls, 1);
    // The list is read again even though the packages window returned Cancel.
    QCOMPARE(entries(packages(w)), QStringList({"", "Rail : wagons"}));
    QCOMPARE(w.PackageID, -1);
    packages(w)->setCurrentText("Rail : wagons");
    w.PackageSelCloseUp();
    // Rail was inserted right after Fleet, so its key is one above.
    QCOMPARE(w.PackageID, world.fleet + 1);
  }

  // A list changes by a key with the list closed or through its open list, and each such
  // choice, and each closing of the list, runs the handler; the wheel changes nothing.
  void listsAndDateTakeNoStrayInput() {
    const World world = buildWorld();
    TNewQuoteForm w;
    w.show();
    // Waiting for the window to be active lets the key presses reach the focused widgets.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    LookupCombo* box = models(w);
    box->setFocus();
    // Typing "Fr" with the list closed picks "Frame" by its start; QTRY polls until the handler
    // has set ModelID.
    QTest::keyClicks(box, "Fr");
    QVERIFY(!box->view()->isVisible());
    QTRY_COMPARE(w.ModelID, world.frame);
    // One wheel notch down over the list; the key stays Frame.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QCOMPARE(box->key(), world.frame);
    // Back to the empty entry, so one Down in the open list lands on "Bracket".
    box->setKey(LookupCombo::kEmptyKey);

    // Alt+Down opens the list; Down and Return choose the entry after the empty one.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_COMPARE(w.ModelID, world.bracket);
    QCOMPARE(modelCheck(w)->text(), QString("Model is complete!"));
    // Closing without another choice checks again.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    // Breaks every position's formula while the list is open, so the check that runs on closing
    // finds the model incomplete.
    sql("UPDATE ModelWC SET ModelWCFormula='[Weight]*'");
    // Escape closes the list without a new choice; the check still runs again but ModelID is kept.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_COMPARE(modelCheck(w)->text(), QString("Model is not complete!"));
    QCOMPARE(w.ModelID, world.bracket);

    QDateEdit* date = child<QDateEdit>(w, "QuoteDate");
    date->setFocus();
    // Typed digits and Backspace leave the date at today.
    QTest::keyClicks(date, "1999");
    QTest::keyClick(date, Qt::Key_Backspace);
    QCOMPARE(date->date(), QDate::currentDate());
  }

  void escAndCancelClose_data() {
    QTest::addColumn<bool>("esc");
    QTest::newRow("Esc") << true;
    QTest::newRow("Cancel") << false;
  }
  // Esc in the name edit ends the dialog with mrCancel just as the Cancel button does, and nothing
  // is stored.
  void escAndCancelClose() {
    QFETCH(bool, esc);
    buildWorld();
    TNewQuoteForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit(w, "QuoteName")->setFocus();
    if (esc)
      QTest::keyClick(edit(w, "QuoteName"), Qt::Key_Escape);
    else
      button(w, "btn_cancel")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(mrCancel));
    QVERIFY(headers().isEmpty());
  }

  // The real openers: the header editor loads the quote and hands back its result; the
  // main menu opens "Create New Quote" and "Packages".
  void openersAreRegistered() {
    const World world = buildWorld();
    const qint64 id = storedQuote(world.bracket);
    // The main-menu openers and the quoting packages opener must be set before any window is
    // opened.
    QVERIFY(windowOpeners().createQuote);
    QVERIFY(windowOpeners().packages);
    QVERIFY(quotingOpeners().packages);
    QString loaded;
    // A zero-delay timer runs once editHeader's modal loop has started; it reads the loaded name
    // and rejects, so editHeader returns Cancel. If no form is modal, loaded stays empty and the
    // compare fails.
    QTimer::singleShot(0, [&] {
      if (auto* w = qobject_cast<TNewQuoteForm*>(QApplication::activeModalWidget())) {
        loaded = edit(*w, "QuoteName")->text();
        w->reject();
      }
    });
    QCOMPARE(quotingOpeners().editHeader(nullptr, id), int(mrCancel));
    QCOMPARE(loaded, QString("Q7"));
  }
};

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestMakeQuote)
#include "tst_makequote.moc"
