// The .xlsx export, read back with openpyxl (tests/quoting/model/xlsx_dump.py).

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <unistd.h>

#include "core/DebugTrace.h"
#include "tests/fixtures/XlsxReadBack.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "quoting/model/XlsxExport.h"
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

// The C library's numeric locale set to a comma locale for the scope, as Qt sets it from
// the environment of a user whose numbers have a comma; not set where the system has no
// such locale.
struct CommaNumericLocale {
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool set = false;
  CommaNumericLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if ((set = std::setlocale(LC_NUMERIC, name) != nullptr)) break;
  }
  ~CommaNumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
};

}  // namespace

class TestXlsxExport : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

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
    setDecimalSeparator(separator);
    std::optional<CommaNumericLocale> numbers;
    if (commaNumbers && !numbers.emplace().set) QSKIP("no locale with a decimal comma on this system");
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
    QVERIFY(columns["A"]["width"].toDouble() > Worksheet::kDefaultWidth);
    QVERIFY(columns["D"]["hidden"].toBool());
    QVERIFY(columns["E"]["hidden"].toBool());
    QVERIFY(!columns["A"]["hidden"].toBool());
  }

  // Each number gets the format of the digits it shows; blanks only where they show a fill.
  void numbersAsShown() {
    TestEnvironment env(false);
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
    QTest::newRow("a folder as the target") << "folder" << "quote.xlsx" << "Is a directory";
    QTest::newRow("folder without write permission") << "locked folder" << "locked/quote.xlsx" << "Permission denied";
    QTest::newRow("read-only workbook") << "read-only" << "quote.xlsx" << "Permission denied";
    QTest::newRow("write cut short") << "cut short" << "quote.xlsx" << "File too large";
    QTest::newRow("write cut short over a workbook") << "cut short, old" << "quote.xlsx" << "File too large";
  }
  void failureKeepsTheOldFile() {
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    if ((kind == "locked folder" || kind == "read-only") && ::geteuid() == 0) QSKIP("root writes anywhere");
    TestEnvironment env(false);
    const std::string file = env.path(target.toStdString());
    const std::string folder = std::filesystem::path(file).parent_path().string();
    Worksheet old;
    old.setText(0, 0, "old");
    if (kind == "folder") std::filesystem::create_directory(file);
    if (kind == "locked folder") std::filesystem::create_directory(folder);
    if (kind == "read-only" || kind == "cut short, old") writeXlsx(old, file);
    if (kind == "read-only") std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    if (kind == "locked folder") std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                                                          std::filesystem::perms::owner_exec);
    const std::set<std::string> namesBefore = namesIn(folder);
    const std::string bytesBefore = bytesOf(file);

    const Worksheet sheet = bulkySheet();
    std::string message;
    try {
      std::optional<FileSizeLimit> limit;
      if (kind.startsWith("cut short")) limit.emplace(4096);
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
                 QString(reason).replace("{dir}", env.qpath("")));
  }
};

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_XlsxExport.moc"
