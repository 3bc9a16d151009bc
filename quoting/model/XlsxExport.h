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
// The file is the same under every locale: numbers and widths are written with a point
// whatever the process's C locale says. Texts are written as the sheet shows them (valid
// UTF-8, nothing XML cannot hold; see Worksheet::setText); a text longer than a cell of
// a spreadsheet holds (32,767 characters) is cut to end in "…".
//
// The workbook is written to a new file beside the target, which replaces the target
// only once it is complete: a failure leaves an existing file as it was and nothing new
// in the folder. A file the user may not write is not replaced. Every libxlsxwriter
// result is checked, the closing of the workbook (which writes the file) above all. A
// failure throws IoError naming the file and the system's reason (a missing folder, a
// folder in the file's place, no permission, a full disk) or the library's, with the
// cell it was writing where there is one ("cell XFE1: Worksheet row or column index out
// of range.").

#include <string>

namespace orv {

class Worksheet;

void writeXlsx(const Worksheet& sheet, const std::string& fileName);

// For tests: an lxw_error code that closing the workbook (which writes the file) gives
// in place of its own result, as the library would fail by itself; 0 for none. Returns
// the code set before.
int setWorkbookCloseError(int lxwError);

}  // namespace orv
