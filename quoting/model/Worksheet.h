#pragma once
// A worksheet as the quote, package and scenario windows show it and the .xlsx export
// writes it: cells holding a text or a number plus a format, merged ranges, column widths
// and frozen header rows. The sheet grows as cells are written.
//
// It is a projection: the calculation's state is written into it (QuoteSheet), a view
// shows it (displayText, format, merges, widths) and the export writes it; nothing is
// ever read back from a cell into the calculation.
//
// Widths are in the spreadsheet's character units, the width of one digit of the default
// font (about 7 pixels): the default width 8.43 is 64 pixels, and a view converts with
// pixels(). Auto-size estimates text widths from character counts, font size and weight
// here, so that the screen and the .xlsx get the same widths.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orv {

enum class HAlign : std::uint8_t { General, Left, Center, Right };
enum class VAlign : std::uint8_t { Bottom, Center, Top };

// How a number cell is shown. The .xlsx gets the number with a format that shows the
// same digits (Amount 12.5 as "0.0"; Share 0.25 as "0\ %").
enum class NumberStyle : std::uint8_t {
  Amount,   // "0.####"
  Amount2,  // "0.##": the scenario view's volumes, revenues and amounts
  Share,    // the cell holds a fraction; shown as "0.##" of its hundredfold + " %"
};

struct CellFormat {
  bool Bold = false;
  bool Italic = false;
  std::uint8_t Size = 0;            // points; 0 is the default font size
  HAlign Horizontal = HAlign::General;
  VAlign Vertical = VAlign::Bottom;
  std::int32_t Background = -1;     // 0xRRGGBB; -1 none
  NumberStyle Number = NumberStyle::Amount;
  bool Wrap = false;                // line breaks in the text break the line

  bool operator==(const CellFormat&) const = default;
};

using FormatId = std::uint16_t;  // index into Worksheet::formats(); 0 is the default format

struct Cell {
  std::variant<std::monostate, std::string, double> Value;  // empty, text or number
  FormatId Format = 0;

  bool isEmpty() const { return Value.index() == 0; }
  bool isText() const { return Value.index() == 1; }
  bool isNumber() const { return Value.index() == 2; }
  const std::string& text() const { return std::get<std::string>(Value); }
  double number() const { return std::get<double>(Value); }
};

// Rows and columns from the first to the last, both included.
struct CellRange {
  int FirstRow = 0, FirstColumn = 0, LastRow = 0, LastColumn = 0;
  bool contains(int row, int column) const {
    return row >= FirstRow && row <= LastRow && column >= FirstColumn && column <= LastColumn;
  }
  bool operator==(const CellRange&) const = default;
};

class Worksheet {
 public:
  static constexpr double kDefaultWidth = 8.43;

  Worksheet();

  // One past the last row and column that hold a cell or a merged range.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int columnCount() const { return columns_; }

  // Writing a cell replaces its value and format; rows and columns grow to hold it. A
  // text is kept as it is shown (shownText: bytes that are not UTF-8 and characters an
  // .xlsx cannot hold become U+FFFD), so the view and the export write the same text.
  void setText(int row, int column, std::string text, const CellFormat& format = {});
  void setNumber(int row, int column, double value, const CellFormat& format = {});
  // A cell with a format and no value (a fill, or the alignment of an empty cell).
  void setBlank(int row, int column, const CellFormat& format);
  // The same with the id of a format (idOf), for a writer of many cells in a few formats,
  // which looks each format up once.
  FormatId idOf(const CellFormat& format);
  void setText(int row, int column, std::string text, FormatId format);
  void setNumber(int row, int column, double value, FormatId format);
  void setBlank(int row, int column, FormatId format);

  // Null beyond the last written cell of its row; a cell never written before it is
  // empty with the default format.
  const Cell* cell(int row, int column) const;
  // The cells of a row from column 0; shorter than columnCount() when its last cells are
  // unwritten.
  const std::vector<Cell>& row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  const CellFormat& format(FormatId id) const { return formats_.at(id); }
  const CellFormat& formatAt(int row, int column) const;
  const std::vector<CellFormat>& formats() const { return formats_; }

  // What the cell shows: its text, or its number in its NumberStyle with the locale's
  // decimal separator; empty for an empty or unwritten cell.
  std::string displayText(int row, int column) const;
  static std::string numberText(double value, NumberStyle style);

  // Merges a range; its top left cell is the one shown. A range that overlaps earlier
  // ones replaces them.
  void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
  const std::vector<CellRange>& merges() const { return merges_; }
  // The merged range that holds the cell, or null.
  const CellRange* mergeAt(int row, int column) const;

  // Width 0 hides the column.
  double columnWidth(int column) const;
  void setColumnWidth(int column, double width);
  // Fits the column to the widest text of its cells (merged cells left out); a column with
  // no text gets the default width.
  void autoSizeColumn(int column);
  void autoSizeColumns();
  // Pixels of a width for a font whose digits are `digitWidth` pixels wide.
  static int pixels(double width, int digitWidth = 7);

  // Rows that stay in view (and are frozen in the .xlsx).
  int frozenRows() const { return frozenRows_; }
  void setFrozenRows(int rows) { frozenRows_ = rows; }

  // Removes every cell and merged range; column widths and frozen rows stay, so a sheet
  // rewritten after a calculation keeps the widths the user or an auto-size gave it.
  void clearCells();
  // A new sheet as this one would be after clearCells(), without copying its cells.
  Worksheet withoutCells() const;

 private:
  Cell& place(int row, int column);
  void grow(int rows, int columns);

  std::vector<std::vector<Cell>> rows_;
  int columns_ = 0;
  std::vector<CellFormat> formats_;
  std::vector<CellRange> merges_;
  std::vector<double> widths_;  // columns beyond it have the default width
  int frozenRows_ = 0;
};

}  // namespace orv
