#pragma once
// The worksheet window of quotes, which "Edit Quote" (one quote) and "Edit Package" (the
// quotes of a package side by side) both are: every quote is a block of five columns
// (quote q in columns 5q to 5q + 4), loaded with the rates valid on its own date and
// calculated on its own lines with its profit and loss. The user types manual values,
// calculates, reloads the rates, hides the info columns, saves every value of every quote
// in one transaction and exports the sheet as .xlsx.
//
// TEditQuoteForm and Teditpack derive from it: each hands the rules in which the two
// differ (WorksheetRules) to the constructor, lays out its form, hands the widgets over
// (setUp), names its quotes (setQuotes) and adds only what is its own. A window never
// declares a method of the part's own: the handlers are not virtual, so a click would
// run the part's and a test the window's (scripts/check-layers refuses it).
//
// The part keeps its own state: the given names (Saved, Loaded, RefreshRates, PandLRow,
// RatesFromSave) read it, and only the part writes it.
//
// Every action first hands a value still in the cell editor to the worksheet, so that the
// value typed last takes part. The sheet on screen is a projection: an entry goes to its
// quote's calculation, the sheet is rewritten from the calculations and shown again;
// nothing is read back from a cell.

#include <QDialog>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"

class QPushButton;

namespace orv {

class Database;
class WorksheetView;

// The worksheet's widgets of a form.
struct WorksheetWidgets {
  WorksheetView* QuoteGrid = nullptr;
  QPushButton* btn_Calculate = nullptr;
  QPushButton* btn_RefreshRates = nullptr;
  QPushButton* btn_hide = nullptr;
  QPushButton* btn_showhidden = nullptr;
  QPushButton* btn_Export = nullptr;
  QPushButton* btn_Save = nullptr;  // enabled exactly while there are unsaved changes, a changed value in the cell editor included
  QPushButton* btn_cancel = nullptr;
  QPushButton* btn_Chart = nullptr;  // enabled while the last calculation gave some quote a valid price
};

// The worksheet's widgets of a form that names them so.
template <class Form>
WorksheetWidgets worksheetWidgets(Form& ui) {
  return {ui.QuoteGrid, ui.btn_Calculate, ui.btn_RefreshRates, ui.btn_hide,
          ui.btn_showhidden, ui.btn_Export, ui.btn_Save, ui.btn_cancel, ui.btn_Chart};
}

// When the profit-and-loss blocks are written after a calculation.
enum class PandLRule {
  WhenItsPriceIsValid,    // a quote's block, when its price line came out valid
  UnlessAPriceIsInvalid,  // every block, unless some quote's price line came out invalid
};

// What the one-quote and the package worksheet do differently; the defaults are the
// one-quote worksheet's.
struct WorksheetRules {
  // The first profit-and-loss row, from the number of lines of the longest quote.
  int (*PandLRowFor)(std::size_t longestQuote) = QuoteSheet::pandlRowBelow;
  PandLRule PandL = PandLRule::WhenItsPriceIsValid;
  // After a load every column is fitted to its texts; otherwise each block's name and
  // info columns are, and its value and currency columns keep their width.
  bool FitEveryColumn = false;
  // The first load is followed by one more calculation, so that a formula using a result
  // further down sees that result's new value.
  bool CalculateTwiceOnOpen = false;
  // "Export to Excel" asks before it replaces a file.
  bool ConfirmOverwrite = true;
};

class QuoteWorksheet : public QDialog {
  Q_OBJECT
 public:
  ~QuoteWorksheet() override;

  // The first activation: loads every quote and calculates. Runs once; called on the
  // first show.
  void load();

  // The handlers of the seven buttons; each runs guarded.
  void btn_CalculateClick();
  void btn_RefreshRatesClick();
  void btn_hideClick();
  void btn_showhiddenClick();
  void btn_ExportClick();
  void btn_SaveClick();
  void btn_cancelClick();
  // "Chart": the "Quote Chart" of the quote of the current cell's block (the first quote
  // without a current cell), with the worksheet's other quotes to choose from, as the last
  // calculation left them.
  void btn_ChartClick();

  // The grid's rules, in sheet rows and columns. Only the value cell of a manual input
  // line takes an entry; an entry is a number for that line of the block's quote; the
  // hint over a line row is the line's formula (none elsewhere: the hint stays).
  bool QuoteGridSelectEditor(int row, int column) const;
  void QuoteGridValidateEntry(int row, int column, double value);
  std::optional<QString> ListMouseMove(int row, int column) const;
  // Ctrl+V of cells from a spreadsheet into the cell at (row, column): they go into the
  // cells that take an entry, from that one downward and, with more than one
  // column, into the value columns of the next blocks, each read as a typed entry. A
  // refused text or a paste too large for them changes nothing and is named in a
  // message. The window is then "not saved" (when a value changed), as after typing;
  // nothing is stored before "Save & Close".
  void pasteValues(int row, int column, const QString& text);

  // Asks "Save Quote" when there are unsaved changes; true when the window may close.
  bool FormCloseQuery();

  const Worksheet& sheet() const { return *sheet_; }
  std::size_t blockCount() const { return blocks_.size(); }
  const QuoteCalculation& calculation(std::size_t block = 0) const { return blocks_.at(block).Calc; }

  // No unsaved change; the Save button is enabled exactly while this is false.
  bool Saved() const { return saved_; }
  // The first load has run.
  bool Loaded() const { return loaded_; }
  // Every rate is looked up again, stored or not; set by "Refresh Rates", and stays set.
  bool RefreshRates() const { return refreshRates_; }
  // The first row of the profit-and-loss blocks.
  int PandLRow() const { return pandLRow_; }
  // Some rate line of the last load came with a stored value.
  bool RatesFromSave() const { return ratesFromSave_; }

 public slots:
  // Esc and the title-bar close: the close question when there are unsaved changes.
  void reject() override;

 protected:
  QuoteWorksheet(QWidget* parent, const WorksheetRules& rules);

  // Takes the form's widgets and wires them, and sets the window's help keyword; called
  // once by the window's constructor.
  void setUp(const WorksheetWidgets& widgets, const char* helpKeyword);
  // The quotes of the blocks, in order. Nothing is loaded yet; the sheet counts as saved.
  void setQuotes(std::vector<qint64> quoteIds);
  // Runs after the first load, for what a window does once its quotes stand.
  virtual void firstLoaded() {}
  const std::string& databasePath() const { return databasePath_; }

  void showEvent(QShowEvent* event) override;

 private:
  struct Block {
    QuoteHeader Header;
    QuoteCalculation Calc;
    bool Exists = true;         // its header was there at the last load
    bool PandLWritten = false;  // the last calculation wrote its profit-and-loss block
  };

  // Every load refills the lines from the database: values typed since the last save give
  // way to the stored ones. The blocks keep their calculations, so the profit-and-loss
  // block of the last valid run stays until a run with valid prices replaces it.
  void LoadData(Database& db);
  void runCalculation(Database& db);
  void SaveQuote();
  // Rewrites the sheet from the calculations (a calculation run ends with it).
  void writeSheet();
  // Hands the sheet to the view, which shows it: once, when an action is done. From then
  // on the view shares it, and a change is made to a sheet of the part's own (ownSheet),
  // a rewrite to a new one.
  void showSheet();
  Worksheet& ownSheet();
  void fitColumns();
  // The chart button follows the prices of the last calculation.
  void enableChart();
  // The one writer of Saved, which keeps the Save button in step.
  void setSaved(bool saved);
  // A window's constructor calls setUp before anything else; a debug build stops here
  // when it did not.
  void assertSetUp() const;
  // Hands a value still in the cell editor to the worksheet.
  void commitEntry();
  // The block of a sheet column; null right of the last one.
  Block* blockAt(int column);
  const Block* blockAt(int column) const;

  WorksheetRules rules_;
  WorksheetWidgets widgets_;
  std::string databasePath_;  // the file the window was opened on
  std::vector<qint64> quoteIds_;
  std::vector<Block> blocks_;
  std::shared_ptr<Worksheet> sheet_ = std::make_shared<Worksheet>();
  bool saved_ = true;
  bool loaded_ = false;
  bool refreshRates_ = false;
  int pandLRow_ = 0;
  bool ratesFromSave_ = false;
  bool shown_ = false;
};

}  // namespace orv
