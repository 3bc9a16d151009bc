// Numbers typed key by key, in both locales, into every edit of the windows that takes
// its keys from ui/NumberKeys: the worksheet's value cell, the rate value, the scenario's
// volume cells and default volume, and the formula editor's constant. Either decimal
// mark types the separator; a grouped number keeps its value; a doubled mark keeps the
// separator; and what the typing remembers goes when the text is replaced or the edit
// ends, so an earlier entry never changes the number typed now.

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/Wformulas.h"
#include "app/ratetables.h"
#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "quoting/VolumeFrame.h"
#include "quoting/WorksheetView.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/LookupCombo.h"

using namespace orv;

namespace {

// One number edit of a window, empty and ready to be typed into.
class NumberEdit {
 public:
  virtual ~NumberEdit() = default;
  // The line edit that takes the keys now.
  virtual QLineEdit* edit() = 0;
  // Return ends the edit.
  virtual void done() { QTest::keyClick(edit(), Qt::Key_Return); }
};

// A cell's editor closes with Return; the cell is opened again on what it stored.
class CellEdit : public NumberEdit {
 public:
  QLineEdit* edit() override { return editor_; }
  void done() override {
    NumberEdit::done();
    QTRY_VERIFY(editor_.isNull());
    QCoreApplication::processEvents();
    editor_ = open();
  }

 protected:
  void start() {
    editor_ = open();
    if (editor_) editor_->clear();
  }
  virtual QLineEdit* open() = 0;

 private:
  QPointer<QLineEdit> editor_;
};

// The value cell of a worksheet whose window stores the entry and shows the sheet again.
class WorksheetCell : public CellEdit {
 public:
  WorksheetCell() {
    sheet_.setNumber(0, 0, 12.5);
    view_.setEditRule([](int row, int column) { return row == 0 && column == 0; });
    view_.setEntryHandler([this](int, int, double value) {
      sheet_.setNumber(0, 0, value);
      view_.showSheet(sheet_);
    });
    view_.showSheet(sheet_);
    view_.resize(400, 200);
    view_.show();
    if (QTest::qWaitForWindowExposed(&view_)) start();
  }

 private:
  QLineEdit* open() override {
    const QModelIndex index = view_.model()->index(0, 0);
    view_.setCurrentIndex(index);
    view_.edit(index);
    return qobject_cast<QLineEdit*>(view_.indexWidget(index));
  }
  Worksheet sheet_;
  WorksheetView view_;
};

// "Rate Table Data" with the rate Labour loaded for a new value.
class RateValue : public NumberEdit {
 public:
  RateValue() {
    test::ModelBuilder().rateVariable("Labour");
    form_ = std::make_unique<TRateForm>();
    auto* grid = form_->findChild<QTableView*>("RateGrid");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    form_->RateGridDblClick();
  }
  QLineEdit* edit() override { return form_->findChild<QLineEdit*>("RateValue"); }

 private:
  std::unique_ptr<TRateForm> form_;
};

// A scenario "Base" of package "P1" holding quote A at volume 10, default volume 3,
// shown by `frame` as the first of its package.
void showScenario(TFrmVolume& frame) {
  test::ModelBuilder b;
  const std::int64_t package = b.package("P1");
  const std::int64_t scenario = b.scenario(package, "Base", 3);
  b.scenarioQuote(scenario, b.quote(b.model("M"), "A", "2024-01-01", package), 10);
  Database db = GlobalSettings.openDatabase();
  frame.Init(db, nullptr, scenario, "Base", package, 0, 3);
}

class DefaultVolume : public NumberEdit {
 public:
  DefaultVolume() {
    showScenario(frame_);
    edit()->clear();
  }
  QLineEdit* edit() override { return frame_.findChild<QLineEdit*>("ed_GenVolume"); }

 private:
  TFrmVolume frame_;
};

class VolumeCell : public CellEdit {
 public:
  VolumeCell() {
    showScenario(frame_);
    frame_.show();
    if (QTest::qWaitForWindowExposed(&frame_)) start();
  }
  // An open editor hands its text over as the frame hides: while the frame is whole.
  ~VolumeCell() override { frame_.hide(); }

 private:
  QLineEdit* open() override {
    auto* volumes = frame_.findChild<QTableWidget*>("QuoteVolumes");
    volumes->setCurrentCell(0, 1);
    volumes->editItem(volumes->item(0, 1));
    return volumes->viewport()->findChild<QLineEdit*>();
  }
  TFrmVolume frame_;
};

// The formula editor on a position of a model, so that its Constant edit is enabled.
class Constant : public NumberEdit {
 public:
  Constant() {
    setTraceSink(discardTrace);  // the choices write their trace lines
    test::ModelBuilder b;
    const auto model = b.model("Bracket");
    const auto center = b.center("Machining");
    b.modelCenter(model, center);
    b.position(model, center, b.costElement("Material"), "");
    window_ = std::make_unique<TFormulaWindow>();
    choose("Models", "Bracket", &TFormulaWindow::Modelschange);
    choose("CBWorkCenter", "Machining", &TFormulaWindow::Cbworkcenterchange);
    choose("DBCostElement", "Material", &TFormulaWindow::DBCostElementChange);
  }
  QLineEdit* edit() override { return window_->findChild<QLineEdit*>("ConstValue"); }

 private:
  void choose(const char* combo, const QString& entry, bool (TFormulaWindow::*changed)()) {
    auto* box = window_->findChild<LookupCombo*>(combo);
    box->setCurrentIndex(box->findText(entry));
    (window_.get()->*changed)();
  }
  std::unique_ptr<TFormulaWindow> window_;
};

const QStringList kEdits{"worksheet cell", "rate value", "volume cell", "default volume", "constant"};

std::unique_ptr<NumberEdit> numberEdit(const QString& name) {
  if (name == "worksheet cell") return std::make_unique<WorksheetCell>();
  if (name == "rate value") return std::make_unique<RateValue>();
  if (name == "volume cell") return std::make_unique<VolumeCell>();
  if (name == "default volume") return std::make_unique<DefaultVolume>();
  return std::make_unique<Constant>();
}

// Rows for `edits` in both locales. Steps and text are written for the point locale; the
// comma locale types them with the marks traded and shows the comma.
void addRows(const QStringList& edits, const char* name, const QStringList& steps, const QString& text) {
  for (const QString& edit : edits)
    for (char separator : {'.', ','}) {
      QStringList typed;
      for (const QString& step : steps) typed << test::typedInLocale(step, separator);
      QTest::addRow("%s, %s, %s", name, qPrintable(edit), separator == '.' ? "point" : "comma")
          << edit << separator << typed << QString::fromStdString(test::inLocale(text, separator));
    }
}

void everyEdit(const char* name, const QStringList& steps, const QString& text) { addRows(kEdits, name, steps, text); }

}  // namespace

class TestNumberKeys : public test::WindowTest {
  Q_OBJECT
 private slots:
  void typedKeyByKey_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<char>("separator");
    // t:<typed keys>, p:<pasted text>, s:<text set by the window>, bs (Backspace), left
    // (Left), right (Right), home (Home), end (End), shift+left and shift+right (the
    // selection grows by a character), all (Ctrl+A), done (Return; a cell is opened again)
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");

    // Either mark types the separator.
    everyEdit("one other mark", {"t:1,5"}, "1.5");
    everyEdit("one own mark", {"t:1.5"}, "1.5");
    // A second mark after a group of three digits: the first one was a grouping mark.
    everyEdit("grouped", {"t:12,345.6"}, "12345.6");
    everyEdit("two groups", {"t:1,234,567.8"}, "1234567.8");
    everyEdit("grouped, no decimals", {"t:1,234,567"}, "1234567");
    // Any other second mark is refused, as a second separator always is.
    everyEdit("second separator", {"t:1.2.3"}, "1.23");
    everyEdit("other mark after a typed separator", {"t:1.2,3"}, "1.23");
    everyEdit("doubled mark", {"t:1,,5"}, "1.5");
    everyEdit("mark after one digit", {"t:0,5,"}, "0.5");
    everyEdit("mark after two digits", {"t:12,34,5"}, "12.345");
    everyEdit("mark after four digits", {"t:1,2345,6"}, "1.23456");
    everyEdit("own mark after two digits", {"t:1,23.4"}, "1.234");
    everyEdit("grouping mark after two digits", {"t:1,234,56,7"}, "1234567");
    everyEdit("mark before the end of the text", {"t:1,234", "left", "t:,", "end", "t:5"}, "1.2345");
    // A grouping mark needs a digit before it: a leading mark is the separator.
    everyEdit("leading mark", {"t:,234,5"}, ".2345");
    addRows({"worksheet cell", "rate value", "constant"}, "leading mark after a minus", {"t:-,234,5"}, "-.2345");
    // The separator is deleted with its memory: a pasted one is no grouping mark.
    everyEdit("pasted after a deleted mark", {"t:1,", "bs", "p:.", "t:5,"}, "1.5");
    everyEdit("a deleted digit keeps the typing", {"t:1,235", "bs", "t:4,567"}, "1234567");
    everyEdit("a deleted group ends the grouping", {"t:1,234,", "bs", "bs", "bs", "t:,5"}, "1.5");
    // A new entry starts afresh: a text typed over a selection, a paste, a text set by
    // the window, the end of the edit, an emptied text.
    everyEdit("typed over all of it", {"t:1,234,567", "all", "t:2,5"}, "2.5");
    everyEdit("Return, then typed over all of it", {"t:1,234,567", "done", "all", "t:2,5"}, "2.5");
    everyEdit("Return, then typed on", {"t:1,234,567", "done", "end", "t:,5"}, "1234567.5");
    everyEdit("a paste", {"t:1,2", "p:34", "t:,5"}, "1.2345");
    everyEdit("a text set by the window", {"t:1,2", "s:7.123", "t:,5"}, "7.1235");
    everyEdit("emptied", {"t:1,234,5", "bs", "bs", "bs", "bs", "bs", "t:4,5"}, "4.5");
    // A minus sign: anywhere in a worksheet cell, first only where the edit takes one,
    // nowhere in a volume (the default volume's change filter empties a lone "-").
    addRows({"worksheet cell", "rate value", "constant"}, "minus", {"t:-12,345.6"}, "-12345.6");
    addRows({"volume cell", "default volume"}, "minus", {"t:-12,345.6"}, "12345.6");
    addRows({"worksheet cell", "rate value", "constant"}, "own mark after a minus", {"t:-.25"}, "-.25");
    addRows({"worksheet cell", "rate value", "constant"}, "other mark after a minus", {"t:-,25"}, "-.25");
    // A key typed over a selection is judged by the text it leaves standing.
    addRows({"worksheet cell", "rate value", "constant"}, "minus over all of it", {"t:12.5", "all", "t:-2,5"}, "-2.5");
    addRows({"volume cell", "default volume"}, "minus over all of it", {"t:12.5", "all", "t:-2,5"}, "2.5");
    addRows({"worksheet cell", "rate value", "constant"}, "minus over the first digit",
            {"t:12.5", "home", "shift+right", "t:-"}, "-2.5");
    addRows({"rate value", "constant"}, "minus over a later digit", {"t:12.5", "home", "right", "shift+right", "t:-"},
            "12.5");
    everyEdit("separator over all of it", {"t:12.5", "all", "t:,5"}, ".5");
    everyEdit("separator over a digit beside it", {"t:12.5", "end", "shift+left", "t:,"}, "12.5");
  }
  void typedKeyByKey() {
    QFETCH(QString, edit);
    QFETCH(char, separator);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    setDecimalSeparator(separator);
    const std::unique_ptr<NumberEdit> number = numberEdit(edit);
    QVERIFY(number->edit());
    QVERIFY(number->edit()->isEnabled());
    QCOMPARE(number->edit()->text(), QString());
    for (const QString& step : steps) {
      QLineEdit* e = number->edit();
      QVERIFY(e);
      const QString argument = step.mid(2);
      if (step.startsWith("t:")) QTest::keyClicks(e, argument);
      else if (step.startsWith("p:")) e->insert(argument);
      else if (step.startsWith("s:")) e->setText(argument);
      else if (step == "bs") QTest::keyClick(e, Qt::Key_Backspace);
      else if (step == "left") QTest::keyClick(e, Qt::Key_Left);
      else if (step == "right") QTest::keyClick(e, Qt::Key_Right);
      else if (step == "home") QTest::keyClick(e, Qt::Key_Home);
      else if (step == "end") QTest::keyClick(e, Qt::Key_End);
      else if (step == "shift+left") QTest::keyClick(e, Qt::Key_Left, Qt::ShiftModifier);
      else if (step == "shift+right") QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
      else if (step == "all") QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      else if (step == "done") number->done();
      else QFAIL(qPrintable("unknown step " + step));
    }
    QVERIFY(number->edit());
    QCOMPARE(number->edit()->text(), text);
  }
};

QTEST_MAIN(TestNumberKeys)
#include "tst_NumberKeys.moc"
