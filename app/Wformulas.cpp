/*
 * Edits the formula of one model position, meaning one cost element of one center in a quote
 * model, reached through three cascading choices: model, then center, then cost element. Widgets
 * carry a "stage" tag, and EnableStage switches a stage on or off; switching one off also switches
 * off every later stage. Every choice first saves a pending edit through saveBeforeChoice. The
 * handlers share the three selected IDs, FormulaEdited, loading_ (set while code fills the memo,
 * so a fill does not count as an edit) and positionGone_. The formula is built by inserting
 * variables, operators, brackets and constants at the cursor, and the check buttons either parse
 * it or run the model check, whose tree can jump back to a position through SelectPosition.
 */
#include "app/Wformulas.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QTextCursor>

#include "app/CalcVariableEdits.h"
#include "app/WindowOpeners.h"
#include "core/CalcVariables.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/ModelPositions.h"
#include "core/NumberText.h"
#include "core/buildquote.h"
#include "ui/Dialogs.h"
#include "ui/DoneLineEdit.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"
#include "ui/NumberKeys.h"
#include "ui/TableModel.h"
#include "ui/WindowPlacement.h"
#include "ui_Wformulas.h"

namespace orv {
namespace {

// The name of the dynamic property that holds a widget's stage; a widget without it reads as 0
// through toInt, so it never matches stages 1 to 3.
const char* const kStage = "stage";

// Shows a list cell's tooltip (its whole text) almost at once, for this window's lists
// only.
class QuickTipStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // The delay is in milliseconds, so a tooltip wakes after 50 ms instead of the style's default.
    if (hint == SH_ToolTip_WakeUpDelay) return 50;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// A constant as the formula language writes it: an optional leading "-", digits and at
// most one decimal separator, and a number at that.
bool isPlainNumber(const QString& text) {
  // Examples, with ',' as the separator: "-1,5" passes the character scan, "1-2" fails because '-'
  // is accepted only at index 0, and "1,2,3" fails the separator count.
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!isAsciiDigit(c) && c != separatorChar() && !(c == QLatin1Char('-') && i == 0)) return false;
  }
  return text.count(separatorChar()) <= 1 && tryParseNumber(text.toStdString()).has_value();
}

std::vector<std::pair<qint64, QString>> comboEntries(const std::vector<TListEntry>& rows) {
  std::vector<std::pair<qint64, QString>> out;
  out.reserve(rows.size());
  // Each combo key is the row's ID and the text shown is its name.
  for (const TListEntry& r : rows) out.emplace_back(r.ID, QString::fromStdString(r.Name));
  return out;
}

void fillList(TableModel* list, const std::vector<TListEntry>& rows) {
  std::vector<QStringList> texts;
  texts.reserve(rows.size());
  // Column 0 holds the name that the double-click handlers insert; column 1 holds the description.
  for (const TListEntry& r : rows) texts.push_back({QString::fromStdString(r.Name), QString::fromStdString(r.Description)});
  list->setRows(std::move(texts));
}

void setUpList(QTableView* view, TableModel* list, QStyle* quickTips) {
  list->setColumns({{QStringLiteral("Variable")}, {QStringLiteral("Description")}});
  list->setTextTips(true);
  view->setModel(list);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setHighlightSections(false);
  view->setColumnWidth(0, 200);
  view->setColumnWidth(1, 300);
  // The style is set on the viewport, so only the tooltips of these cells are quicker, and one
  // style object serves all three lists.
  view->viewport()->setStyle(quickTips);
}

}  // namespace

TFormulaWindow::TFormulaWindow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFormulaWindow>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setHelpKeyword(this, kHelpKeyword);
  // Fixes the window at the size that setupUi gave it.
  setFixedSize(size());
  placeWindow(this);

  auto* quickTips = new QuickTipStyle;
  // setStyle does not take ownership of the style, so the window owns it as parent and outlives
  // the three viewports that use it.
  quickTips->setParent(this);
  manualList_ = new TableModel(this);
  rateList_ = new TableModel(this);
  sumList_ = new TableModel(this);
  setUpList(ui->VariList, manualList_, quickTips);
  setUpList(ui->RateList, rateList_, quickTips);
  setUpList(ui->SumList, sumList_, quickTips);
  // The calculated-variable rows under the center and under the position. A description
  // edit follows its name edit through the stages.
  ui->SumCenterRow->setUp(ui->Label1, QStringLiteral("SumCenter"), QStringLiteral("Label6"),
                          QStringLiteral("SumCenterDescription"));
  ui->SumElementRow->setUp(ui->Label2, QStringLiteral("SumElement"), QStringLiteral("Label7"),
                           QStringLiteral("SumElementDescription"));
  // The two calculated-variable name edits belong to stage 2 (center) and stage 3 (position), so
  // EnableStage switches them with their stage.
  ui->SumCenterRow->name()->setProperty(kStage, 2);
  ui->SumElementRow->name()->setProperty(kStage, 3);
  for (CalcVariableEdits* row : {ui->SumCenterRow, ui->SumElementRow}) row->lineUpWith(ui->choiceGrid, 2);
  // The task from top to bottom, then the window's own buttons at the top right.
  orderTabs({ui->Models, ui->CBWorkCenter, ui->SumCenterRow->name(), ui->SumCenterRow->description(),
               ui->DBCostElement, ui->isAdder, ui->SumElementRow->name(), ui->SumElementRow->description(),
               ui->CalcString, ui->ConstValue, ui->AddConstValue, ui->Divide, ui->Multiply, ui->Add, ui->Minus,
               ui->btn_brackets, ui->CheckButton, ui->checkVars, ui->VariList, ui->RateList, ui->SumList,
               ui->ModelCheckButton, ui->CalcCancel});

  connect(ui->Models, &LookupCombo::closedUp, this, &TFormulaWindow::Modelschange);
  connect(ui->CBWorkCenter, &LookupCombo::closedUp, this, &TFormulaWindow::Cbworkcenterchange);
  connect(ui->DBCostElement, &LookupCombo::closedUp, this, &TFormulaWindow::DBCostElementChange);
  connect(ui->CalcString, &QPlainTextEdit::textChanged, this, &TFormulaWindow::CalcStringChange);
  connect(ui->isAdder, &QCheckBox::toggled, this, &TFormulaWindow::isAdderChange);
  // A double-click on a variable, or Enter on the current one, inserts it.
  onRowChosen(ui->VariList, [this](const QModelIndex& cell) { VariListDblClick(cell); });
  onRowChosen(ui->RateList, [this](const QModelIndex& cell) { RateListDblClick(cell); });
  onRowChosen(ui->SumList, [this](const QModelIndex& cell) { SumListDblClick(cell); });
  // One handler serves the four operator buttons, and the caption of the clicked button is the
  // operator that gets inserted.
  for (QPushButton* b : {ui->Divide, ui->Multiply, ui->Add, ui->Minus})
    connect(b, &QPushButton::clicked, this, [this, b] { DivideClick(b->text()); });
  connect(ui->btn_brackets, &QPushButton::clicked, this, &TFormulaWindow::btn_bracketsClick);
  connect(ui->ConstValue, &QLineEdit::textChanged, this, &TFormulaWindow::ConstValueChange);
  connect(ui->AddConstValue, &QPushButton::clicked, this, &TFormulaWindow::AddConstValueClick);
  connect(ui->CheckButton, &QPushButton::clicked, this, &TFormulaWindow::CheckButtonClick);
  connect(ui->ModelCheckButton, &QPushButton::clicked, this, &TFormulaWindow::ModelCheckButtonClick);
  connect(ui->checkVars, &QPushButton::clicked, this, &TFormulaWindow::checkVarsClick);
  connect(ui->CalcCancel, &QPushButton::clicked, this, &TFormulaWindow::CalcCancelClick);
  connect(ui->SumCenterRow, &CalcVariableEdits::done, this, &TFormulaWindow::SaveSumCenter);
  connect(ui->SumElementRow, &CalcVariableEdits::done, this, &TFormulaWindow::SaveSumElement);
  // Lets eventFilter see each key press in the constant edit before the edit does.
  ui->ConstValue->installEventFilter(this);

  Database db = open();
  ui->Models->setEntries(comboEntries(modelList(db)));
  // The name edits start disabled and are switched on only when EnableStage turns on their stage.
  ui->SumCenterRow->name()->setEnabled(false);
  ui->SumElementRow->name()->setEnabled(false);
  {
    // With loading_ set, the toggled signal does not mark the formula as edited; the rollback
    // restores loading_ when the block ends.
    const QScopedValueRollback<bool> quiet(loading_, true);
    ui->isAdder->setChecked(true);
  }
  ui->isAdder->setEnabled(false);
  ui->FormulaEditGroup->setEnabled(false);
  // The manual and rate lists are filled once here; the sum list depends on the position and is
  // filled in GetWCElementOrders.
  FillUpVariables(db);
  FillUpRates(db);
  UpdateModelCheckButton();
}

TFormulaWindow::~TFormulaWindow() = default;

Database TFormulaWindow::open() const { return Database(databasePath_); }

void TFormulaWindow::FillUpVariables(Database& db) {
  fillList(manualList_, variablesOfType(db, VariableType::ManualEntry));
}

void TFormulaWindow::FillUpRates(Database& db) { fillList(rateList_, variablesOfType(db, VariableType::RateTable)); }

// ---- stages

void TFormulaWindow::EnableStage(int tag, bool enabled) {
  // findChildren searches recursively, so any widget in the window that carries the tag is
  // switched, however deeply it is nested.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->property(kStage).toInt() == tag) w->setEnabled(enabled);
  // Only switching off cascades: switching off stage 1 also switches off 2 and 3, while callers
  // switch stages on one at a time.
  if (!enabled && tag < 3) EnableStage(tag + 1, false);
}

void TFormulaWindow::ResetElementChoice() { ui->DBCostElement->setCurrentIndex(0); }

void TFormulaWindow::ClearElementStage() {
  {
    // The clear runs quietly and FormulaEdited is then reset, so an emptied memo never counts as a
    // pending edit.
    const QScopedValueRollback<bool> quiet(loading_, true);
    ui->isAdder->setChecked(true);
    ui->CalcString->clear();
  }
  ui->SumElementRow->showVariable(std::nullopt);
  FormulaEdited = false;
}

void TFormulaWindow::ClearCenterStage() {
  ui->SumCenterRow->showVariable(std::nullopt);
  ResetElementChoice();
  ClearElementStage();
}

void TFormulaWindow::ResetCenterChoice() {
  ui->CBWorkCenter->setCurrentIndex(0);
  ClearCenterStage();
}

// The button is usable only for a stored model, meaning an ID above 0.
void TFormulaWindow::UpdateModelCheckButton() { ui->ModelCheckButton->setEnabled(SelectedModelID > 0); }

// ---- choices

bool TFormulaWindow::saveBeforeChoice(Database& db, LookupCombo* combo, std::int64_t shownKey) {
  // Returns true when the choice may go ahead. There is nothing to save unless the formula was
  // edited while a model, a center and a position were all selected.
  if (!FormulaEdited || SelectedWCID == -1 || SelectedModelID == -1 || SelectedCostID == -1) return true;
  if (positionGone_) {
    // The user has been told that the edit has nowhere to go: this choice drops it.
    positionGone_ = false;
    FormulaEdited = false;
    return true;
  }
  bool saved = false;
  // An error inside the save is reported by guarded and leaves saved false, so the choice is
  // refused the same way as for a vanished position.
  guarded([&] { saved = SaveCostElementFormula(db); });
  // The combo goes back to the entry that is still shown, or to index 0 when that key is no longer
  // listed. Example: a failed save reverts the cost element combo; choosing again takes the
  // positionGone_ branch, which drops the edit.
  if (!saved) combo->setCurrentIndex(qMax(0, combo->indexOfKey(shownKey)));
  return saved;
}

bool TFormulaWindow::Modelschange() {
  return guarded([this] {
    Database db = open();
    if (!saveBeforeChoice(db, ui->Models, SelectedModelID)) return;
    // -1 stands for no model; any other key fills the center combo and opens stage 1.
    SelectedModelID = ui->Models->key();
    if (SelectedModelID > -1) {
      ui->CBWorkCenter->setEntries(comboEntries(modelCenters(db, SelectedModelID)));
      EnableStage(1, true);
    } else {
      ui->CBWorkCenter->setCurrentIndex(0);
      EnableStage(1, false);
    }
    // After any model change no center is chosen, so stage 2 closes and the center and position
    // edits are emptied.
    EnableStage(2, false);
    ResetCenterChoice();
    LastConstValue.clear();
    UpdateModelCheckButton();
  });
}

bool TFormulaWindow::Cbworkcenterchange() {
  return guarded([this] {
    Database db = open();
    if (!saveBeforeChoice(db, ui->CBWorkCenter, SelectedWCID)) return;
    const qint64 key = ui->CBWorkCenter->key();
    if (key == -1) {
      EnableStage(2, false);
      ClearCenterStage();
    } else {
      SelectedWCID = key;
      // Refills the cost element combo with the positions of this model's center.
      SetCostElementSQL(db, SelectedModelID, SelectedWCID);
      EnableStage(2, true);
      // A new center has no position chosen yet, so stage 3 stays closed until DBCostElementChange
      // runs.
      EnableStage(3, false);
      ClearElementStage();
      GetSumCenter(db);
      DebugTrace("Value:" + std::to_string(key) + "!..." + std::to_string(ui->CBWorkCenter->currentIndex()) +
                 "...SWC:" + std::to_string(SelectedWCID));
    }
  });
}

void TFormulaWindow::SetCostElementSQL(Database& db, std::int64_t model, std::int64_t center) {
  ui->DBCostElement->setEntries(comboEntries(centerPositions(db, model, center)));
}

bool TFormulaWindow::DBCostElementChange() {
  return guarded([this] {
    Database db = open();
    if (!saveBeforeChoice(db, ui->DBCostElement, SelectedCostID)) return;
    const qint64 key = ui->DBCostElement->key();
    DebugTrace("Value:" + std::to_string(key) + "!...");
    SelectedCostID = key;
    // A position that vanished meanwhile shows nothing: never the previous formula.
    if (SelectedCostID != -1 && GetCalcDetails(db)) {
      EnableStage(3, true);
      GetSumElement(db);
    } else {
      EnableStage(3, false);
      ClearElementStage();
    }
    // Runs even without a position, so the sum list always follows the current selection.
    GetWCElementOrders(db);
  });
}

bool TFormulaWindow::GetCalcDetails(Database& db) {
  // Yields nothing when the model has no such position, and the caller then closes stage 3.
  const auto position = readPositionFormula(db, SelectedModelID, SelectedWCID, SelectedCostID);
  if (!position) return false;
  // Filling the memo and the checkbox quietly keeps FormulaEdited false for the loaded text.
  const QScopedValueRollback<bool> quiet(loading_, true);
  ui->CalcString->setPlainText(QString::fromStdString(position->Formula));
  ui->isAdder->setChecked(position->isAdder);
  FormulaEdited = false;
  positionGone_ = false;
  return true;
}

bool TFormulaWindow::SaveCostElementFormula(Database& db) {
  const std::string formula = ui->CalcString->toPlainText().toStdString();
  // A false result means the position no longer exists. positionGone_ then lets the next choice in
  // saveBeforeChoice drop the edit instead of failing again.
  if (!savePositionFormula(db, SelectedModelID, SelectedWCID, SelectedCostID, formula, ui->isAdder->isChecked())) {
    Dialogs().message(this, QStringLiteral("Formula not saved"),
                      QStringLiteral("The model position no longer exists; the formula was not saved."),
                      DialogIcon::Warning);
    positionGone_ = true;
    return false;
  }
  FormulaEdited = false;
  return true;
}

void TFormulaWindow::SelectPosition(int modelIndex, int wcIndex, int ceIndex) {
  SelectedModelID = SelectedWCID = SelectedCostID = -1;  // nothing is saved on the way
  // An index beyond the list falls back to entry 0; for example, ceIndex 7 with 5 entries chooses
  // entry 0.
  auto choose = [](LookupCombo* combo, int index) { combo->setCurrentIndex(index < combo->count() ? index : 0); };
  // A choice that failed has reported its error; the choices after it do not run.
  choose(ui->Models, modelIndex);
  // Each choice fills the combo for the next one, so the three choices must run in this order.
  if (!Modelschange()) return;
  choose(ui->CBWorkCenter, wcIndex);
  if (!Cbworkcenterchange()) return;
  choose(ui->DBCostElement, ceIndex);
  DBCostElementChange();
}

// ---- the formula memo

void TFormulaWindow::CalcStringChange() {
  guarded([this] {
    // A text change made by code under loading_ is not an edit; any change empties the check
    // label, whose result no longer applies.
    if (!loading_) FormulaEdited = true;
    ui->lb_Formula->clear();
  });
}

void TFormulaWindow::isAdderChange() {
  guarded([this] {
    if (!loading_) FormulaEdited = true;
  });
}

void TFormulaWindow::insertText(const QString& text) { ui->CalcString->textCursor().insertText(text); }

void TFormulaWindow::insertVariable(const QModelIndex& cell, const TableModel* list, const QString& open,
                                    const QString& close) {
  if (!cell.isValid()) return;
  // Inserts the name from column 0, wrapped in the given brackets: "[Name]" for manual and rate
  // variables, "{Name}" for calculated ones.
  insertText(open + list->text(cell.row(), 0) + close);
}

void TFormulaWindow::VariListDblClick(const QModelIndex& cell) {
  guarded([&] { insertVariable(cell, manualList_, QStringLiteral("["), QStringLiteral("]")); });
}

void TFormulaWindow::RateListDblClick(const QModelIndex& cell) {
  guarded([&] { insertVariable(cell, rateList_, QStringLiteral("["), QStringLiteral("]")); });
}

void TFormulaWindow::SumListDblClick(const QModelIndex& cell) {
  guarded([&] { insertVariable(cell, sumList_, QStringLiteral("{"), QStringLiteral("}")); });
}

bool TFormulaWindow::CheckInsertPosition() const {
  const QTextCursor cursor = ui->CalcString->textCursor();
  const int start = cursor.selectionStart();
  // An operator may follow only a closing bracket, a closing parenthesis or a digit, and never
  // stands first. For example, after "[A]" it is inserted, after "[A]+" it is not.
  if (start == 0) return false;
  const QChar before = ui->CalcString->document()->characterAt(start - 1);
  return before == QLatin1Char(']') || before == QLatin1Char(')') || isAsciiDigit(before);
}

void TFormulaWindow::DivideClick(const QString& caption) {
  guarded([&] {
    if (CheckInsertPosition()) {
      QTextCursor cursor = ui->CalcString->textCursor();
      // The cursor collapses to the start of the selection, so the operator goes in before the
      // selected text instead of replacing it.
      cursor.setPosition(cursor.selectionStart());
      cursor.insertText(caption);
      // Puts the edit's visible cursor just after the inserted operator.
      ui->CalcString->setTextCursor(cursor);
    }
    ui->CalcString->setFocus();
  });
}

void TFormulaWindow::btn_bracketsClick() {
  guarded([this] {
    QTextCursor cursor = ui->CalcString->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    // Both insertions form one undo step.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.insertText(QStringLiteral("("));
    // The +1 counts the "(" just inserted. Example: with "a+b" selected from 0, "(" goes in at 0
    // and ")" at 0+1+3=4, giving "(a+b)"; with no selection the result is "()".
    cursor.setPosition(start + 1 + length);
    cursor.insertText(QStringLiteral(")"));
    cursor.endEditBlock();
    ui->CalcString->setTextCursor(cursor);
    ui->CalcString->setFocus();
  });
}

// ---- constants

bool TFormulaWindow::ConstValueKeyPress(QChar key) const { return numberKeyPasses(*ui->ConstValue, key, true); }

void TFormulaWindow::ConstValueChange(const QString& text) {
  guarded([&] {
    // An emptied edit is accepted, and LastConstValue keeps the last number.
    if (text.isEmpty()) return;
    // A single character may be the start of a number: '-', the separator or a digit; anything
    // else empties the edit.
    if (text.size() == 1) {
      const QChar c = text.front();
      if (c == QLatin1Char('-') || c == separatorChar() || isAsciiDigit(c))
        LastConstValue = text;
      else
        ui->ConstValue->clear();
    } else if (isPlainNumber(text) || isNumberStart(text)) {  // "-,": the digits follow
      LastConstValue = text;
    } else if (text != LastConstValue) {
      // Restores the last accepted text. The textChanged signal that this fires carries
      // LastConstValue itself, and the inequality test ends that second call even when the text
      // would not pass.
      ui->ConstValue->setText(LastConstValue);
    }
  });
}

void TFormulaWindow::AddConstValueClick() {
  guarded([this] {
    const QString text = ui->ConstValue->text();
    if (text.isEmpty()) return;
    // The formula language has no unary minus: a negative constant becomes a negation.
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString number = negative ? text.mid(1) : text;
    // A point is part of a formula's number wherever it stands, a comma only after a
    // digit: a number that begins with a comma gets its 0 (",5" goes in as "0,5").
    if (number.startsWith(QLatin1Char(','))) number.prepend(QLatin1Char('0'));
    insertText(negative ? QStringLiteral("neg(") + number + QStringLiteral(")") : number);
  });
}

// ---- checks

void TFormulaWindow::CheckButtonClick() {
  guarded([this] {
    // The parsed formula stays in Formula, and the label turns green or red until the next change
    // in the memo empties it.
    Formula = TFormulaDecode(ui->CalcString->toPlainText().toStdString());
    const bool ok = Formula.CheckFormula();
    QPalette palette = ui->lb_Formula->palette();
    palette.setColor(QPalette::WindowText, ok ? QColor(0, 128, 0) : QColor(255, 0, 0));
    ui->lb_Formula->setPalette(palette);
    ui->lb_Formula->setText(ok ? QStringLiteral("Formula is OK") : QStringLiteral("Formula is not OK"));
  });
}

void TFormulaWindow::ModelCheckButtonClick() {
  guarded([this] {
    if (SelectedModelID <= 0) return;
    Database db = open();
    // A pending edit is saved first, so the check sees the formula on screen; a failed save stops
    // the check.
    if (FormulaEdited && !SaveCostElementFormula(db)) return;
    TQuoteCreator creator;
    creator.Init(SelectedModelID);
    creator.checkQuoteModel(db);
    // Without a registered tree opener the check still runs, but nothing is shown.
    if (!windowOpeners().modelTree) return;
    const ModelTreeChoice choice = windowOpeners().modelTree(this, creator.ErrorList);
    // OK in the tree jumps to the chosen center and cost element within the model shown now.
    if (choice.result == mrOK) SelectPosition(ui->Models->currentIndex(), choice.wcIndex, choice.ceIndex);
  });
}

void TFormulaWindow::checkVarsClick() {
  guarded([this] {
    Database db = open();
    // As in the model check, a pending edit is saved first, and a failed save stops the call.
    if (FormulaEdited && !SaveCostElementFormula(db)) return;
    TQuoteCreator creator;
    creator.Init(SelectedModelID);
    creator.getVariableList(db);
  });
}

void TFormulaWindow::CalcCancelClick() { close(); }

// ---- calculated variables

void TFormulaWindow::GetSumCenter(Database& db) {
  // A cost element ID of -1 asks for the center's own calculated variable instead of a position's.
  ui->SumCenterRow->showVariable(loadCalcVariable(db, SelectedModelID, SelectedWCID, -1));
}

void TFormulaWindow::GetSumElement(Database& db) {
  ui->SumElementRow->showVariable(loadCalcVariable(db, SelectedModelID, SelectedWCID, SelectedCostID));
  DebugTrace(calcVariableSelectText(SelectedModelID, SelectedWCID, SelectedCostID));
}

void TFormulaWindow::saveSum(CalcVariableEdits* row, std::int64_t costElementId) {
  // A done signal that arrives while a save is running is ignored, and so is one from a row whose
  // name edit is disabled.
  if (savingSum_ || !row->name()->isEnabled()) return;
  const QScopedValueRollback<bool> once(savingSum_, true);
  Database db = open();
  guarded([&] {
    const CalcSaveResult result =
        saveCalcVariable(db, SelectedModelID, SelectedWCID, costElementId, row->variableId(),
                         row->name()->text().toStdString(), row->description()->text().toStdString());
    // Only a taken name is reported here; errors thrown by the save are reported by guarded.
    if (result == CalcSaveResult::NameTaken)
      Dialogs().message(this, QStringLiteral("Variable Exists"), QStringLiteral("This name already exists!"),
                        DialogIcon::Error);
  });
  // Whatever happened, the edits show what is stored now.
  if (costElementId == -1)
    GetSumCenter(db);
  else
    GetSumElement(db);
}

void TFormulaWindow::SaveSumCenter() {
  guarded([this] { saveSum(ui->SumCenterRow, -1); });
}

void TFormulaWindow::SaveSumElement() {
  guarded([this] { saveSum(ui->SumElementRow, SelectedCostID); });
}

void TFormulaWindow::GetWCElementOrders(Database& db) {
  // Reads the order numbers of the selected center and position in the model; FillUpSums lists the
  // calculated variables that availableCalcVariables returns for these two orders.
  const TPositionOrders orders = positionOrders(db, SelectedModelID, SelectedWCID, SelectedCostID);
  SelectedWCOrder = orders.WCOrder;
  SelectedCostOrder = orders.CEOrder;
  FillUpSums(db);
}

void TFormulaWindow::FillUpSums(Database& db) {
  fillList(sumList_, availableCalcVariables(db, SelectedModelID, SelectedWCOrder, SelectedCostOrder));
}

// ---- the Constant edit's key filter

bool TFormulaWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in the constant edit are filtered; every other event goes to QWidget.
  if (watched != ui->ConstValue || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  // Pasted text meets the change filter.
  bool used = false;
  guarded([&] {
    used = filterNumberKey(*ui->ConstValue, *static_cast<QKeyEvent*>(event),
                           [this](QChar c) { return ConstValueKeyPress(c); });
  });
  // Returning true swallows the key when filterNumberKey has handled it.
  return used || QWidget::eventFilter(watched, event);
}

}  // namespace orv
