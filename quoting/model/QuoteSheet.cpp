/*
 * Writes one quote as a five-column block of a worksheet, shifted by first_. write draws the
 * header row, the merged title, one row per line and, when the calculation has one, the
 * profit-and-loss rows. Other views call writeRow and writePandL to draw labelled rows in the same
 * columns. isEditable maps a clicked cell back to a line through lineOf, and the info-column
 * helpers fit or hide columns 3 and 4.
 */
#include "quoting/model/QuoteSheet.h"

#include <array>
#include <optional>

namespace orv {
namespace {

// Offsets of the cells within a block; add first_ to get the sheet column.
enum Column { kName = 0, kValue = 1, kCurrency = 2, kState = 3, kError = 4 };

// The header row's and the title's cells.
CellFormat centredBold(std::uint8_t size) {
  CellFormat f;
  f.Bold = true;
  f.Size = size;
  f.Horizontal = HAlign::Center;
  f.Vertical = VAlign::Center;
  return f;
}

CellFormat lineFormat(HAlign horizontal, bool bold) {
  CellFormat f;
  f.Horizontal = horizontal;
  f.Vertical = VAlign::Center;
  f.Bold = bold;
  return f;
}

}  // namespace

std::string noteText(LineNote note) {
  switch (note) {
    case LineNote::TableValueMissing: return kTableValueMissingText;
    case LineNote::WrongVariableType: return kWrongVariableTypeText;
    case LineNote::CalculationError: return kCalculationErrorText;
    default: return {};
  }
}

void QuoteSheet::write(Worksheet& sheet, const QuoteHeader& header, const QuoteCalculation& calc,
                       int pandlRow) const {
  writeHeaderRow(sheet);
  writeTitle(sheet, header.Name, header.Date);
  writeLines(sheet, calc.lines(), header.Currency);
  if (calc.pandL()) writePandL(sheet, pandlRow, *calc.pandL(), header.Currency);
}

void QuoteSheet::writeHeaderRow(Worksheet& sheet) const {
  CellFormat f = centredBold(12);
  f.Background = kHeaderBackground;
  for (int c = 0; c < kColumns; ++c) sheet.setText(0, first_ + c, kHeaderTexts[c], f);
  sheet.setFrozenRows(1);
}

void QuoteSheet::writeTitle(Worksheet& sheet, const std::string& firstLine, const std::string& secondLine) const {
  CellFormat f = centredBold(13);
  f.Wrap = true;
  sheet.merge(1, first_, kTitleRows, first_ + kColumns - 1);
  sheet.setText(1, first_, firstLine + "\n" + secondLine, f);
}

void QuoteSheet::writeLines(Worksheet& sheet, const std::vector<TQRecord>& lines,
                            const std::string& currency) const {
  // The lines' few formats, each looked up once, when first used.
  std::array<std::array<std::optional<FormatId>, 2>, 4> ids{};
  // Caches one FormatId per alignment and boldness, so a long quote asks sheet.idOf at most once
  // per combination, not once per cell.
  const auto lineFormatId = [&](HAlign horizontal, bool bold) {
    std::optional<FormatId>& id = ids[static_cast<std::size_t>(horizontal)][bold];
    if (!id) id = sheet.idOf(lineFormat(horizontal, bold));
    return *id;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TQRecord& line = lines[i];
    const int row = kFirstLineRow + static_cast<int>(i);
    // Calculated lines are drawn bold and get the currency text. A failed calculation shows the
    // invalid-value marker instead of a number and puts "Line not ok" in the state cell.
    const bool result = isCalculatedLine(line.QuoteVarType);
    const bool failed = line.Note == LineNote::CalculationError;

    sheet.setText(row, first_ + kName, line.QuoteVariableName, lineFormatId(HAlign::Right, result));

    const FormatId value = lineFormatId(HAlign::Center, result);
    if (failed)
      sheet.setText(row, first_ + kValue, kInvalidValueText, value);
    else if (line.HasValue)
      sheet.setNumber(row, first_ + kValue, line.Value, value);
    else
      sheet.setBlank(row, first_ + kValue, value);

    const FormatId currencyFormat = lineFormatId(HAlign::General, result);
    if (result)
      sheet.setText(row, first_ + kCurrency, " " + currency, currencyFormat);
    else
      sheet.setBlank(row, first_ + kCurrency, currencyFormat);

    const FormatId info = lineFormatId(HAlign::General, false);
    if (failed)
      sheet.setText(row, first_ + kState, kLineNotOkText, info);
    else
      sheet.setBlank(row, first_ + kState, info);
    // Any note, not only a calculation error, fills the error cell through noteText, while the
    // state cell marks only calculation errors.
    if (line.Note != LineNote::None)
      sheet.setText(row, first_ + kError, noteText(line.Note), info);
    else
      sheet.setBlank(row, first_ + kError, info);
  }
}

void QuoteSheet::writeRow(Worksheet& sheet, int row, const BlockRow& content) const {
  CellFormat f;
  f.Bold = content.Bold;
  f.Italic = content.Italic;
  f.Horizontal = HAlign::Right;
  sheet.setText(row, first_ + kName, content.Label, f);
  f.Horizontal = HAlign::Center;
  f.Number = content.Style;
  if (content.Number)
    sheet.setNumber(row, first_ + kValue, *content.Number, f);
  else
    sheet.setBlank(row, first_ + kValue, f);
  // The same format object carries on from the label and value cells, so the currency cell keeps
  // Bold and Italic while its alignment and number style change.
  f.Horizontal = HAlign::Left;
  f.Number = NumberStyle::Amount;
  if (content.Currency)
    sheet.setText(row, first_ + kCurrency, *content.Currency, f);
  else
    sheet.setBlank(row, first_ + kCurrency, f);
}

void QuoteSheet::writePandL(Worksheet& sheet, int firstRow, const PandLBlock& block, const std::string& currency,
                            const PandLStyle& style) const {
  int row = firstRow;
  // Each cost element takes two rows. From row 20 with three elements, the amounts land in rows
  // 20, 22 and 24 and the shares in rows 21, 23 and 25, and the share rows get no currency text.
  for (const PandLLine& line : block) {
    writeRow(sheet, row++, {line.Name, line.Amount, style.Amount, " " + currency, true, true});
    writeRow(sheet, row++, {line.Name + " %", line.Share, NumberStyle::Share, std::nullopt, style.BoldShares, true});
  }
}

bool QuoteSheet::isEditable(const std::vector<TQRecord>& lines, int row, int column) const {
  const int line = lineOf(row);
  return column == first_ + kValue && line >= 0 && line < static_cast<int>(lines.size()) &&
         lines[static_cast<std::size_t>(line)].QuoteVarType == QuoteLineType::ManualInput;
}

void QuoteSheet::autoSizeColumns(Worksheet& sheet) const {
  for (int c : {kName, kState, kError}) sheet.autoSizeColumn(first_ + c);
}

void QuoteSheet::setInfoColumnsVisible(Worksheet& sheet, bool visible) {
  // Steps through the sheet five columns at a time: with 10 columns, columns 3, 4, 8 and 9 are
  // hidden or fitted.
  for (int first = 0; first < sheet.columnCount(); first += kColumns) {
    for (int c : {first + kState, first + kError}) {
      if (visible)
        sheet.autoSizeColumn(c);
      else
        sheet.setColumnWidth(c, 0);
    }
  }
}

}  // namespace orv
