#include "quoting/model/XlsxExport.h"

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <clocale>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/FileReplacement.h"
#include "core/NumberText.h"
#include "quoting/model/Worksheet.h"

namespace orv {
namespace {

// The largest number of decimals a NumberStyle shows ("0.####").
constexpr int kMaxDecimals = 4;

// The most a cell of a spreadsheet holds: 32,767 characters as UTF-16 counts them.
constexpr std::size_t kMaxCellText = 32767;

// An lxw_error that closing the workbook gives in place of its own result (tests); 0: none.
int injectedCloseError = 0;

[[noreturn]] void fail(const std::string& fileName, const std::string& reason) {
  throw IoError(writeFailureMessage(fileName, reason));
}

// libxlsxwriter is loaded when the first workbook is written, not linked: linked, it and
// the libraries it needs (zip, crypto) would be loaded before the first window, and every
// symbol the program's own libraries look up would be looked for in them first, some
// milliseconds of every start. The functions this file calls go by their own names:
// pointers, which loadXlsxWriter() sets (being variables, they hide the library's
// declarations of the same names from the calls).
#define ORV_XLSXWRITER_FUNCTIONS(F)                                                                       \
  F(workbook_new) F(workbook_add_worksheet) F(workbook_add_format) F(workbook_close) F(lxw_workbook_free) \
  F(lxw_strerror) F(worksheet_write_string) F(worksheet_write_number) F(worksheet_write_blank)             \
  F(worksheet_merge_range) F(worksheet_set_column) F(worksheet_set_column_opt) F(worksheet_freeze_panes)  \
  F(format_set_bold) F(format_set_italic) F(format_set_font_size) F(format_set_align) F(format_set_pattern) \
  F(format_set_bg_color) F(format_set_text_wrap) F(format_set_num_format) F(lxw_rowcol_to_cell)              \
  F(lxw_rowcol_to_range) F(lxw_col_to_name)
#define ORV_DECLARE(function) decltype(&::function) function = nullptr;
ORV_XLSXWRITER_FUNCTIONS(ORV_DECLARE)
#undef ORV_DECLARE

// Loads the library and finds its functions, once; a failure throws IoError naming the
// file and is tried again by the next export.
void loadXlsxWriter(const std::string& fileName) {
  static const bool loaded = [&fileName] {
    void* library = ::dlopen(ORV_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) fail(fileName, std::string("the spreadsheet library could not be loaded: ") + ::dlerror());
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
      if (!function) fail(fileName, std::string("the spreadsheet library ") + ORV_XLSXWRITER_SONAME + " lacks " + name);
    };
#define ORV_FIND(function) find(function, #function);
    ORV_XLSXWRITER_FUNCTIONS(ORV_FIND)
#undef ORV_FIND
    return true;
  }();
  (void)loaded;
}

struct WorkbookFree {
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The results of workbook_close that come from a failed system call, whose errno
// tells why.
bool isSystemFailure(lxw_error e) {
  return e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE || e == LXW_ERROR_READING_TMPFILE ||
         e == LXW_ERROR_ZIP_FILE_OPERATION || e == LXW_ERROR_ZIP_CLOSE;
}

// A text as long as a cell may hold: a longer one is cut, at a character, to end in "…"
// (the sheet shows it whole). Lengths count as a spreadsheet counts them, in UTF-16
// units: a character beyond U+FFFF is two. The text is UTF-8 (Worksheet::setText).
const char* fitted(const std::string& text, std::string& cut) {
  if (text.size() <= kMaxCellText) return text.c_str();  // never more units than bytes
  std::size_t units = 0, keep = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t width = b >= 0xF0 ? 2 : 1;
    if (keep == text.size() && units + width > kMaxCellText - 1) keep = i;  // room for the mark
    units += width;
  }
  if (units <= kMaxCellText) return text.c_str();
  cut.assign(text, 0, keep).append("\xE2\x80\xA6");
  return cut.c_str();
}

// The decimals a shown number has: the digits after the separator.
int decimalsShown(std::string_view text) {
  const std::size_t point = text.find(decimalSeparator());
  if (point == std::string_view::npos) return 0;
  int digits = 0;
  for (std::size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  return digits;
}

// "0", "0.0", ... "0.0000"; for shares with "\ %" behind (the spreadsheet's percent).
std::string numberFormat(NumberStyle style, int decimals) {
  std::string f = "0";
  if (decimals > 0) {
    f += '.';
    f.append(static_cast<std::size_t>(decimals), '0');
  }
  if (style == NumberStyle::Share) f += "\\ %";
  return f;
}

lxw_format_alignments horizontalOf(HAlign a) {
  switch (a) {
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_NONE;
  }
}

lxw_format_alignments verticalOf(VAlign a) {
  switch (a) {
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

class Writer {
 public:
  // Writes to `path`; messages name `fileName`, the file the user chose.
  Writer(const Worksheet& sheet, const std::string& path, const std::string& fileName)
      : sheet_(sheet), path_(path), fileName_(fileName) {}

  void run() {
    workbook_.reset(workbook_new(path_.c_str()));
    if (!workbook_) fail(fileName_, "the workbook could not be created");
    ws_ = workbook_add_worksheet(workbook_.get(), nullptr);
    if (!ws_) fail(fileName_, "the worksheet could not be created");
    formats_.assign(sheet_.formats().size() * (kMaxDecimals + 2), nullptr);

    writeMerges();
    for (int r = 0; r < sheet_.rowCount(); ++r) writeRow(r);
    writeColumns();
    if (sheet_.frozenRows() > 0) worksheet_freeze_panes(ws_, static_cast<lxw_row_t>(sheet_.frozenRows()), 0);

    // Closing writes the file and frees the workbook, whatever its result.
    errno = 0;
    lxw_error closed = workbook_close(workbook_.release());
    int error = errno;
    if (injectedCloseError != 0) {
      closed = static_cast<lxw_error>(injectedCloseError);
      error = 0;
    }
    if (isSystemFailure(closed) && error != 0)
      throw std::system_error(error, std::generic_category());
    check(closed);
  }

 private:
  void check(lxw_error e) const {
    if (e != LXW_NO_ERROR) fail(fileName_, lxw_strerror(e));
  }
  // A failed write names what it was for: "cell A2: ...", "cells A2:E5: ...", "column D: ...".
  void check(lxw_error e, const char* what, const char* name) const {
    if (e != LXW_NO_ERROR) fail(fileName_, std::string(what) + " " + name + ": " + lxw_strerror(e));
  }
  void check(lxw_error e, lxw_row_t row, lxw_col_t col) const {
    if (e == LXW_NO_ERROR) return;
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, row, col);
    check(e, "cell", name);
  }

  // The format of a cell; null for the default format of a text. `decimals` -1 for
  // texts and blanks.
  lxw_format* formatOf(FormatId id, NumberStyle style, int decimals) {
    lxw_format*& f = formats_[id * (kMaxDecimals + 2) + static_cast<std::size_t>(decimals + 1)];
    if (f || (id == 0 && decimals < 0)) return f;
    const CellFormat& cf = sheet_.format(id);
    f = workbook_add_format(workbook_.get());
    if (!f) fail(fileName_, "a cell format could not be created");
    if (cf.Bold) format_set_bold(f);
    if (cf.Italic) format_set_italic(f);
    if (cf.Size) format_set_font_size(f, cf.Size);
    if (cf.Horizontal != HAlign::General) format_set_align(f, horizontalOf(cf.Horizontal));
    if (cf.Vertical != VAlign::Bottom) format_set_align(f, verticalOf(cf.Vertical));
    if (cf.Background >= 0) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, static_cast<lxw_color_t>(cf.Background));
    }
    if (cf.Wrap) format_set_text_wrap(f);
    if (decimals >= 0) format_set_num_format(f, numberFormat(style, decimals).c_str());
    return f;
  }

  void writeMerges() {
    for (const CellRange& m : sheet_.merges()) {
      const Cell* c = sheet_.cell(m.FirstRow, m.FirstColumn);
      // The range gets the top left cell's format; the cell's value follows with the rows.
      const auto firstRow = static_cast<lxw_row_t>(m.FirstRow), lastRow = static_cast<lxw_row_t>(m.LastRow);
      const auto firstCol = static_cast<lxw_col_t>(m.FirstColumn), lastCol = static_cast<lxw_col_t>(m.LastColumn);
      char range[LXW_MAX_CELL_RANGE_LENGTH];
      lxw_rowcol_to_range(range, firstRow, firstCol, lastRow, lastCol);
      check(worksheet_merge_range(ws_, firstRow, firstCol, lastRow, lastCol, "",
                                  formatOf(c ? c->Format : 0, NumberStyle::Amount, -1)),
            "cells", range);
    }
  }

  // A cell of a merged range other than its top left one, which the range has written.
  bool coveredByMerge(int row, int column) const {
    for (const CellRange& m : sheet_.merges())
      if (m.contains(row, column) && (row != m.FirstRow || column != m.FirstColumn)) return true;
    return false;
  }

  void writeRow(int r) {
    const std::vector<Cell>& cells = sheet_.row(r);
    const bool mayBeMerged = isInAMerge(r);
    const auto row = static_cast<lxw_row_t>(r);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      const auto col = static_cast<lxw_col_t>(c);
      if (mayBeMerged && coveredByMerge(r, static_cast<int>(c))) continue;
      const CellFormat& cf = sheet_.format(cell.Format);
      if (cell.isText()) {
        std::string cut;
        check(worksheet_write_string(ws_, row, col, fitted(cell.text(), cut), formatOf(cell.Format, cf.Number, -1)),
              row, col);
      } else if (cell.isNumber()) {
        writeNumber(row, col, cell.number(), cell.Format, cf.Number);
      } else if (cf.Background >= 0) {
        // An empty cell shows nothing but a fill.
        check(worksheet_write_blank(ws_, row, col, formatOf(cell.Format, cf.Number, -1)), row, col);
      }
    }
  }

  void writeNumber(lxw_row_t row, lxw_col_t col, double value, FormatId id, NumberStyle style) {
    const std::string shown = Worksheet::numberText(value, style);
    if (!std::isfinite(value)) {
      check(worksheet_write_string(ws_, row, col, shown.c_str(), formatOf(id, style, -1)), row, col);
      return;
    }
    // A small negative number shown as 0 (and -0) would read "-0" in a spreadsheet.
    if (value <= 0 && shown.find_first_of("123456789") == std::string::npos) value = 0;
    check(worksheet_write_number(ws_, row, col, value, formatOf(id, style, decimalsShown(shown))), row, col);
  }

  bool isInAMerge(int row) const {
    for (const CellRange& m : sheet_.merges())
      if (row >= m.FirstRow && row <= m.LastRow) return true;
    return false;
  }

  void writeColumns() {
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (int c = 0; c < sheet_.columnCount(); ++c) {
      const double width = sheet_.columnWidth(c);
      const auto col = static_cast<lxw_col_t>(c);
      char name[LXW_MAX_COL_NAME_LENGTH];
      lxw_col_to_name(name, col, 0);
      if (width <= 0)
        check(worksheet_set_column_opt(ws_, col, col, Worksheet::kDefaultWidth, nullptr, &hidden), "column", name);
      else if (width != Worksheet::kDefaultWidth)
        check(worksheet_set_column(ws_, col, col, width, nullptr), "column", name);
    }
  }

  const Worksheet& sheet_;
  const std::string& path_;
  const std::string& fileName_;
  WorkbookPtr workbook_;
  lxw_worksheet* ws_ = nullptr;
  std::vector<lxw_format*> formats_;  // by format id and decimals + 1
};

// libxlsxwriter writes numbers with printf, which follows the C library's numeric locale
// (Qt sets it from the environment): this thread writes under the "C" locale meanwhile,
// so that a number in the file has a point in every locale.
class CNumbers {
 public:
  CNumbers() {
    const locale_t global = duplocale(LC_GLOBAL_LOCALE);
    c_ = global == locale_t(0) ? locale_t(0) : newlocale(LC_NUMERIC_MASK, "C", global);
    if (c_ == locale_t(0)) {
      const int error = errno;
      if (global != locale_t(0)) freelocale(global);
      throw std::system_error(error, std::generic_category());
    }
    previous_ = uselocale(c_);
  }
  ~CNumbers() {
    uselocale(previous_);
    freelocale(c_);
  }
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t c_ = locale_t(0);
  locale_t previous_ = locale_t(0);
};

}  // namespace

int setWorkbookCloseError(int lxwError) { return std::exchange(injectedCloseError, lxwError); }

void writeXlsx(const Worksheet& sheet, const std::string& fileName) {
  loadXlsxWriter(fileName);
  replaceFile(fileName, [&](const FileReplacement& file) {
    const CNumbers numbers;
    Writer(sheet, file.path(), fileName).run();
  });
}

}  // namespace orv
