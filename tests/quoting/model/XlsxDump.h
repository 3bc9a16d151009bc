#pragma once
// What openpyxl reads from an .xlsx file: xlsx_dump.py run by the system python3, its JSON
// parsed (cells with value, type, number format, font, alignment and fill; merges; column
// widths; frozen panes). A failing script ends the test program.

#include <QJsonObject>
#include <string>

namespace orv::test {

QJsonObject readBack(const std::string& file);

}  // namespace orv::test
