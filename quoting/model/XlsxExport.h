#pragma once
// Writes a Worksheet as an .xlsx workbook of one sheet (libxlsxwriter): every cell with
// its font, alignment, fill and wrap, the merged ranges, the column widths (0 hidden) and
// the frozen header rows.
//
// Numbers stay numbers, so the workbook computes: each gets a number format that shows
// exactly the digits the worksheet shows (12.5 as "0.0", 12 as "0"; a share of 25 % is
// the number 0.25 with "0\ %"). A number that is not finite is written as its text.
// Texts such as "!!!" stay texts. Blank cells are written only where their format shows
// something (a fill).
//
// The workbook is written to a new file beside the target, which replaces the target
// only once it is complete: a failure leaves an existing file as it was and nothing new
// in the folder. A file the user may not write is not replaced. Every libxlsxwriter
// result is checked, the closing of the workbook (which writes the file) above all. A
// failure throws IoError naming the file and the system's reason (a missing folder, a
// folder in the file's place, no permission, a full disk).

#include <string>

namespace orv {

class Worksheet;

void writeXlsx(const Worksheet& sheet, const std::string& fileName);

}  // namespace orv
