// The profit and loss of a volume scenario: one block per quote in the scenario's order and
// the Total block, with volumes, prices, revenues, amounts and shares.

#include <QtTest>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Database.h"
#include "core/DebugTrace.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/ScenarioPandL.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"
#include "tests/quoting/model/ScenarioWorld.h"

using namespace orv;
using namespace orv::test;

namespace {

using Volumes = std::vector<std::pair<char, double>>;  // quotes by their letter

struct Seeded {
  TestEnvironment env;
  ModelBuilder b;
  ScenarioWorld w = seedScenarioWorld(b);

  std::int64_t quote(char letter) const {
    switch (letter) {
      case 'A': return w.A;
      case 'B': return w.B;
      case 'C': return w.C;
      case 'D': return w.D;
      case 'Z': return w.Z;
      default: return 999;  // no such header
    }
  }

  // A scenario of these quotes; another scenario of the package comes before it, so
  // only the scenario's own rows may be read.
  std::int64_t scenario(const Volumes& quotes) {
    seedScenario(b, w.package, "Other", {{w.B, 7}, {w.A, 3}});
    std::vector<std::pair<std::int64_t, double>> rows;
    for (auto [letter, volume] : quotes) rows.emplace_back(quote(letter), volume);
    return seedScenario(b, w.package, "Spring", rows);
  }

  // The scenario loaded, calculated (when loading did not stop) and written.
  Worksheet sheet(std::int64_t volumeId, ScenarioPandL& pnl) {
    pnl.GetQuoteNumbers(b.db(), volumeId);
    if (pnl.load(b.db())) pnl.runCalculation(b.db());
    Worksheet s;
    pnl.write(s, "Spring");
    return s;
  }
};

QString text(const Worksheet& s, int row, int column) { return QString::fromStdString(s.displayText(row, column)); }

// Columns 0 to 2 of a block's rows, each row joined by "|".
QStringList blockRows(const Worksheet& s, int block, int firstRow, int lastRow) {
  QStringList rows;
  const int c = block * QuoteSheet::kColumns;
  for (int r = firstRow; r <= lastRow; ++r) rows << text(s, r, c) + "|" + text(s, r, c + 1) + "|" + text(s, r, c + 2);
  return rows;
}

// Rows 6 to 15 of every block (the figures and the three cost elements), the Total block last.
using Blocks = QList<QStringList>;

}  // namespace

Q_DECLARE_METATYPE(Volumes)

class TestScenarioPandL : public QObject {
  Q_OBJECT
 private slots:
  void init() { setTraceSink(discardTrace); }
  void cleanup() { setTraceSink(nullptr); }

  void blocks_data() {
    QTest::addColumn<Volumes>("quotes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Blocks>("blocks");

    const QStringList a100{"Volume: |100|",    "Price: |20| EUR",    "Revenue: |2000| EUR",
                           "||",               "Material|500| EUR",  "Material %|25 %|",
                           "Labour|1500| EUR", "Labour %|75 %|",     "Freight|0| EUR",
                           "Freight %|0 %|"};
    const QStringList b50{"Volume: |50|",     "Price: |10| EUR",   "Revenue: |500| EUR",
                          "||",               "Material|250| EUR", "Material %|50 %|",
                          "Labour|250| EUR",  "Labour %|50 %|",    "Freight|0| EUR",
                          "Freight %|0 %|"};
    QTest::newRow("two quotes") << Volumes{{'A', 100}, {'B', 50}}
                                << QStringList{"A\n2024-03-01", "B\n2024-04-01", "Total for\nSpring"}
                                << Blocks{a100, b50,
                                          {"||", "||", "Total Revenue: |2500| EUR", "||", "Material|750| EUR",
                                           "Material %|30 %|", "Labour|1750| EUR", "Labour %|70 %|",
                                           "Freight|0| EUR", "Freight %|0 %|"}};
    // Each block in its own currency, the total in the last quote's; amounts added as they are.
    QTest::newRow("third quote in another currency")
        << Volumes{{'A', 100}, {'B', 50}, {'C', 10}}
        << QStringList{"A\n2024-03-01", "B\n2024-04-01", "C\n2024-05-01", "Total for\nSpring"}
        << Blocks{a100, b50,
                  {"Volume: |10|", "Price: |12.3456| USD", "Revenue: |123.46| USD", "||", "Material|0| USD",
                   "Material %|0 %|", "Labour|123.46| USD", "Labour %|100 %|", "Freight|0| USD", "Freight %|0 %|"},
                  {"||", "||", "Total Revenue: |2623.46| USD", "||", "Material|750| USD", "Material %|28.59 %|",
                   "Labour|1873.46| USD", "Labour %|71.41 %|", "Freight|0| USD", "Freight %|0 %|"}};
    // Shares over a price or a total revenue of 0 stay empty.
    QTest::newRow("price 0") << Volumes{{'Z', 100}} << QStringList{"Z\n2024-07-01", "Total for\nSpring"}
                             << Blocks{{"Volume: |100|", "Price: |0| EUR", "Revenue: |0| EUR", "||",
                                        "Material|0| EUR", "Material %||", "Labour|0| EUR", "Labour %||",
                                        "Freight|0| EUR", "Freight %||"},
                                       {"||", "||", "Total Revenue: |0| EUR", "||", "Material|0| EUR",
                                        "Material %||", "Labour|0| EUR", "Labour %||", "Freight|0| EUR",
                                        "Freight %||"}};
    QTest::newRow("volume 0") << Volumes{{'A', 0}} << QStringList{"A\n2024-03-01", "Total for\nSpring"}
                              << Blocks{{"Volume: |0|", "Price: |20| EUR", "Revenue: |0| EUR", "||",
                                         "Material|0| EUR", "Material %|25 %|", "Labour|0| EUR", "Labour %|75 %|",
                                         "Freight|0| EUR", "Freight %|0 %|"},
                                        {"||", "||", "Total Revenue: |0| EUR", "||", "Material|0| EUR",
                                         "Material %||", "Labour|0| EUR", "Labour %||", "Freight|0| EUR",
                                         "Freight %||"}};
    QTest::newRow("volume with decimals") << Volumes{{'B', 0.126}} << QStringList{"B\n2024-04-01", "Total for\nSpring"}
                                           << Blocks{{"Volume: |0.13|", "Price: |10| EUR", "Revenue: |1.26| EUR",
                                                      "||", "Material|0.63| EUR", "Material %|50 %|",
                                                      "Labour|0.63| EUR", "Labour %|50 %|", "Freight|0| EUR",
                                                      "Freight %|0 %|"},
                                                     {"||", "||", "Total Revenue: |1.26| EUR", "||",
                                                      "Material|0.63| EUR", "Material %|50 %|", "Labour|0.63| EUR",
                                                      "Labour %|50 %|", "Freight|0| EUR", "Freight %|0 %|"}};
    // The Total block names every cost element, also with no quote to take names from.
    QTest::newRow("empty scenario") << Volumes{} << QStringList{"Total for\nSpring"}
                                    << Blocks{{"||", "||", "Total Revenue: |0| ", "||", "Material|0| ",
                                               "Material %||", "Labour|0| ", "Labour %||", "Freight|0| ",
                                               "Freight %||"}};
  }
  void blocks() {
    QFETCH(Volumes, quotes);
    QFETCH(QStringList, titles);
    QFETCH(Blocks, blocks);
    Seeded s;
    ScenarioPandL pnl;
    const Worksheet sheet = s.sheet(s.scenario(quotes), pnl);

    QVERIFY(pnl.PricesOk());
    QCOMPARE(sheet.columnCount(), 5 * static_cast<int>(blocks.size()));
    QCOMPARE(sheet.rowCount(), 16);
    for (int b = 0; b < blocks.size(); ++b) {
      const int c = 5 * b;
      QCOMPARE(text(sheet, 0, c), QString(" Data title "));
      QCOMPARE(text(sheet, 0, c + 4), QString(" Error description "));
      QCOMPARE(text(sheet, 1, c), titles[b]);
      QVERIFY(sheet.mergeAt(4, c + 4) && *sheet.mergeAt(4, c + 4) == (CellRange{1, c, 4, c + 4}));
      QCOMPARE(text(sheet, 5, c), QString());
      QCOMPARE(blockRows(sheet, b, 6, 15), blocks[b]);
      for (int r = 5; r < 16; ++r) QVERIFY(text(sheet, r, c + 3).isEmpty() && text(sheet, r, c + 4).isEmpty());
    }
  }

  // A quote with an invalid price, without a price line or without lines has no valid
  // price: it shows "!!!", and no block gets profit-and-loss rows.
  void invalidPrice_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("result without value") << "D";
    QTest::newRow("no price line") << "no price line";
    QTest::newRow("no lines") << "no lines";
  }
  void invalidPrice() {
    QFETCH(QString, fault);
    Seeded s;
    std::int64_t bad = s.w.D;
    if (fault == "no price line") {
      bad = s.w.B;
      s.b.db().exec("DELETE FROM Quote WHERE QuoteSetupID=:q AND QuoteVarType=5", {{":q", bad}});
    } else if (fault == "no lines") {
      bad = s.b.quote(s.w.bracket, "E", "2024-08-01", s.w.package);
    }
    const std::int64_t scenario = seedScenario(s.b, s.w.package, "Spring", {{s.w.A, 100}, {bad, 30}});
    ScenarioPandL pnl;
    const Worksheet sheet = s.sheet(scenario, pnl);

    QVERIFY(!pnl.PricesOk());
    QVERIFY(!pnl.price(1));
    QCOMPARE(pnl.revenue(1), 0.0);
    QCOMPARE(blockRows(sheet, 0, 6, 8), (QStringList{"Volume: |100|", "Price: |20| EUR", "Revenue: |2000| EUR"}));
    QCOMPARE(blockRows(sheet, 1, 6, 8), (QStringList{"Volume: |30|", "Price: |!!!|", "||"}));
    QCOMPARE(text(sheet, 7, 8), QString("Line not ok"));
    QCOMPARE(text(sheet, 7, 9), QString("Calculation error, check variables!"));
    QCOMPARE(blockRows(sheet, 2, 6, 8), (QStringList{"||", "||", "||"}));
    QCOMPARE(text(sheet, 1, 10), QString("Total for\nSpring"));
    QCOMPARE(sheet.rowCount(), 9);  // nothing from row 10 on
    QVERIFY(pnl.Totals().empty());
    QCOMPARE(sheet.columnWidth(0), Worksheet::kDefaultWidth);  // not fitted
  }

  // A scenario entry whose quote header is gone: the blocks before it keep their header
  // rows and titles, its block has only the header row, and nothing is calculated.
  void missingQuoteHeader() {
    Seeded s;
    ScenarioPandL pnl;
    const Worksheet sheet = s.sheet(s.scenario({{'A', 100}, {'?', 50}, {'B', 10}}), pnl);

    QVERIFY(!pnl.loaded());
    QCOMPARE(pnl.quotes().size(), std::size_t(3));
    QCOMPARE(sheet.columnCount(), 10);
    QCOMPARE(text(sheet, 1, 0), QString("A\n2024-03-01"));
    QCOMPARE(text(sheet, 0, 5), QString(" Data title "));
    QCOMPARE(text(sheet, 1, 5), QString());
    QCOMPARE(sheet.merges().size(), std::size_t(1));
    QCOMPARE(sheet.rowCount(), 5);
  }

  // What a user sees of the rows: figures bold, amounts bold italic, shares italic; the
  // header fill over each block's five columns only; every column fitted.
  void formats() {
    Seeded s;
    ScenarioPandL pnl;
    const Worksheet sheet = s.sheet(s.scenario({{'A', 100}, {'B', 50}}), pnl);

    const CellFormat& volume = sheet.formatAt(6, 5);
    QVERIFY(volume.Bold && !volume.Italic);
    QCOMPARE(volume.Horizontal, HAlign::Right);
    QCOMPARE(sheet.formatAt(6, 6).Horizontal, HAlign::Center);
    QVERIFY(sheet.formatAt(7, 7).Bold);
    QCOMPARE(sheet.formatAt(7, 7).Horizontal, HAlign::Left);
    const CellFormat& amount = sheet.formatAt(10, 10);
    QVERIFY(amount.Bold && amount.Italic);
    const CellFormat& share = sheet.formatAt(11, 11);
    QVERIFY(!share.Bold && share.Italic);
    QCOMPARE(share.Horizontal, HAlign::Center);

    QCOMPARE(sheet.formatAt(0, 14).Background, QuoteSheet::kHeaderBackground);
    QVERIFY(!sheet.cell(0, 15));
    const CellFormat& title = sheet.formatAt(1, 10);
    QVERIFY(title.Bold);
    QCOMPARE(int(title.Size), 13);
    QVERIFY(sheet.columnWidth(10) > Worksheet::kDefaultWidth);  // "Total Revenue: "
  }
};

QTEST_GUILESS_MAIN(TestScenarioPandL)
#include "tst_ScenarioPandL.moc"
