#pragma once
// "Edit Quote": the worksheet of one quote. Loads its lines with the rates valid on the
// quote date, calculates it with its profit and loss, takes typed manual values, saves
// every value back and exports the sheet as .xlsx.
//
// The sheet on screen is a projection: an entry goes to the calculation's line, the sheet
// is rewritten from the calculation and shown again; nothing is read back from a cell.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/Worksheet.h"

namespace Ui {
class TEditQuoteForm;
}

namespace orv {

class Database;

class TEditQuoteForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEditQuoteForm(QWidget* parent = nullptr);
  ~TEditQuoteForm() override;

  // The quote to work on; called before the window is shown. It loads on its first show.
  void Init(qint64 quoteId);

  // The handlers; each runs guarded.
  void btn_CalculateClick();
  void btn_RefreshRatesClick();
  void btn_hideClick();
  void btn_showhiddenClick();
  void btn_ExportClick();
  void btn_SaveClick();
  void btn_cancelClick();

  // The worksheet's rules: only the value cell of a manual line takes an entry; an entry
  // is a number for that line; the hint over a line row is its formula.
  bool QuoteGridSelectEditor(int row, int column) const;
  void QuoteGridValidateEntry(int row, int column, double value);
  std::optional<QString> ListMouseMove(int row) const;

  const Worksheet& sheet() const { return sheet_; }
  const QuoteCalculation& calculation() const { return calc_; }

  qint64 QSID = -1;
  bool Saved = true;          // no unsaved change
  bool Loaded = false;        // the first load has run
  bool RefreshRates = false;  // look every rate up again, stored or not ("Refresh Rates")
  bool RatesFromSave = false; // a rate line came with a stored value

  static constexpr const char* kHelpKeyword = "html/EditQuote.html";

 public slots:
  // Esc and the title-bar close: the close question when there are unsaved changes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database openDatabase() const;
  void load();
  void LoadData();
  // Runs the calculation, with a new profit-and-loss block when the price is valid, and
  // shows the rewritten sheet.
  void calculate(Database& db);
  void showSheet();
  void markUnsaved();
  void SaveQuote();
  // True when the window may close: nothing unsaved, or the user's answer says so.
  bool FormCloseQuery();

  std::unique_ptr<Ui::TEditQuoteForm> ui;
  std::string databasePath_;  // the file the window was opened on
  QuoteHeader header_;
  QuoteCalculation calc_;
  Worksheet sheet_;
  bool shown_ = false;
};

}  // namespace orv
