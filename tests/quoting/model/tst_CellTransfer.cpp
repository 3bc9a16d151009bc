// Cells to and from a spreadsheet as clipboard text: what a copy writes, how a pasted
// text splits into rows and cells, and which pastes are written or refused with which
// message.

#include <QtTest>

#include <string>
#include <vector>

#include "core/NumberText.h"
#include "quoting/model/CellTransfer.h"
#include "quoting/model/VolumeScenarios.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/Locales.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// A title merged over rows 0 and 1, a text with every character that needs quotes, and
// numbers in their styles:
//   row 0, 1: "Bracket\n2024-03-01" merged over columns 0 to 2
//   row 2:    Weight         | 1234567.5 | " EUR"
//   row 3:    Material %     | 0.25 (share)
//   row 4:    Price          | "!!!"     | Say "hi"<tab>now
//   row 5:    Revenue:       | 2000.125 (two decimals)
Worksheet sheet() {
  Worksheet s;
  s.setText(0, 0, "Bracket\n2024-03-01");
  s.merge(0, 0, 1, 2);
  s.setText(2, 0, "Weight");
  s.setNumber(2, 1, 1234567.5);
  s.setText(2, 2, " EUR");
  s.setText(3, 0, "Material %");
  CellFormat share;
  share.Number = NumberStyle::Share;
  s.setNumber(3, 1, 0.25, share);
  s.setText(4, 0, "Price");
  s.setText(4, 1, "!!!");
  s.setText(4, 2, "Say \"hi\"\tnow");
  CellFormat two;
  two.Number = NumberStyle::Amount2;
  s.setText(5, 0, "Revenue:");
  s.setNumber(5, 1, 2000.125, two);
  return s;
}

// Rows as "cell|cell".
QStringList joined(const std::vector<std::vector<std::string>>& rows) {
  QStringList out;
  for (const auto& row : rows) {
    QStringList cells;
    for (const auto& c : row) cells << QString::fromStdString(c);
    out << cells.join('|');
  }
  return out;
}

// "column:target=value" of a plan's values, the values with a point.
QStringList written(const PastePlan& plan) {
  QStringList out;
  for (const PastedValue& v : plan.Values) {
    const std::string value = formatNumber(v.Value);
    out << QString("%1:%2=%3").arg(v.Column).arg(v.Target).arg(QString::fromStdString(value).replace(',', '.'));
  }
  return out;
}

using Targets = std::vector<std::vector<int>>;

}  // namespace

Q_DECLARE_METATYPE(CellRange)
Q_DECLARE_METATYPE(Targets)

class TestCellTransfer : public QObject {
  Q_OBJECT
 private slots:
  // Numbers as the sheet shows them in the locale, without grouping; texts as they are,
  // in quotes where a spreadsheet would otherwise split them; a merged cell's others empty.
  void copyWritesWhatTheSheetShows_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<CellRange>("range");
    QTest::addColumn<QString>("text");  // written with a point
    test::bothLocales("one number", CellRange{2, 1, 2, 1}, QString("1234567.5"));
    test::bothLocales("a row", CellRange{2, 0, 2, 2}, QString("Weight\t1234567.5\t EUR"));
    test::bothLocales("a share", CellRange{3, 0, 3, 1}, QString("Material %\t25 %"));
    test::bothLocales("two decimals", CellRange{5, 1, 5, 1}, QString("2000.13"));
    test::bothLocales("!!! and a text in quotes", CellRange{4, 0, 4, 2},
                      QString("Price\t!!!\t\"Say \"\"hi\"\"\tnow\""));
    test::bothLocales("the merged title and empty cells", CellRange{1, 0, 3, 1},
                      QString("\t\nWeight\t1234567.5\nMaterial %\t25 %"));
    test::bothLocales("title in quotes", CellRange{0, 0, 0, 0}, QString("\"Bracket\n2024-03-01\""));
    test::bothLocales("past the written cells", CellRange{5, 1, 6, 3}, QString("2000.13\t\t\n\t\t"));
  }
  void copyWritesWhatTheSheetShows() {
    QFETCH(char, separator);
    QFETCH(CellRange, range);
    QFETCH(QString, text);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    QCOMPARE(QString::fromStdString(copyCells(sheet(), range)), QString::fromStdString(test::inLocale(text, separator)));
  }

  void splitsRowsAndCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("no text") << "" << QStringList{};
    QTest::newRow("one cell") << "7" << QStringList{"7"};
    QTest::newRow("trailing line end") << "1\n2\n" << QStringList{"1", "2"};
    QTest::newRow("Windows line ends") << "1\t2\r\n3\t4\r\n" << QStringList{"1|2", "3|4"};
    QTest::newRow("old Mac line ends") << "1\r2" << QStringList{"1", "2"};
    QTest::newRow("a lone line end: one empty cell") << "\n" << QStringList{""};
    QTest::newRow("empty cells") << "1\t\t3\n\n5\t" << QStringList{"1||3", "", "5|"};
    QTest::newRow("quoted cell with a line break") << "\"a\nb\"\t2\n3" << QStringList{"a\nb|2", "3"};
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
    QTest::newRow("quotes inside a cell stay") << "5 \"x\"\t\"y\" z" << QStringList{"5 \"x\"|\"y\" z"};
    QTest::newRow("no closing quote") << "\"1\t2\n3" << QStringList{"\"1|2", "3"};
  }
  void splitsRowsAndCells() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QCOMPARE(joined(splitCells(text.toStdString())), rows);
  }

  // What a copy writes splits back into the texts the sheet shows.
  void aCopyPastesBack() {
    const Worksheet s = sheet();
    const auto rows = splitCells(copyCells(s, CellRange{0, 0, 5, 2}));
    QCOMPARE(rows.size(), std::size_t(6));
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) QCOMPARE(rows[std::size_t(r)][std::size_t(c)], s.displayText(r, c));
  }

  // A paste into the cells that take a value: the numbers in the targets' order, or
  // nothing and why. The targets: rows 5, 8 and 9 of the current column, row 5 of the
  // next one, and none in a third.
  void plansAPaste_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");  // written for the point locale
    QTest::addColumn<Targets>("targets");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("refusal");
    const Targets three{{5, 8, 9}};
    const Targets blocks{{5, 8, 9}, {5}, {}};
    test::bothLocales("skips the cells that take none", QString("7\n-3.5\n0"), three,
                      QStringList{"0:5=7", "0:8=-3.5", "0:9=0"}, QString());
    test::bothLocales("fewer rows than cells", QString("7\n"), three, QStringList{"0:5=7"}, QString());
    test::bothLocales("Windows line ends, blanks around", QString(" 7 \r\n2\r\n"), three,
                      QStringList{"0:5=7", "0:8=2"}, QString());
    test::bothLocales("rightward", QString("7\t1.5"), blocks, QStringList{"0:5=7", "1:5=1.5"}, QString());
    test::bothLocales("no text", QString(), three, QStringList{}, QString());
    test::bothLocales("a text among numbers", QString("7\nabc\n1"), three, QStringList{},
                      QString("Nothing was pasted: \"abc\" in row 2 is not a valid number."));
    test::bothLocales("an empty cell", QString("7\n\n1"), three, QStringList{},
                      QString("Nothing was pasted: the empty cell in row 2 is not a valid number."));
    test::bothLocales("a row short of a cell", QString("7\t1\n8"), blocks, QStringList{},
                      QString("Nothing was pasted: the pasted cells reach past the last cell that takes a value "
                              "(2 rows, 1 cell from here in column 2)."));
    test::bothLocales("a refused cell named with its column", QString("7\tx"), blocks, QStringList{},
                      QString("Nothing was pasted: \"x\" in row 1, column 2 is not a valid number."));
    test::bothLocales("grouped", QString("1,234.5"), three, QStringList{},
                      QString("Nothing was pasted: \"1,234.5\" in row 1 is not a valid number."));
    test::bothLocales("the other decimal mark", QString("7,5"), three, QStringList{},
                      QString("Nothing was pasted: \"7,5\" in row 1 is not a valid number."));
    test::bothLocales("not finite", QString("1\ninf"), three, QStringList{},
                      QString("Nothing was pasted: \"inf\" in row 2 is not a valid number."));
    test::bothLocales("more rows than cells", QString("1\n2\n3\n4\n"), three, QStringList{},
                      QString("Nothing was pasted: the pasted cells reach past the last cell that takes a value "
                              "(4 rows, 3 cells from here)."));
    test::bothLocales("more columns than take values", QString("1\t2\t3\t4"), blocks, QStringList{},
                      QString("Nothing was pasted: the pasted cells reach past the last column that takes values "
                              "(4 columns, 3 from here)."));
    test::bothLocales("into a column that takes none", QString("1\t2\t3"), blocks, QStringList{},
                      QString("Nothing was pasted: the pasted cells reach past the last cell that takes a value "
                              "(1 row, 0 cells from here in column 3)."));
    test::bothLocales("the current cell takes none", QString("1"), Targets{{}, {5}}, QStringList{},
                      QString("Nothing was pasted: the chosen cell takes no value."));
    test::bothLocales("no current cell", QString("1"), Targets{}, QStringList{},
                      QString("Nothing was pasted: the chosen cell takes no value."));
    test::bothLocales("a long text cut", QString(50, 'x'), three, QStringList{},
                      QString("Nothing was pasted: \"%1\u2026\" in row 1 is not a valid number.").arg(QString(40, 'x')));
  }
  void plansAPaste() {
    QFETCH(char, separator);
    QFETCH(QString, text);
    QFETCH(Targets, targets);
    QFETCH(QStringList, values);
    QFETCH(QString, refusal);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    // The comma locale's texts have the two marks traded, in the text quoted too.
    const PastePlan plan = planPaste(test::typedInLocale(text, separator).toStdString(), targets, tryParseFiniteNumber,
                                     "number");
    QCOMPARE(written(plan), values);
    const qsizetype open = refusal.indexOf('"'), close = refusal.lastIndexOf('"');
    if (open >= 0) refusal.replace(open, close - open, test::typedInLocale(refusal.mid(open, close - open), separator));
    QCOMPARE(QString::fromStdString(plan.Refusal), refusal);
  }

  // A volume is read as a typed volume: not below zero.
  void volumesAreReadAsTyped() {
    const PastePlan plan = planPaste("5\n-1", {{0, 1}}, volumeValue, "volume");
    QVERIFY(plan.Values.empty());
    QCOMPARE(QString::fromStdString(plan.Refusal), QString("Nothing was pasted: \"-1\" in row 2 is not a valid volume."));
  }
};

QTEST_GUILESS_MAIN(TestCellTransfer)
#include "tst_CellTransfer.moc"
