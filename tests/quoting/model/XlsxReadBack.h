#pragma once
// What openpyxl reads from an .xlsx file (xlsx_dump.py under the system python3): every
// cell with its value, type, number format, font, alignment and fill; the merged ranges;
// the column widths; the frozen panes. Stops the test program when the script fails.

#include <QJsonObject>
#include <string>

namespace orv::test {

QJsonObject readBack(const std::string& file);
// One cell of the dump by its name ("B7"); empty when the file has no such cell.
inline QJsonObject cell(const QJsonObject& dump, const char* name) { return dump["cells"][name].toObject(); }

}  // namespace orv::test
