#pragma once
// "Quote Calculation": the formula editor. The user chooses a quote model, one of its
// calculation centers and one cost element position of that center, and edits the
// position's formula and its price flag, with lists of the variables the formula may use,
// buttons for operators, parentheses and constants, a shape check of the formula and a
// check of the whole model. The same window names the results of the center and of the
// position as calculated variables. It is not modal: every menu click opens one more,
// and each keeps working on the database file it was opened on.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "core/FormulaDecoder.h"

namespace Ui {
class TFormulaWindow;
}
class QModelIndex;
class QTableView;

namespace orv {

class CalcVariableEdits;
class Database;
class LookupCombo;
class TableModel;

class TFormulaWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TFormulaWindow(QWidget* parent = nullptr);
  ~TFormulaWindow() override;

  // The handlers; each runs its body guarded.
  //
  // The choices. Each runs when its list closes, chosen anew or not; a marked formula is
  // saved first, and when that save fails the combo shows the previous choice again and
  // nothing else happens. Each returns false when it failed with an error, which it has
  // reported.
  bool Modelschange();
  bool Cbworkcenterchange();
  bool DBCostElementChange();

  // The edited mark follows the user's edits of the formula and the price flag; loading a
  // position does not set it, so an unchanged position is never written back.
  void CalcStringChange();
  void isAdderChange();

  // A double-click on a list cell inserts its variable at the caret: «[name]» from the
  // manual and rate lists, «{name}» from the calculated ones.
  void VariListDblClick(const QModelIndex& cell);
  void RateListDblClick(const QModelIndex& cell);
  void SumListDblClick(const QModelIndex& cell);

  // Inserts the operator `caption` ("/", "*", "+", "-") at the start of the selection when
  // CheckInsertPosition allows it; the memo gets the focus either way.
  void DivideClick(const QString& caption);
  // True when the character before the selection is "]", ")" or a digit.
  bool CheckInsertPosition() const;
  void btn_bracketsClick();

  // The Constant edit's key filter: true when the typed character may pass.
  bool ConstValueKeyPress(QChar key) const;
  void ConstValueChange(const QString& text);
  void AddConstValueClick();

  void CheckButtonClick();
  void ModelCheckButtonClick();
  void checkVarsClick();
  void CalcCancelClick();

  // Jumps to the position numbered from 1 in model order, as the model tree counts them,
  // through the three choices; it stops at a choice that failed.
  void SelectPosition(int modelIndex, int wcIndex, int ceIndex);

  // The calculated variables of the center and of the position: the rows of name and
  // description edits below each choice.
  void GetSumCenter(Database& db);
  void GetSumElement(Database& db);
  void SaveSumCenter();
  void SaveSumElement();
  void GetWCElementOrders(Database& db);
  void FillUpSums(Database& db);

  // The database file the window works on (the one named when it was opened).
  const std::string& databasePath() const { return databasePath_; }

  std::int64_t SelectedModelID = 0;
  std::int64_t SelectedWCID = 0;
  std::int64_t SelectedCostID = 0;
  bool FormulaEdited = false;
  std::int64_t SelectedWCOrder = 0;
  std::int64_t SelectedCostOrder = 0;
  QString LastConstValue;
  TFormulaDecode Formula;  // the decoder of the last "Check Formula"

  static constexpr const char* kHelpKeyword = "html/QuoteCalculation.html";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database open() const;
  void FillUpVariables(Database& db);
  void FillUpRates(Database& db);
  void SetCostElementSQL(Database& db, std::int64_t model, std::int64_t center);
  // Loads the position's formula and flag; false when the position does not exist.
  bool GetCalcDetails(Database& db);
  // Stores the formula; clears the mark only when a row was written. False (after saying
  // so) when the position no longer exists; a failing write throws.
  bool SaveCostElementFormula(Database& db);
  // The save before a choice: true when the choice may go on. On a failed save `combo`
  // shows the entry of `shownKey` again.
  bool saveBeforeChoice(Database& db, LookupCombo* combo, std::int64_t shownKey);

  void EnableStage(int tag, bool enabled);
  void ResetCenterChoice();
  void ClearCenterStage();
  void ResetElementChoice();
  void ClearElementStage();
  void UpdateModelCheckButton();

  void insertVariable(const QModelIndex& cell, const TableModel* list, const QString& open, const QString& close);
  void insertText(const QString& text);
  // Writes one row of calculated-variable edits and loads it again.
  void saveSum(CalcVariableEdits* row, std::int64_t costElementId);

  std::unique_ptr<Ui::TFormulaWindow> ui;
  std::string databasePath_;
  TableModel* manualList_ = nullptr;
  TableModel* rateList_ = nullptr;
  TableModel* sumList_ = nullptr;
  bool loading_ = false;  // the program fills the position's edits
  bool positionGone_ = false;  // the edited position vanished, and the user has been told
  bool savingSum_ = false;
};

}  // namespace orv
