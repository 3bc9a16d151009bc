#pragma once
// Cells that travel between a worksheet and a spreadsheet as text, the way spreadsheets
// put cells on the clipboard and take them from it: one line per row, the cells of a row
// separated by tabs, and a cell that holds a tab, a line break or a double quote written
// in double quotes (a quote inside doubled).
//
// Out: the cells of a range as the sheet shows them, numbers in the locale's format
// without grouping, so that a spreadsheet in the same locale reads them as numbers;
// texts ("!!!" among them) as they are.
// In: a paste goes into the cells that take a value, from the chosen one downward, and
// rightward into the next columns that take values. Every pasted text is read by the
// rule of a typed value; one that it refuses, or a paste that reaches past the last cell
// that takes a value, refuses the whole paste with a message saying why, so that a
// paste is written whole or not at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quoting/model/Worksheet.h"

namespace orv {

// The cells of `range` as text for the clipboard; rows end with "\n" but the last.
std::string copyCells(const Worksheet& sheet, const CellRange& range);

// The rows of cells of a clipboard text. Line ends are "\n", "\r\n" or "\r"; a line end
// at the end of the text ends the last row rather than starting an empty one. No text,
// no rows.
std::vector<std::vector<std::string>> splitCells(std::string_view text);

// How a pasted text becomes a value: as the cell editor reads a typed text; none refuses.
using PastedValueRule = std::optional<double> (*)(std::string_view text);

// One value of a paste: pasted column `Column` (0 the chosen cell's) into the cell
// `Target` of that column's targets.
struct PastedValue {
  std::size_t Column = 0;
  int Target = 0;
  double Value = 0;
};

// A paste as it will be written, or why it will not be.
struct PastePlan {
  std::vector<PastedValue> Values;  // row by row; empty for a paste of no text
  std::string Refusal;              // the message when nothing may be written
};

// Plans the paste of `text`. `targets` holds, for the chosen cell's column and each one
// to its right that takes values, the cells that take a value from the chosen row
// downward, top to bottom (what they are is the caller's: sheet rows, grid rows). No
// targets, or none in the first column: the chosen cell takes no value. `what` names a
// value in the refusal ("number", "volume").
PastePlan planPaste(std::string_view text, const std::vector<std::vector<int>>& targets, PastedValueRule rule,
                    std::string_view what);

}  // namespace orv
