// The worksheet model and the quote blocks written into it.

#include <QtTest>

#include <optional>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using LT = QuoteLineType;

namespace {

// A missing value sets both HasValue and LineOk to false and stores 0 as Value. For example,
// line("Steel price", LT::RateInput, std::nullopt, LineNote::TableValueMissing) gives a line with
// no value that is not ok.
TQRecord line(const std::string& name, QuoteLineType type, std::optional<double> value, LineNote note = LineNote::None) {
  TQRecord l;
  l.QuoteVariableName = name;
  l.QuoteVarType = type;
  l.HasValue = l.LineOk = value.has_value();
  l.Value = value.value_or(0);
  l.Note = note;
  return l;
}

// A quote of n lines: n - 1 manual inputs and the price line.
std::vector<TQRecord> quoteOf(int n) {
  std::vector<TQRecord> lines;
  // The loop runs n - 1 times because of i + 1 < n. For n = 7, this adds inputs valued 0..5 and
  // then the price line, so 7 lines. For n of 1 or less, only the price line is added.
  for (int i = 0; i + 1 < n; ++i) lines.push_back(line("Input " + std::to_string(i), LT::ManualInput, i));
  lines.push_back(line("Price", LT::Price, 1));
  return lines;
}

// Reads the shown text, not the stored value, so numbers come back already formatted with the
// current decimal separator.
std::string text(const Worksheet& s, int row, int column) { return s.displayText(row, column); }

}  // namespace

class TestWorksheet : public QObject {
  Q_OBJECT
 private slots:
  // Counts are the highest written index plus one: writing at (3, 7) gives 4 rows and 8 columns. A
  // merge also grows the sheet, here to 10 x 10. clearCells drops both the cells and the merged
  // ranges.
  void growsAsCellsAreWritten() {
    Worksheet s;
    QCOMPARE(s.rowCount(), 0);
    QCOMPARE(s.columnCount(), 0);
    s.setText(3, 7, "x");
    QCOMPARE(s.rowCount(), 4);
    QCOMPARE(s.columnCount(), 8);
    QVERIFY(!s.cell(0, 0));
    QVERIFY(!s.cell(3, 8));
    QCOMPARE(text(s, 3, 7), std::string("x"));
    s.merge(1, 0, 9, 9);
    QCOMPARE(s.rowCount(), 10);
    QCOMPARE(s.columnCount(), 10);
    s.clearCells();
    QCOMPARE(s.rowCount(), 0);
    QVERIFY(s.merges().empty());
  }

  // A text from the file is kept as it is shown, and as every file written can hold it:
  // each byte that is not UTF-8, as Qt reads it for the screen, and each character XML
  // refuses become U+FFFD.
  void textsAsShown_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // When false, Qt's own reading keeps the character, and only the worksheet replaces it.
    QTest::addColumn<bool>("qtReadsSo");  // Qt's own reading of the bytes gives `shown`
    const QString r(QChar(0xFFFD));
    QTest::newRow("clean, with tab and line breaks") << QByteArray("a\tb\nc\rd ~") << QString("a\tb\nc\rd ~") << true;
    // Characters of 2, 3, 4 and 3 bytes all pass through unchanged, including an encoded U+FFFD
    // itself.
    QTest::newRow("characters of every length") << QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBF\xBD")
                                                << QString::fromUcs4(U"\u00E4\u20AC\U0001D11E\uFFFD") << true;
    // As the expected strings show, each rejected byte becomes its own U+FFFD, while a valid byte
    // after it, such as "(", is kept.
    QTest::newRow("not UTF-8, from another program") << QByteArray("\x41\xC3\x28\xFF\xFE\x42")
                                                     << QString("A") + r + "(" + r + r + "B" << true;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80!") << r + r + r + "!" << true;
    QTest::newRow("overlong forms") << QByteArray("\xC0\xAF\xE0\x80\xAF") << QString(5, r[0]) << true;
    QTest::newRow("cut short before a letter") << QByteArray("\xE2\x82x") << r + r + "x" << true;
    QTest::newRow("cut short at the end") << QByteArray("ab\xF0\x9D\x84") << "ab" + r + r + r << true;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80\xF5") << QString(5, r[0]) << true;
    // The literal is split after \x01 because a hex escape takes every hex digit that follows it,
    // so "\x01b" would be read as one character.
    QTest::newRow("C0 controls; DEL stays") << QByteArray("a\x01" "b\x1B[2Jc\x7F") << "a" + r + "b" + r + "[2Jc\x7F"
                                            << false;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << "a" + r + "b" << false;
    QTest::newRow("U+FFFE and U+FFFF") << QByteArray("x\xEF\xBF\xBEy\xEF\xBF\xBFz") << "x" + r + "y" + r + "z" << false;
  }
  void textsAsShown() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, qtReadsSo);
    Worksheet s;
    s.setText(0, 0, bytes.toStdString());
    // Compared as UTF-8 bytes, so every replacement must be exactly U+FFFD.
    QCOMPARE(QByteArray::fromStdString(text(s, 0, 0)), shown.toUtf8());
    if (qtReadsSo) QCOMPARE(QString::fromUtf8(bytes), shown);
  }

  void numbersShowTheirStyle_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expected");  // with a point
    // The expected texts use a point and are turned into the tested separator by inLocale. Amount
    // rounds to four decimals (12.34567 gives 12.3457) and Amount2 to two. Share multiplies by 100
    // and adds " %", so 1/3 gives "33.33 %".
    test::bothLocales("amount", 12.34567, int(NumberStyle::Amount), QString("12.3457"));
    test::bothLocales("amount with two decimals", 2000.456, int(NumberStyle::Amount2), QString("2000.46"));
    test::bothLocales("share", 0.25, int(NumberStyle::Share), QString("25 %"));
    test::bothLocales("share of a third", 1.0 / 3, int(NumberStyle::Share), QString("33.33 %"));
  }
  void numbersShowTheirStyle() {
    QFETCH(char, separator);
    QFETCH(double, value);
    QFETCH(int, style);
    QFETCH(QString, expected);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    Worksheet s;
    CellFormat f;
    f.Number = static_cast<NumberStyle>(style);
    s.setNumber(0, 0, value, f);
    QCOMPARE(text(s, 0, 0), test::inLocale(expected, separator));
    // Only the display is rounded; the cell still holds the full double.
    QCOMPARE(s.cell(0, 0)->number(), value);  // the number stays what it is
  }

  // Equal formats map to one FormatId, so two cells written with the same bold format compare
  // equal by id. The default format is id 0. setBlank makes a cell that exists but is empty.
  void formatsAreShared() {
    Worksheet s;
    CellFormat bold;
    bold.Bold = true;
    s.setText(0, 0, "a", bold);
    s.setText(5, 3, "b", bold);
    s.setBlank(1, 1, CellFormat{});
    QCOMPARE(s.cell(0, 0)->Format, s.cell(5, 3)->Format);
    QCOMPARE(s.cell(1, 1)->Format, FormatId(0));
    QVERIFY(s.cell(1, 1)->isEmpty());
    QVERIFY(s.formatAt(5, 3).Bold);
    QVERIFY(!s.formatAt(7, 7).Bold);  // unwritten: the default
  }

  // The third range touches both earlier ones: it overlaps columns 3-4 of the first and 5-6 of the
  // second in row 2. Both earlier ranges are dropped, and mergeAt only finds cells inside the
  // range that remains.
  void overlappingMergeReplacesTheOld() {
    Worksheet s;
    s.merge(1, 0, 4, 4);
    s.merge(1, 5, 4, 9);
    s.merge(2, 3, 2, 6);
    QCOMPARE(s.merges(), (std::vector<CellRange>{{2, 3, 2, 6}}));
    QVERIFY(s.mergeAt(2, 6));
    QVERIFY(!s.mergeAt(1, 0));
  }

  // Auto-size fits the widest text, counting size and weight; merged cells do not count;
  // a column without text gets the default width. Width 0 hides a column.
  void columnWidths() {
    Worksheet s;
    QCOMPARE(s.columnWidth(3), Worksheet::kDefaultWidth);
    QCOMPARE(Worksheet::pixels(Worksheet::kDefaultWidth), 64);
    s.setText(0, 0, "twelve chars");
    s.setText(1, 0, "short");
    CellFormat bold;
    bold.Bold = true;
    s.setText(0, 1, "twelve chars", bold);
    s.setText(0, 2, "ab\ncdefghijklmnopq");  // 15 characters in its longer line
    s.setText(1, 3, std::string(40, 'x'));
    s.merge(1, 3, 2, 4);
    s.setText(0, 5, "Größe");  // five characters, seven bytes
    s.autoSizeColumns();
    // The width is the character count of the widest text plus one: "twelve chars" is 12
    // characters, giving 13.
    QCOMPARE(s.columnWidth(0), 13.0);
    QVERIFY(s.columnWidth(1) > s.columnWidth(0));
    // Only the longest line of a multi-line text counts: 15 characters give 16.
    QCOMPARE(s.columnWidth(2), 16.0);
    // Column 3's only text lies in a merged cell, so the column falls back to the default width.
    QCOMPARE(s.columnWidth(3), Worksheet::kDefaultWidth);
    // Width counts characters, not bytes: 5 characters give 6, although the text is 7 bytes.
    QCOMPARE(s.columnWidth(5), 6.0);

    s.setColumnWidth(2, 0);
    QCOMPARE(Worksheet::pixels(s.columnWidth(2)), 0);
    s.clearCells();
    // clearCells keeps the column widths, so a column hidden with width 0 stays hidden after a
    // rewrite.
    QCOMPARE(s.columnWidth(2), 0.0);  // widths outlive a rewrite
  }

  // A new sheet for a rewrite is the sheet after clearCells: widths, frozen rows and
  // formats, no cells, no merged ranges; the sheet it came from keeps everything.
  void withoutCellsIsTheClearedSheet() {
    Worksheet s;
    CellFormat bold;
    bold.Bold = true;
    s.setText(4, 3, "x", bold);
    s.merge(1, 0, 2, 4);
    s.setColumnWidth(3, 21.5);
    s.setFrozenRows(1);
    // withoutCells builds a separate sheet; the clear is compared on a copy, so s must still hold
    // its cell and merge afterwards.
    const Worksheet fresh = s.withoutCells();
    Worksheet cleared = s;
    cleared.clearCells();
    QCOMPARE(fresh.rowCount(), 0);
    QCOMPARE(fresh.columnCount(), cleared.columnCount());
    QVERIFY(fresh.merges().empty());
    QCOMPARE(fresh.columnWidth(3), 21.5);
    QCOMPARE(fresh.frozenRows(), 1);
    QCOMPARE(fresh.formats(), cleared.formats());
    QCOMPARE(text(s, 4, 3), std::string("x"));
    QCOMPARE(s.merges().size(), std::size_t(1));
  }

  // The header row, the title and the line rows of a block, at its column offset.
  void quoteBlock() {
    Worksheet s;
    const QuoteSheet block(1);
    // Block q starts at column 5 * q and spans five columns, so block 1 uses columns 5..9 and the
    // sheet has 10 columns.
    QCOMPARE(block.firstColumn(), 5);
    block.writeHeaderRow(s);
    block.writeTitle(s, "Bracket 100", "2024-03-15");
    std::vector<TQRecord> lines{line("Weight", LT::ManualInput, 10),
                                line("Steel price", LT::RateInput, std::nullopt, LineNote::TableValueMissing),
                                line("Material", LT::Result, std::nullopt, LineNote::CalculationError),
                                line("Price", LT::Price, 25.5)};
    block.writeLines(s, lines, "EUR");

    QCOMPARE(s.columnCount(), 10);
    QCOMPARE(text(s, 0, 4), std::string());
    // Column 4 belongs to block 0, which was not written, so it reads as an unwritten cell with
    // the default format.
    QCOMPARE(s.formatAt(0, 4).Background, -1);
    QCOMPARE(text(s, 0, 5), std::string(" Data title "));
    QCOMPARE(text(s, 0, 9), std::string(" Error description "));
    const CellFormat& header = s.formatAt(0, 7);
    QVERIFY(header.Bold);
    QCOMPARE(header.Size, std::uint8_t(12));
    QCOMPARE(header.Background, 0xC0C0C0);
    QCOMPARE(header.Horizontal, HAlign::Center);
    QCOMPARE(s.frozenRows(), 1);

    // The title fills rows 1..4 across the block's five columns, and the lines start at row 5.
    QCOMPARE(s.merges(), (std::vector<CellRange>{{1, 5, 4, 9}}));
    QCOMPARE(text(s, 1, 5), std::string("Bracket 100\n2024-03-15"));
    QVERIFY(s.formatAt(1, 5).Wrap);
    QCOMPARE(s.formatAt(1, 5).Size, std::uint8_t(13));

    auto rowTexts = [&](int row) {
      std::vector<std::string> t;
      for (int c = 5; c < 10; ++c) t.push_back(text(s, row, c));
      return t;
    };
    using Texts = std::vector<std::string>;
    QCOMPARE(rowTexts(5), (Texts{"Weight", "10", "", "", ""}));
    QCOMPARE(rowTexts(6), (Texts{"Steel price", "", "", "", "Table value missing"}));
    // A line with a calculation error shows "!!!" instead of a value. It still gets its currency
    // cell and also fills both note columns. The missing table value above only fills the last
    // column.
    QCOMPARE(rowTexts(7), (Texts{"Material", "!!!", " EUR", "Line not ok", "Calculation error, check variables!"}));
    QCOMPARE(rowTexts(8), (Texts{"Price", "25.5", " EUR", "", ""}));
    QVERIFY(s.cell(5, 6)->isNumber());
    QVERIFY(!s.formatAt(5, 5).Bold);
    QVERIFY(s.formatAt(8, 7).Bold);
    QCOMPARE(s.formatAt(8, 5).Horizontal, HAlign::Right);
    QCOMPARE(s.formatAt(8, 6).Vertical, VAlign::Center);

    // Only the value cell of the manual line takes a typed value.
    QVERIFY(block.isEditable(lines, 5, 6));
    QVERIFY(!block.isEditable(lines, 5, 5));
    QVERIFY(!block.isEditable(lines, 6, 6));
    QVERIFY(!block.isEditable(lines, 8, 6));
    QVERIFY(!block.isEditable(lines, 9, 6));
    QVERIFY(!block.isEditable(lines, 4, 6));
  }

  // Two quotes of 7 and 12 lines side by side: the profit-and-loss blocks share row 20.
  void blocksSideBySide() {
    Worksheet s;
    QuoteCalculation first(quoteOf(7)), second(quoteOf(12));
    // Each entry has a name, an amount and an optional share, and takes two rows: the amount row,
    // then a share row. Labour has no share, so its share row, row 23, keeps an empty value cell.
    const PandLBlock block{{"Material", 5, 0.25}, {"Labour", 0, std::nullopt}};
    // 5 + 12 + 3 = 20 puts the profit-and-loss rows below the longer quote's price line, which is
    // at row 16, leaving rows 17..19 empty.
    const int pandlRow = QuoteSheet::kFirstLineRow + 12 + 3;
    for (int q = 0; q < 2; ++q) {
      const QuoteCalculation& calc = q == 0 ? first : second;
      QuoteSheet(q).write(s, QuoteHeader{}, calc, pandlRow);
      QuoteSheet(q).writePandL(s, pandlRow, block, q == 0 ? "EUR" : "USD");
    }
    QCOMPARE(text(s, 11, 0), std::string("Price"));
    QCOMPARE(text(s, 12, 0), std::string());
    QCOMPARE(text(s, 16, 5), std::string("Price"));
    for (int r = 17; r < 20; ++r) QCOMPARE(text(s, r, 5), std::string());
    QCOMPARE(text(s, 20, 0), std::string("Material"));
    QCOMPARE(text(s, 20, 7), std::string(" USD"));
    QCOMPARE(text(s, 21, 6), std::string("25 %"));
    QCOMPARE(text(s, 23, 5), std::string("Labour %"));
    QCOMPARE(text(s, 23, 6), std::string());  // no share without a price
    const CellFormat& share = s.formatAt(21, 6);
    QVERIFY(share.Bold && share.Italic);
    QCOMPARE(share.Horizontal, HAlign::Center);
    QCOMPARE(s.formatAt(20, 7).Horizontal, HAlign::Left);
    // A column maps to its block by column / 5: 9 gives 1 and 10 gives 2.
    QCOMPARE(QuoteSheet::blockOf(9), 1);
    QCOMPARE(QuoteSheet::blockOf(10), 2);

    // The scenario view's style: amounts with two decimals, share rows not bold.
    QuoteSheet(2).writePandL(s, 10, {{"Material", 500.125, 0.5}}, "EUR", {NumberStyle::Amount2, false});
    QCOMPARE(text(s, 10, 11), std::string("500.13"));
    QVERIFY(!s.formatAt(11, 10).Bold);
    QVERIFY(s.formatAt(11, 10).Italic);
  }

  void infoColumns() {
    Worksheet s;
    QuoteSheet(0).writeHeaderRow(s);
    QuoteSheet(1).writeHeaderRow(s);
    QuoteSheet(1).writeLines(s, {line("x", LT::Result, std::nullopt, LineNote::CalculationError)}, "EUR");
    // Hiding sets the last two columns of each block (3, 4, 8 and 9) to width 0 and leaves the
    // others alone. Showing them again sizes them to their texts, so column 9 ends up wider than
    // column 4.
    QuoteSheet::setInfoColumnsVisible(s, false);
    for (int c : {3, 4, 8, 9}) QCOMPARE(s.columnWidth(c), 0.0);
    QCOMPARE(s.columnWidth(2), Worksheet::kDefaultWidth);
    QuoteSheet::setInfoColumnsVisible(s, true);
    QVERIFY(s.columnWidth(9) > s.columnWidth(4));  // fits "Calculation error, check variables!"
    QVERIFY(s.columnWidth(3) > 0);
  }
};

QTEST_GUILESS_MAIN(TestWorksheet)
#include "tst_Worksheet.moc"
