#pragma once
// "Rate Table Data": the values of the rate-table variables over time. For a chosen
// date the window lists every rate-table variable with the value valid on that date
// and sets a variable's value from that date on, splitting the valid period there.

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/RateTable.h"

namespace Ui {
class TRateForm;
}

namespace orv {

class TableModel;

class TRateForm : public QDialog {
  Q_OBJECT
 public:
  explicit TRateForm(QWidget* parent = nullptr);
  ~TRateForm() override;

  // Reads the rates valid on the chosen date and fills the grid; drops any edit.
  void ReadRateTable();
  void FillRateTable();

  // The handlers; each runs its body guarded.
  void RateDateChange();
  // The grid's current row moved to `row` (a grid row, -1 for none).
  void RateGridSelection(int row);
  // Loads the rate of the grid's current row into the edit.
  void RateGridDblClick();
  // The key filter of the value edit: true when the typed character may pass.
  bool RateValueKeyPress(QChar key) const;
  void RateValueChange(const QString& text);
  void btn_SaveValueClick();
  void btn_CloseClick();

  // The chosen date as "yyyy-mm-dd".
  QString rateDateText() const;

  std::vector<TRateData> Rates;  // one per grid row
  int SelectedRate = -1;         // index into Rates, -1 after every reload
  QString LastValidValue;        // the last accepted text of the value edit

  static constexpr const char* kHelpKeyword = "html/RateTable.html";

 public slots:
  void reject() override;  // the window's close button

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void clearEdit();

  std::unique_ptr<Ui::TRateForm> ui;
  std::string databasePath_;  // the file the window was opened on
  TableModel* model_ = nullptr;
};

}  // namespace orv
