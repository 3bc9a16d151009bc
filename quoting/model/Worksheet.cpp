/*
 * Holds a sheet's cells as rows of variant values with a shared table of formats referred to by
 * index, plus merged ranges, column widths and frozen rows. Every write goes through place, which
 * grows the row vector and the column count, so rowCount and columnCount cover every written cell
 * and every merged range. Reads (cell, displayText, formatAt) never grow anything and treat
 * unwritten places as empty with format 0. Auto-sizing estimates widths from character counts and
 * the cell's format, leaving out merged cells. clearCells and withoutCells drop the cells but keep
 * formats, widths and frozen rows.
 */
#include "quoting/model/Worksheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/ShownText.h"

namespace orv {
namespace {

constexpr double kDefaultFontSize = 11;
constexpr double kBoldWidening = 1.1;
constexpr double kPadding = 1.0;  // a character's room around the text

// Characters, not bytes: every UTF-8 byte but a continuation byte starts one.
std::size_t characters(std::string_view text) {
  // Continuation bytes match 10xxxxxx, so "é" (two bytes) counts as one character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::size_t longestLine(std::string_view text) {
  std::size_t longest = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // For the last line find returns npos, which substr takes as the rest of the text. Example:
    // "ab\ncde" gives 2, then 3, so 3.
    longest = std::max(longest, characters(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return longest;
    start = end + 1;
  }
}

double textWidth(std::string_view text, const CellFormat& format) {
  // Size 0 means the default 11 points; a 22-point cell doubles the scale.
  const double size = format.Size ? format.Size : kDefaultFontSize;
  const double scale = size / kDefaultFontSize * (format.Bold ? kBoldWidening : 1.0);
  // Rounded up to hundredths. Example: four characters, 22 points, not bold: 4 x 2 + 1 = 9, so
  // width 9.00.
  return std::ceil((static_cast<double>(longestLine(text)) * scale + kPadding) * 100) / 100;
}

void checkPlace(int row, int column) {
  if (row < 0 || column < 0) throw std::out_of_range("worksheet cell outside the sheet");
}

}  // namespace

// Index 0 is the default format, so FormatId 0 and unwritten cells resolve to CellFormat{}.
Worksheet::Worksheet() : formats_{CellFormat{}} {}

void Worksheet::grow(int rows, int columns) {
  // Never shrinks: a write inside the current bounds leaves both counts as they are.
  if (rows > rowCount()) rows_.resize(static_cast<std::size_t>(rows));
  columns_ = std::max(columns_, columns);
}

Cell& Worksheet::place(int row, int column) {
  checkPlace(row, column);
  grow(row + 1, column + 1);
  std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<int>(cells.size()) <= column) {
    // A row takes the sheet's width at once rather than growing cell by cell.
    if (cells.empty()) cells.reserve(static_cast<std::size_t>(columns_));
    cells.resize(static_cast<std::size_t>(column) + 1);
  }
  return cells[static_cast<std::size_t>(column)];
}

FormatId Worksheet::idOf(const CellFormat& format) {
  // A sheet uses a few dozen formats at most; a scan is cheaper than a hash.
  for (std::size_t i = 0; i < formats_.size(); ++i)
    if (formats_[i] == format) return static_cast<FormatId>(i);
  // A new format is appended, so earlier ids stay valid for as long as the sheet keeps its
  // formats.
  formats_.push_back(format);
  return static_cast<FormatId>(formats_.size() - 1);
}

void Worksheet::setText(int row, int column, std::string text, const CellFormat& format) {
  setText(row, column, std::move(text), idOf(format));
}

void Worksheet::setNumber(int row, int column, double value, const CellFormat& format) {
  setNumber(row, column, value, idOf(format));
}

void Worksheet::setBlank(int row, int column, const CellFormat& format) { setBlank(row, column, idOf(format)); }

void Worksheet::setText(int row, int column, std::string text, FormatId format) {
  Cell& c = place(row, column);
  c.Value = shownText(std::move(text));
  c.Format = format;
}

void Worksheet::setNumber(int row, int column, double value, FormatId format) {
  Cell& c = place(row, column);
  c.Value = value;
  c.Format = format;
}

void Worksheet::setBlank(int row, int column, FormatId format) {
  Cell& c = place(row, column);
  c.Value = std::monostate();
  c.Format = format;
}

const Cell* Worksheet::cell(int row, int column) const {
  // Out-of-range reads return null instead of throwing, so a view can probe any place.
  if (row < 0 || column < 0 || row >= rowCount()) return nullptr;
  const std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row)];
  return column < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(column)] : nullptr;
}

const CellFormat& Worksheet::formatAt(int row, int column) const {
  const Cell* c = cell(row, column);
  return formats_[c ? c->Format : 0];
}

std::string Worksheet::numberText(double value, NumberStyle style) {
  switch (style) {
    case NumberStyle::Amount2: return formatAmount(value, 2);
    // A Share cell holds a fraction: 0.25 is passed on as 25.
    case NumberStyle::Share: return formatShare(value * 100);
    default: return formatAmount(value);
  }
}

std::string Worksheet::displayText(int row, int column) const {
  const Cell* c = cell(row, column);
  if (!c || c->isEmpty()) return {};
  if (c->isText()) return c->text();
  return numberText(c->number(), formats_[c->Format].Number);
}

void Worksheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  checkPlace(firstRow, firstColumn);
  // A single cell (first equals last) is a valid range.
  if (lastRow < firstRow || lastColumn < firstColumn) throw std::invalid_argument("empty merged range");
  const CellRange range{firstRow, firstColumn, lastRow, lastColumn};
  // Any range sharing at least one cell is removed. Example: merging (0,0)-(0,2) and then
  // (0,1)-(1,1) leaves only the second.
  std::erase_if(merges_, [&](const CellRange& m) {
    return m.FirstRow <= range.LastRow && range.FirstRow <= m.LastRow && m.FirstColumn <= range.LastColumn &&
           range.FirstColumn <= m.LastColumn;
  });
  merges_.push_back(range);
  // Grows the sheet so rowCount and columnCount include the whole merged range, even where no cell
  // is written.
  grow(lastRow + 1, lastColumn + 1);
}

const CellRange* Worksheet::mergeAt(int row, int column) const {
  for (const CellRange& m : merges_)
    if (m.contains(row, column)) return &m;
  return nullptr;
}

double Worksheet::columnWidth(int column) const {
  return column >= 0 && column < static_cast<int>(widths_.size()) ? widths_[static_cast<std::size_t>(column)]
                                                                   : kDefaultWidth;
}

void Worksheet::setColumnWidth(int column, double width) {
  checkPlace(0, column);
  if (column >= static_cast<int>(widths_.size())) widths_.resize(static_cast<std::size_t>(column) + 1, kDefaultWidth);
  // A negative width is stored as 0, which hides the column.
  widths_[static_cast<std::size_t>(column)] = std::max(0.0, width);
}

void Worksheet::autoSizeColumn(int column) {
  double widest = 0;
  for (int r = 0; r < rowCount(); ++r) {
    const Cell* c = cell(r, column);
    // Every cell inside a merged range is skipped, its top left one included, since its text spans
    // several columns.
    if (!c || c->isEmpty() || mergeAt(r, column)) continue;
    widest = std::max(widest, textWidth(displayText(r, column), formats_[c->Format]));
  }
  setColumnWidth(column, widest > 0 ? widest : kDefaultWidth);
}

void Worksheet::autoSizeColumns() {
  for (int c = 0; c < columnCount(); ++c) autoSizeColumn(c);
}

int Worksheet::pixels(double width, int digitWidth) {
  if (width <= 0) return 0;
  // As spreadsheets count: below one character the padding shrinks with the width.
  if (width < 1) return static_cast<int>(std::lround(width * (digitWidth + 5)));
  // Example: the default width 8.43 with 7-pixel digits gives lround(59.01) + 5 = 64 pixels; width
  // 0.5 gives lround(0.5 x 12) = 6.
  return static_cast<int>(std::lround(width * digitWidth)) + 5;
}

void Worksheet::clearCells() {
  rows_.clear();
  columns_ = 0;
  // formats_ is kept too, so FormatIds taken before the clear still name the same formats.
  merges_.clear();
}

Worksheet Worksheet::withoutCells() const {
  Worksheet sheet;
  sheet.formats_ = formats_;
  sheet.widths_ = widths_;
  sheet.frozenRows_ = frozenRows_;
  return sheet;
}

}  // namespace orv
