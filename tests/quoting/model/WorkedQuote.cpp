/*
 * Seeds the worked quote and loads it back for the model tests. seedWorkedQuote writes base data,
 * rate periods, the model's positions and calculated variables, the quote and its lines in one
 * transaction; storeLineValue then fills manual values by updating single lines. loadedQuote gives
 * a CalculatedQuote holding header and lines, and calculate runs the calculation, adds the
 * profit-and-loss block only for a valid price, and rewrites the sheet.
 */
#include "tests/quoting/model/WorkedQuote.h"

#include <stdexcept>

#include "core/Database.h"
#include "core/buildquote.h"
#include "quoting/model/QuoteSheet.h"

namespace orv::test {

WorkedQuote seedWorkedQuote(ModelBuilder& b, const std::string& date, bool manualValues) {
  WorkedQuote w;
  Transaction t(b.db());  // one commit instead of one per row
  w.machining = b.center("Machining");
  w.assembly = b.center("Assembly");
  const std::int64_t material = b.costElement("Material");
  const std::int64_t labour = b.costElement("Labour");
  const std::int64_t overhead = b.costElement("Overhead");
  b.costElement("Freight");
  w.steelPrice = b.rateVariable("Steel price");
  w.rate = b.rateVariable("Rate");
  b.ratePeriod(w.steelPrice, "2024-01-01", "2024-07-01", 2.5);
  b.ratePeriod(w.steelPrice, "2024-07-01", "", 3);
  b.ratePeriod(w.rate, "2024-01-01", "", 40);
  for (auto name : {"Weight", "Hours", "Overhead rate"}) b.manualVariable(name);

  w.model = b.model("Bracket", "EUR");
  b.modelCenter(w.model, w.machining);
  b.modelCenter(w.model, w.assembly);
  b.position(w.model, w.machining, material, "[Weight]*[Steel price]");
  b.position(w.model, w.machining, labour, "[Hours]*[Rate]");
  b.position(w.model, w.assembly, overhead, "{Machining total}*[Overhead rate]");
  b.position(w.model, w.assembly, labour, "[Hours]*[Rate]", false);
  b.calcVariable(w.model, w.machining, material, "Material sum");
  // Passing -1 in place of a cost element is how this variable gets the Machining center's total,
  // while the line above names the Material result.
  b.calcVariable(w.model, w.machining, -1, "Machining total");

  w.quote = b.quote(w.model, "Bracket 100", date);
  TQuoteCreator creator;
  creator.Init(w.model);
  // The lines must exist before the manual values below, since storeLineValue only updates lines
  // and never inserts them.
  if (!creator.SaveQuoteVariables(b.db(), w.quote, w.model)) throw std::runtime_error("worked quote has no lines");
  if (manualValues) {
    storeLineValue(b, w.quote, "Weight", w.machining, 10);
    storeLineValue(b, w.quote, "Hours", w.machining, 2);
    storeLineValue(b, w.quote, "Overhead rate", w.assembly, 0.1);
    storeLineValue(b, w.quote, "Hours", w.assembly, 1);
  }
  t.commit();
  return w;
}

void storeLineValue(ModelBuilder& b, std::int64_t quote, const std::string& name, std::int64_t center,
                    double value) {
  const int changed = b.db().exec(
      "UPDATE Quote SET QuoteVariableValue=:Value WHERE QuoteSetupID=:Quote AND QuoteVariableName=:Name "
      "AND QuoteWCID=:Center",
      {{":Value", value}, {":Quote", quote}, {":Name", name}, {":Center", center}});
  // Exactly one row must change: Hours exists in both centers, so the center is part of the match,
  // and zero or several matches throw.
  if (changed != 1) throw std::runtime_error("no single line " + name);
}

LoadedQuote loadOrThrow(Database& db, std::int64_t quote, bool refreshRates) {
  std::optional<LoadedQuote> q = loadQuote(db, quote, refreshRates);
  if (!q) throw std::runtime_error("no quote " + std::to_string(quote));
  // Moves the loaded quote out of the optional instead of copying it.
  return std::move(*q);
}

void CalculatedQuote::calculate(Database& db) {
  priceOk = calc.runCalculation();
  // The profit-and-loss block is built only when runCalculation reports a valid price; rewrite
  // runs in both cases, so the sheet shows the current lines.
  if (priceOk) calc.GeneratePandL(readCostElements(db));
  rewrite();
}

void CalculatedQuote::rewrite() {
  // Clearing first keeps cells from an earlier, longer write from staying on the sheet; the block
  // is placed at the row pandlRowBelow gives for the current line count.
  sheet.clearCells();
  QuoteSheet().write(sheet, header, calc, QuoteSheet::pandlRowBelow(calc.lines().size()));
}

QString CalculatedQuote::text(int line, int column) const {
  return QString::fromStdString(sheet.displayText(QuoteSheet::kFirstLineRow + line, column));
}

CalculatedQuote loadedQuote(Database& db, std::int64_t quote, bool refreshRates) {
  LoadedQuote q = loadOrThrow(db, quote, refreshRates);
  CalculatedQuote c;
  c.header = q.Header;
  // The lines move into the calculation; nothing is calculated and the sheet stays empty until
  // calculate or rewrite runs.
  c.calc.setLines(std::move(q.Lines));
  return c;
}

}  // namespace orv::test
