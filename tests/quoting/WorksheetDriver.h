#pragma once
// Drives a quote worksheet window ("Edit Quote", "Edit Package") as a user does and reads
// what its screen shows, in the sheet's rows and columns: line i of the first block is
// sheet row i + 5, columns 0 to 4.

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {
class QuoteWorksheet;
class WorksheetView;
}  // namespace orv

namespace orv::test {

WorksheetView* grid(QuoteWorksheet& w);
QModelIndex indexOf(QuoteWorksheet& w, int sheetRow, int column);
// What the screen shows in a column of a line's row of the first block.
QString shown(QuoteWorksheet& w, int line, int column = 1);
// The value column of the worked quote's lines in the first block.
QStringList values(QuoteWorksheet& w);

// Opens the editor on a line's value cell of the first block and types `keys` into it,
// leaving it open.
void startTyping(QuoteWorksheet& w, int line, const QString& keys);
// Types into a line's value cell as a user does; `end` (Return or Tab) commits the entry,
// which has reached the window when this returns.
void type(QuoteWorksheet& w, int line, const QString& keys, Qt::Key end = Qt::Key_Return);

// The stored values of a quote's lines in line order, NULL as "".
QStringList stored(std::int64_t quote);

// The worked quote calculated from its stored manual values, as the screen shows it and a
// save stores it.
inline const QStringList kCalculatedValues = {"10", "2.5", "25", "2",  "40", "80",   "105",
                                              "0.1", "10.5", "1", "40", "40", "10.5", "115.5"};

}  // namespace orv::test
