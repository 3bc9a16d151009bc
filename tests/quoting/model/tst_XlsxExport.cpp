// The .xlsx export, read back with openpyxl (tests/fixtures/xlsx_dump.py), under the
// point locale and a real comma locale of the C library.

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <xlsxwriter.h>

#include "core/DebugTrace.h"
#include "tests/fixtures/XlsxReadBack.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "quoting/model/XlsxExport.h"
#include "tests/fixtures/CommaLocale.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"
#include "tests/quoting/model/WorkedQuote.h"

using namespace orv;
using namespace orv::test;

namespace {

// What openpyxl reads from the file.
QJsonObject readBack(const std::string& file) { return test::readXlsx(QString::fromStdString(file)); }

QJsonObject cell(const QJsonObject& dump, const char* name) { return test::xlsxCell(dump, name); }

// The worked quote after a valid run and a second run whose price failed (a weight of
// 1e308 overflows the material), so the sheet holds numbers, "!!!" and a block.
Worksheet workedSheet() {
  ModelBuilder b;
  const WorkedQuote w = seedWorkedQuote(b, "2024-03-15");
  CalculatedQuote c = loadedQuote(b.db(), w.quote);
  c.calculate(b.db());
  c.calc.setManualValue(kWeight, 1e308);
  c.calculate(b.db());
  QuoteSheet().autoSizeColumns(c.sheet);
  QuoteSheet::setInfoColumnsVisible(c.sheet, false);
  return c.sheet;
}

// The names in a folder (none when it does not exist).
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

// The bytes of a file; empty for anything else.
std::string bytesOf(const std::string& file) {
  if (!std::filesystem::is_regular_file(file)) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The spreadsheet library is mapped into this process.
bool xlsxWriterLoaded() {
  std::ifstream maps("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(maps), {}).find("libxlsxwriter") != std::string::npos;
}

// A sheet whose workbook is well above 4 KiB even compressed: texts that do not repeat.
Worksheet bulkySheet() {
  Worksheet s;
  unsigned x = 12345;
  for (int r = 0; r < 400; ++r) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
      x = x * 1103515245u + 12345u;
      text += char('a' + (x >> 16) % 26);
    }
    s.setText(r, 0, text);
  }
  return s;
}

// A reason with the system's words put in for "{EACCES}" and the like, in the language of
// the process's locale, as the system says them.
QString inSystemWords(QString reason) {
  for (const auto& [name, code] : {std::pair{"{EACCES}", EACCES}, {"{EISDIR}", EISDIR}, {"{EFBIG}", EFBIG}})
    reason.replace(name, QString::fromLocal8Bit(std::strerror(code)));
  return reason;
}

// Sets the error that closing a workbook gives for the scope.
class CloseError {
 public:
  explicit CloseError(int code) : saved_(setWorkbookCloseError(code)) {}
  ~CloseError() { setWorkbookCloseError(saved_); }
  CloseError(const CloseError&) = delete;
  CloseError& operator=(const CloseError&) = delete;

 private:
  int saved_;
};

}  // namespace

class TestXlsxExport : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

  // The library comes with the first workbook, not with the program: the first function.
  void libraryLoadedByTheFirstExport() {
    QVERIFY(!xlsxWriterLoaded());
    TestEnvironment env;
    Worksheet s;
    s.setText(0, 0, "x");
    writeXlsx(s, env.path("first.xlsx"));
    QVERIFY(xlsxWriterLoaded());
    QCOMPARE(cell(readBack(env.path("first.xlsx")), "A1")["value"].toString(), QString("x"));
  }

  // The decimal separator a user sees, and the C library's locale: C.UTF-8, as the
  // program sets its numbers, or a real comma locale (de_DE.UTF-8), whose printf writes
  // "2,5", as a caller may leave it.
  void workedQuote_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("commaNumbers");  // the C library's numbers too
    QTest::newRow("point") << '.' << false;
    QTest::newRow("comma") << ',' << false;
    QTest::newRow("comma, the C library's numbers too") << ',' << true;
  }
  void workedQuote() {
    QFETCH(char, separator);
    QFETCH(bool, commaNumbers);
    TestEnvironment env;
    const ProcessLocale locale(commaNumbers ? commaLocale() : "C.UTF-8");
    setDecimalSeparator(separator);
    const Worksheet sheet = workedSheet();
    const std::string file = env.path("quote.xlsx");
    writeXlsx(sheet, file);
    const QJsonObject dump = readBack(file);

    const QJsonObject header = cell(dump, "A1");
    QCOMPARE(header["value"].toString(), QString(" Data title "));
    QVERIFY(header["bold"].toBool());
    QCOMPARE(header["size"].toDouble(), 12.0);
    QCOMPARE(header["horizontal"].toString(), QString("center"));
    QCOMPARE(header["vertical"].toString(), QString("center"));
    QCOMPARE(header["fill"].toString(), QString("FFC0C0C0"));
    QCOMPARE(cell(dump, "E1")["value"].toString(), QString(" Error description "));
    QCOMPARE(dump["freeze"].toString(), QString("A2"));

    QCOMPARE(dump["merges"].toArray(), QJsonArray{"A2:E5"});
    const QJsonObject title = cell(dump, "A2");
    QCOMPARE(title["value"].toString(), QString("Bracket 100\n2024-03-15"));
    QVERIFY(title["wrap"].toBool());
    QVERIFY(title["bold"].toBool());
    QCOMPARE(title["size"].toDouble(), 13.0);

    // Values as numbers with the digits the sheet shows, whatever the separator.
    const QJsonObject steel = cell(dump, "B7");
    QCOMPARE(steel["type"].toString(), QString("n"));
    QVERIFY(steel["value"].isDouble());
    QCOMPARE(steel["value"].toDouble(), 2.5);
    QCOMPARE(steel["format"].toString(), QString("0.0"));
    QCOMPARE(steel["horizontal"].toString(), QString("center"));
    QCOMPARE(cell(dump, "B13")["format"].toString(), QString("0.0"));
    QCOMPARE(cell(dump, "B9")["value"].toDouble(), 2.0);  // Hours
    QCOMPARE(cell(dump, "B9")["format"].toString(), QString("0"));
    QCOMPARE(cell(dump, "A7")["horizontal"].toString(), QString("right"));

    // Invalid results stay texts.
    const QJsonObject material = cell(dump, "B8");
    QCOMPARE(material["type"].toString(), QString("s"));
    QCOMPARE(material["value"].toString(), QString("!!!"));
    QVERIFY(material["bold"].toBool());
    QCOMPARE(cell(dump, "C8")["value"].toString(), QString(" EUR"));
    QCOMPARE(cell(dump, "D8")["value"].toString(), QString("Line not ok"));
    QCOMPARE(cell(dump, "E8")["value"].toString(), QString("Calculation error, check variables!"));
    QCOMPARE(cell(dump, "B19")["value"].toString(), QString("!!!"));

    // The block of the last valid run, from row 20 (A21): amounts and shares as numbers.
    QCOMPARE(cell(dump, "A21")["value"].toString(), QString("Material"));
    QVERIFY(cell(dump, "A21")["bold"].toBool() && cell(dump, "A21")["italic"].toBool());
    QCOMPARE(cell(dump, "B21")["value"].toDouble(), 25.0);
    QCOMPARE(cell(dump, "B21")["format"].toString(), QString("0"));
    QCOMPARE(cell(dump, "C21")["horizontal"].toString(), QString("left"));
    QCOMPARE(cell(dump, "A22")["value"].toString(), QString("Material %"));
    QCOMPARE(cell(dump, "B22")["value"].toDouble(), 25 / 115.5);
    QCOMPARE(cell(dump, "B22")["format"].toString(), QString("0.00\\ %"));
    QCOMPARE(cell(dump, "B24")["format"].toString(), QString("0.0\\ %"));  // 103.9 %
    QCOMPARE(cell(dump, "B25")["value"].toDouble(), 10.5);
    QCOMPARE(cell(dump, "B27")["value"].toDouble(), 0.0);
    QCOMPARE(cell(dump, "B28")["format"].toString(), QString("0\\ %"));

    // Fitted name column, hidden info columns.
    const QJsonObject columns = dump["columns"].toObject();
    QVERIFY(columns["A"]["width"].isDouble());
    QVERIFY(columns["A"]["width"].toDouble() > Worksheet::kDefaultWidth);
    QVERIFY(columns["D"]["hidden"].toBool());
    QVERIFY(columns["E"]["hidden"].toBool());
    QVERIFY(!columns["A"]["hidden"].toBool());
  }

  // Each number gets the format of the digits it shows; blanks only where they show a fill.
  void numbersAsShown_data() { workedQuote_data(); }
  void numbersAsShown() {
    QFETCH(char, separator);
    QFETCH(bool, commaNumbers);
    TestEnvironment env(false);
    const ProcessLocale locale(commaNumbers ? commaLocale() : "C.UTF-8");
    setDecimalSeparator(separator);
    Worksheet s;
    CellFormat share, two, grey;
    share.Number = NumberStyle::Share;
    two.Number = NumberStyle::Amount2;
    grey.Background = 0x336699;
    s.setNumber(0, 0, 12.5);
    s.setNumber(1, 0, 12);
    s.setNumber(2, 0, 1.23456);
    s.setNumber(3, 0, -0.00001);  // shown as 0, not -0
    s.setNumber(4, 0, std::numeric_limits<double>::infinity());
    s.setNumber(5, 0, 0.25, share);
    s.setNumber(6, 0, 1.0 / 3, share);
    s.setNumber(7, 0, 2000.456, two);
    s.setBlank(8, 0, grey);
    s.setBlank(9, 0, CellFormat{});
    s.setText(9, 1, "!!!");
    const std::string file = env.path("numbers.xlsx");
    writeXlsx(s, file);
    const QJsonObject dump = readBack(file);

    auto check = [&](const char* name, double value, const char* format) {
      const QJsonObject c = cell(dump, name);
      QCOMPARE(c["type"].toString(), QString("n"));
      QVERIFY(c["value"].isDouble());
      QCOMPARE(c["value"].toDouble(), value);
      QCOMPARE(c["format"].toString(), QString(format));
    };
    check("A1", 12.5, "0.0");
    check("A2", 12, "0");
    check("A3", 1.23456, "0.0000");
    check("A4", 0, "0");
    check("A6", 0.25, "0\\ %");
    check("A7", 1.0 / 3, "0.00\\ %");
    check("A8", 2000.456, "0.00");
    QCOMPARE(cell(dump, "A5")["value"].toString(), QString("+Inf"));
    QCOMPARE(cell(dump, "A9")["fill"].toString(), QString("FF336699"));
    QVERIFY(!dump["cells"].toObject().contains("A10"));
    QCOMPARE(cell(dump, "B10")["value"].toString(), QString("!!!"));
  }

  // A file that cannot be written is an IoError naming it; an existing file is replaced.
  void failureNamesTheFile() {
    TestEnvironment env(false);
    Worksheet s;
    s.setText(0, 0, "first");
    const std::string missing = env.path("no such folder/quote.xlsx");
    try {
      writeXlsx(s, missing);
      QFAIL("no error");
    } catch (const IoError& e) {
      QVERIFY2(std::string(e.what()).find("\"" + missing + "\"") != std::string::npos, e.what());
    }

    const std::string file = env.path("quote.xlsx");
    writeXlsx(s, file);
    s.setText(0, 0, "second");
    writeXlsx(s, file);
    QCOMPARE(cell(readBack(file), "A1")["value"].toString(), QString("second"));
  }

  // Every name the folder takes can be exported to, a new file or one replaced, up to
  // the 255 bytes a name may have; nothing else is left in the folder.
  void longestNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("255 bytes") << QString(250, 'q') + ".xlsx";
    QTest::newRow("80 CJK characters, 245 bytes") << QString(80, QChar(0x8868)) + ".xlsx";
  }
  void longestNames() {
    QFETCH(QString, name);
    TestEnvironment env(false);
    const std::string fileName = name.toStdString();
    QVERIFY(fileName.size() >= 245 && fileName.size() <= 255);
    const std::string file = env.path(fileName);
    Worksheet s;
    for (const char* text : {"new", "replaced"}) {
      s.setText(0, 0, text);
      try {
        writeXlsx(s, file);
      } catch (const IoError& e) {
        QFAIL(e.what());
      }
      QCOMPARE(cell(readBack(file), "A1")["value"].toString(), QString(text));
      QCOMPARE(namesIn(env.path("")), std::set<std::string>{fileName});
    }
  }

  // A write that fails says which file and why, in the system's words; an existing file
  // stays as it was and nothing new is left in the folder.
  void failureKeepsTheOldFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");  // inside the test folder
    QTest::addColumn<QString>("reason");  // {dir}: the test folder
    QTest::newRow("missing folder") << "" << "missing/quote.xlsx" << "the folder \"{dir}/missing\" does not exist";
    QTest::newRow("a folder as the target") << "folder" << "quote.xlsx" << "{EISDIR}";
    QTest::newRow("folder without write permission") << "locked folder" << "locked/quote.xlsx" << "{EACCES}";
    QTest::newRow("read-only workbook") << "read-only" << "quote.xlsx" << "{EACCES}";
    QTest::newRow("write cut short") << "cut short" << "quote.xlsx" << "{EFBIG}";
    QTest::newRow("write cut short over a workbook") << "cut short, old" << "quote.xlsx" << "{EFBIG}";
    // A package of more than 3,276 quotes: a sheet holds 16,384 columns, to XFD.
    QTest::newRow("more columns than a sheet holds")
        << "too wide" << "quote.xlsx" << "cell XFE1: Worksheet row or column index out of range.";
  }
  void failureKeepsTheOldFile() {
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    TestEnvironment env(false);
    const std::string file = env.path(target.toStdString());
    const std::string folder = std::filesystem::path(file).parent_path().string();
    Worksheet old;
    old.setText(0, 0, "old");
    if (kind == "folder") std::filesystem::create_directory(file);
    if (kind == "locked folder") std::filesystem::create_directory(folder);
    if (kind == "read-only" || kind == "cut short, old") writeXlsx(old, file);
    namespace fs = std::filesystem;
    // Nobody may write the workbook; everybody may write its folder.
    if (kind == "read-only") fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (kind == "read-only") fs::permissions(folder, fs::perms::all, fs::perm_options::add);
    if (kind == "locked folder")
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::set<std::string> namesBefore = namesIn(folder);
    const std::string bytesBefore = bytesOf(file);

    Worksheet sheet = bulkySheet();
    if (kind == "too wide") sheet.setText(0, 16384, "x");
    std::string message;
    try {
      std::optional<FileSizeLimit> limit;
      if (kind.startsWith("cut short")) limit.emplace(4096);
      // Root writes whatever the permissions say: these rows run as nobody.
      std::optional<Unprivileged> unprivileged;
      if (kind == "locked folder" || kind == "read-only") unprivileged.emplace(env.path(""));
      writeXlsx(sheet, file);
    } catch (const IoError& e) {
      message = e.what();
    }
    std::error_code ec;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    QCOMPARE(namesIn(folder), namesBefore);
    QCOMPARE(bytesOf(file), bytesBefore);
    if (!bytesBefore.empty()) QCOMPARE(cell(readBack(file), "A1")["value"].toString(), QString("old"));
    QCOMPARE(QString::fromStdString(message),
             "Could not write the file \"" + QString::fromStdString(file) + "\": " +
                 inSystemWords(reason).replace("{dir}", env.qpath("")));
  }

  // An error of the library itself when it closes the workbook, which writes the file,
  // is reported in its words; an existing file stays as it was, nothing new is left.
  void closeErrorIsReported_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("memory") << int(LXW_ERROR_MEMORY_MALLOC_FAILED)
                            << "Memory error, failed to malloc() required memory.";
    QTest::newRow("zip parameter") << int(LXW_ERROR_ZIP_PARAMETER_ERROR)
                                   << "Zip error ZIP_PARAMERROR while creating the xlsx file.";
    QTest::newRow("zip64 needed") << int(LXW_ERROR_ZIP_BAD_ZIP_FILE)
                                  << "Zip error ZIP_BADZIPFILE (use_zip64 option may be required).";
    QTest::newRow("adding a part") << int(LXW_ERROR_ZIP_FILE_ADD)
                                   << "File error or unknown zip error when adding sub file to xlsx file.";
    // Of the kinds a failed system call gives, here with no system error behind them.
    QTest::newRow("temporary file") << int(LXW_ERROR_CREATING_TMPFILE)
                                    << "Error encountered when creating a tmpfile during file assembly.";
    QTest::newRow("zip close") << int(LXW_ERROR_ZIP_CLOSE) << "Unknown zip error when closing xlsx file.";
  }
  void closeErrorIsReported() {
    QFETCH(int, code);
    QFETCH(QString, reason);
    TestEnvironment env(false);
    const std::string file = env.path("quote.xlsx");
    Worksheet old;
    old.setText(0, 0, "old");
    writeXlsx(old, file);
    const std::string bytesBefore = bytesOf(file);
    std::string message;
    try {
      const CloseError closeError(code);
      writeXlsx(bulkySheet(), file);
    } catch (const IoError& e) {
      message = e.what();
    }
    QCOMPARE(QString::fromStdString(message), "Could not write the file \"" + env.qpath("quote.xlsx") + "\": " + reason);
    QCOMPARE(bytesOf(file), bytesBefore);
    QCOMPARE(namesIn(env.path("")), std::set<std::string>{"quote.xlsx"});
  }

  // A text longer than a spreadsheet's cell holds, 32,767 characters as UTF-16 counts
  // them, is cut at a character to end in "…", so that the workbook opens.
  void longTextIsCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    const QString clef = QString::fromUcs4(U"\U0001D11E");  // two UTF-16 units
    QTest::newRow("32,767 characters") << QString(32767, 'a') << QString(32767, 'a');
    QTest::newRow("32,768 characters") << QString(32768, 'a') << QString(32766, 'a') + QChar(0x2026);
    QTest::newRow("40,000 euro signs") << QString(40000, QChar(0x20AC)) << QString(32766, QChar(0x20AC)) + QChar(0x2026);
    QTest::newRow("beyond U+FFFF, 32,767 units") << clef.repeated(16383) + "a" << clef.repeated(16383) + "a";
    QTest::newRow("beyond U+FFFF, 32,768 units") << clef.repeated(16384) << clef.repeated(16383) + QChar(0x2026);
  }
  void longTextIsCut() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    TestEnvironment env(false);
    Worksheet s;
    s.setText(0, 0, text.toStdString());
    s.setText(1, 0, "next");
    const std::string file = env.path("long.xlsx");
    writeXlsx(s, file);
    const QJsonObject dump = readBack(file);
    QCOMPARE(cell(dump, "A1")["value"].toString(), written);
    QCOMPARE(cell(dump, "A2")["value"].toString(), QString("next"));
  }
};

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_XlsxExport.moc"
