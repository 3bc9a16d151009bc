#pragma once
// One quote as a block of five columns of a Worksheet, at a column offset: block b uses
// columns 5b to 5b + 4. The quote worksheet has one block; the package worksheet puts its
// quotes side by side as blocks 0, 1, ...; the scenario view uses the header row, title
// and rows of its blocks and adds a Total block after them.
//
// Rows of a block:
//   0            header row: " Data title ", " Value ", "Currency", " Line Ok ",
//                " Error description " (bold, size 12, centred, silver grey)
//   1 to 4       title: one merged cell, name and date on two lines (bold, size 13)
//   5 to N + 4   line i in row i + 5: name | value | currency | state | error
//   pandlRow...  two rows per cost element: amount, then share
// Column c of the layout is column firstColumn() + c of the sheet.
//
// The window rewrites its sheet from the model after every load, edit and calculation:
//   sheet.clearCells();
//   QuoteSheet(0).write(sheet, header, calc, QuoteSheet::pandlRowBelow(calc.lines().size()));
// and after a load it fits the name and info columns (autoSizeColumns); the package
// worksheet writes every block with the shared pandlRowBelowLongest and fits every column.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/Worksheet.h"

namespace orv {

// The texts the blocks write.
inline constexpr const char* kHeaderTexts[] = {" Data title ", " Value ", "Currency", " Line Ok ",
                                               " Error description "};
inline constexpr const char* kInvalidValueText = "!!!";
inline constexpr const char* kLineNotOkText = "Line not ok";
inline constexpr const char* kCalculationErrorText = "Calculation error, check variables!";
inline constexpr const char* kTableValueMissingText = "Table value missing";
inline constexpr const char* kWrongVariableTypeText = "Wrong variable type! Check the model!";

// The error description of a note; empty for None.
std::string noteText(LineNote note);

// A labelled number row of a block: label (aligned right), number (centred), currency
// text (aligned left). The profit-and-loss rows are such rows; the scenario view writes
// its volume, price and revenue rows with it.
struct BlockRow {
  std::string Label;
  std::optional<double> Number;  // none: the cell gets only its format
  NumberStyle Style = NumberStyle::Amount;
  std::optional<std::string> Currency;  // the whole text, " EUR"; none: only the format
  bool Bold = true;
  bool Italic = true;
};

// How a profit-and-loss block looks: the quote worksheet's amounts "0.####" with both
// rows bold italic; the scenario view's amounts "0.##" with italic share rows.
struct PandLStyle {
  NumberStyle Amount = NumberStyle::Amount;
  bool BoldShares = true;
};

class QuoteSheet {
 public:
  static constexpr int kColumns = 5;
  static constexpr int kFirstLineRow = 5;
  static constexpr int kTitleRows = 4;
  static constexpr std::int32_t kHeaderBackground = 0xC0C0C0;

  explicit QuoteSheet(int block = 0) : first_(block * kColumns) {}
  int firstColumn() const { return first_; }

  // The block a sheet column belongs to, and the line a sheet row shows (-1 above the
  // line rows; the caller compares with its number of lines).
  static int blockOf(int column) { return column / kColumns; }
  static int lineOf(int row) { return row - kFirstLineRow; }
  // The first profit-and-loss row of a quote of `lines` lines: one empty row below them.
  static int pandlRowBelow(std::size_t lines) { return kFirstLineRow + static_cast<int>(lines) + 1; }
  // The first profit-and-loss row of quotes side by side, the longest of `lines` lines:
  // three empty rows below it.
  static int pandlRowBelowLongest(std::size_t lines) { return kFirstLineRow + static_cast<int>(lines) + 3; }

  // Header row, title, lines and (when the calculation has one) the profit-and-loss
  // block at `pandlRow`.
  void write(Worksheet& sheet, const QuoteHeader& header, const QuoteCalculation& calc, int pandlRow) const;

  void writeHeaderRow(Worksheet& sheet) const;
  // The merged title cell of rows 1 to 4: two lines.
  void writeTitle(Worksheet& sheet, const std::string& firstLine, const std::string& secondLine) const;
  // Every line row; the value, currency, state and error cells are written whole, so no
  // text of an earlier state survives.
  void writeLines(Worksheet& sheet, const std::vector<TQRecord>& lines, const std::string& currency) const;
  void writePandL(Worksheet& sheet, int firstRow, const PandLBlock& block, const std::string& currency,
                  const PandLStyle& style = {}) const;
  void writeRow(Worksheet& sheet, int row, const BlockRow& content) const;

  // Only the value cell of a manual input line takes a typed value.
  bool isEditable(const std::vector<TQRecord>& lines, int row, int column) const;

  // Fits the name and info columns (0, 3 and 4) of the block, as after a load.
  void autoSizeColumns(Worksheet& sheet) const;
  // "Hide Info Columns" and "Show Info Columns": columns 3 and 4 of every block of the
  // sheet get width 0, or are fitted to their texts.
  static void setInfoColumnsVisible(Worksheet& sheet, bool visible);

 private:
  int first_;
};

}  // namespace orv
