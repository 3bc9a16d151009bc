#pragma once
// The worked quote of the quoting model tests, seeded into the database GlobalSettings
// names. Model "Bracket" (EUR), cost elements Material, Labour, Overhead, Freight (the
// last one unused):
//
//   center Machining (total named "Machining total")
//     Material  [Weight]*[Steel price]       result named "Material sum"
//     Labour    [Hours]*[Rate]
//   center Assembly
//     Overhead  {Machining total}*[Overhead rate]
//     Labour    [Hours]*[Rate]                not included in the price
//
// Rates: Steel price 2.5 from 2024-01-01 to 2024-07-01 (exclusive), then 3 with no end;
// Rate 40 from 2024-01-01 on. Manual values: Weight 10, Hours 2 (Machining), Overhead
// rate 0.1, Hours 1 (Assembly).
//
// Its 14 lines in order (line i in sheet row i + 5) are named by WorkedLine: Weight,
// Steel price, Material sum, Hours, Rate, Labour, Machining total (Machining), Overhead
// rate, Overhead, Hours, Rate, Labour, Assembly Total (Assembly), Price.

#include <QString>
#include <cstdint>
#include <string>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

namespace orv::test {

// Line indexes of the worked quote.
enum WorkedLine : int {
  kWeight = 0, kSteelPrice, kMaterialSum, kHoursM, kRateM, kLabourM, kMachiningTotal,
  kOverheadRate, kOverhead, kHoursA, kRateA, kLabourA, kAssemblyTotal, kPrice, kWorkedLines
};

struct WorkedQuote {
  std::int64_t model = 0;
  std::int64_t quote = 0;
  std::int64_t machining = 0, assembly = 0;
  std::int64_t steelPrice = 0, rate = 0;  // the rate variables
};

// Seeds the base data, the model and a quote of that date with its lines; with
// `manualValues` the four manual values are stored in the quote's lines.
WorkedQuote seedWorkedQuote(ModelBuilder& b, const std::string& date, bool manualValues = true);

// Stores a value in the quote's line of that name and center.
void storeLineValue(ModelBuilder& b, std::int64_t quote, const std::string& name, std::int64_t center,
                    double value);

// A test's own database holding the worked quote.
struct WorkedWorld {
  TestEnvironment env;
  ModelBuilder b;
  WorkedQuote w;
  explicit WorkedWorld(const std::string& date, bool manualValues = true) : w(seedWorkedQuote(b, date, manualValues)) {}
};

// The quote's header and lines; throws when the header does not exist.
LoadedQuote loadOrThrow(Database& db, std::int64_t quote, bool refreshRates = false);

// A quote as the quote worksheet holds it, with the steps the window runs.
struct CalculatedQuote {
  QuoteHeader header;
  QuoteCalculation calc;
  Worksheet sheet;
  bool priceOk = false;

  // Runs the calculation; a valid price makes a new block; the sheet is rewritten.
  void calculate(Database& db);
  void rewrite();
  // What the sheet shows in that column of that line's row.
  QString text(int line, int column) const;
};

// Loaded, not calculated, sheet not written.
CalculatedQuote loadedQuote(Database& db, std::int64_t quote, bool refreshRates = false);

}  // namespace orv::test
