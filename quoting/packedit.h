#pragma once
// "Edit Package": every quote of a package side by side on one worksheet, quote q in the
// block of columns 5q to 5q + 4. Within its block a quote is loaded, edited and calculated
// as in the quote worksheet; a formula sees the lines of its own quote only. The
// profit-and-loss blocks all start on one row below the longest quote and are written
// only when no quote has an invalid price. "Save & Close" stores the lines of every quote
// in one transaction; the export writes the whole sheet.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/Worksheet.h"

namespace Ui {
class Teditpack;
}

namespace orv {

class Database;

class Teditpack : public QDialog {
  Q_OBJECT
 public:
  explicit Teditpack(QWidget* parent = nullptr);
  ~Teditpack() override;

  // The package; its quotes become the blocks in QS_ID order. Nothing is loaded yet.
  void Init(qint64 packageId);

  // The first activation: loads every quote and calculates, then calculates once more,
  // so that a formula using a result further down sees that result's new value. Runs
  // once; called on the first show.
  void load();

  // The handlers; each runs guarded.
  void btn_CalculateClick();
  void btn_RefreshRatesClick();
  void btn_hideClick();
  void btn_showhiddenClick();
  void btn_ExportClick();
  void btn_SaveClick();
  void btn_cancelClick();
  // Asks "Save Quote" when there are unsaved changes; true when the window may close.
  bool FormCloseQuery();

  qint64 PackageID = -1;
  std::vector<qint64> QuoteIDs;  // one block each, in QS_ID order
  int PandLRow = 0;              // the first row of every profit-and-loss block
  bool Saved = true;
  bool Loaded = false;
  bool RefreshRates = false;  // look every rate up again, stored or not; stays set

  static constexpr const char* kHelpKeyword = "html/EditQuotePackage.html";

 public slots:
  void reject() override;  // Esc and the title-bar close: the close question first

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Block {
    QuoteHeader Header;
    QuoteCalculation Calc;
  };

  void LoadData(Database& db);
  void runCalculation(Database& db);
  void SaveQuote();
  void writeSheet();
  void setSaved(bool saved);
  // The block of a sheet column; null right of the last one.
  Block* blockAt(int column);
  const Block* blockAt(int column) const;
  bool isEditable(int row, int column) const;
  void enterValue(int row, int column, double value);
  std::optional<QString> hint(int row, int column) const;

  std::unique_ptr<Ui::Teditpack> ui;
  std::vector<Block> blocks_;
  Worksheet sheet_;
  std::string databasePath_;  // the file the window was opened on
  bool shown_ = false;
};

}  // namespace orv
