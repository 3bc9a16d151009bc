/*
 * Builds a scenario's profit and loss from several quotes. GetQuoteNumbers reads a volume's quotes
 * and their volumes, and load loads each quote into its own calculation. runCalculation prices
 * every quote and, only when all prices succeed, scales each quote's profit-and-loss amounts by
 * its volume and sums them into totals. write lays the quotes side by side as QuoteSheet blocks,
 * followed by a Total block. The flags loaded_, calculated_ and pricesOk_ record how far this
 * sequence got, and each earlier step clears the results of the later ones.
 */
#include "quoting/model/ScenarioPandL.h"

#include "core/Database.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"

namespace orv {
namespace {

constexpr const char* kScenarioQuotes =
    "SELECT VQ_QuoteSetupID AS QuoteID, VQ_QuoteVolume AS Volume FROM VolumeQuotes WHERE VQ_VolumeID=:VolumeID "
    "ORDER BY VQ_QuoteOrder";

// Columns of a block.
constexpr int kValueColumn = 1;
constexpr int kStateColumn = 3;
constexpr int kErrorColumn = 4;

// Amounts with two decimals; the share rows italic, not bold.
constexpr PandLStyle kScenarioStyle{NumberStyle::Amount2, false};

// The volume, price and revenue rows: bold, not italic.
BlockRow figureRow(std::string label, std::optional<double> number, NumberStyle style,
                   std::optional<std::string> currency) {
  return {std::move(label), number, style, std::move(currency), true, false};
}

}  // namespace

void ScenarioPandL::GetQuoteNumbers(Database& db, std::int64_t volumeId) {
  quotes_.clear();
  blocks_.clear();
  totals_.clear();
  loaded_ = calculated_ = pricesOk_ = false;
  for (const Row& r : db.query(kScenarioQuotes, {{":VolumeID", volumeId}}))
    quotes_.push_back({r.integer("QuoteID"), r.number("Volume").value_or(0.0)});
}

bool ScenarioPandL::load(Database& db) {
  blocks_.clear();
  totals_.clear();
  loaded_ = calculated_ = pricesOk_ = false;
  blocks_.reserve(quotes_.size());
  for (const ScenarioQuote& q : quotes_) {
    std::optional<LoadedQuote> quote = loadQuote(db, q.QuoteID, /*refreshRates=*/false);
    // Stops at the first quote whose header is missing. The blocks before it stay, loaded_ stays
    // false, and write then draws only a header row for the missing quote.
    if (!quote) return false;
    Block b;
    b.Header = std::move(quote->Header);
    b.Calc.setLines(std::move(quote->Lines));
    blocks_.push_back(std::move(b));
  }
  loaded_ = true;
  return true;
}

void ScenarioPandL::runCalculation(Database& db) {
  if (!loaded_) return;
  calculated_ = true;
  pricesOk_ = true;
  totals_.clear();
  for (Block& b : blocks_) {
    b.PandL.clear();
    // A quote without lines or without a price line has no valid price either.
    const bool ok = b.Calc.runCalculation();
    b.Price = ok ? std::optional<double>(b.Calc.GetPrice()) : std::nullopt;
    if (!ok) pricesOk_ = false;
  }
  if (!pricesOk_) return;

  // The Total block lists every cost element, also when no quote gives it a name.
  const std::vector<CostElementName> costElements = readCostElements(db);
  // Totals follow readCostElements order, and a quote's profit-and-loss line i is added to
  // totals_[i], so lines are matched to cost elements by position. A quote with volume 1000 and an
  // amount of 2.5 adds 2500.
  for (const CostElementName& ce : costElements) totals_.push_back({ce.Name, 0.0, std::nullopt, ce.ID});
  for (std::size_t q = 0; q < blocks_.size(); ++q) {
    Block& b = blocks_[q];
    // The quote's shares are over its price, which equals the scaled amounts over its revenue.
    b.PandL = b.Calc.GeneratePandL(costElements);
    for (std::size_t i = 0; i < b.PandL.size(); ++i) {
      b.PandL[i].Amount *= quotes_[q].Volume;
      totals_[i].Amount += b.PandL[i].Amount;
    }
  }
  const double total = totalRevenue();
  // When the total revenue is 0, the shares stay unset, as they were created above.
  for (PandLLine& t : totals_)
    if (total != 0) t.Share = t.Amount / total;
}

double ScenarioPandL::revenue(std::size_t q) const {
  const std::optional<double> p = price(q);
  // Price 12.5 and volume 200 give 2500; a quote without a price gives 0.
  return p ? *p * quotes_.at(q).Volume : 0.0;
}

double ScenarioPandL::totalRevenue() const {
  double total = 0;
  for (std::size_t q = 0; q < blocks_.size(); ++q) total += revenue(q);
  return total;
}

std::string ScenarioPandL::totalCurrency() const {
  // The last quote's currency labels the Total block; with no quotes it is empty.
  return blocks_.empty() ? std::string() : blocks_.back().Header.Currency;
}

void ScenarioPandL::write(Worksheet& sheet, const std::string& scenarioName) const {
  for (std::size_t q = 0; q < blocks_.size(); ++q) writeQuoteBlock(sheet, q);
  // When load did not complete, the block after the last loaded one gets only a header row.
  if (loaded_) {
    writeTotalBlock(sheet, scenarioName);
    if (pricesOk_) sheet.autoSizeColumns();
  } else if (blocks_.size() < quotes_.size()) {
    // The quote whose header is gone: its block has only the header row.
    QuoteSheet(static_cast<int>(blocks_.size())).writeHeaderRow(sheet);
  }
}

void ScenarioPandL::writeQuoteBlock(Worksheet& sheet, std::size_t q) const {
  const Block& b = blocks_[q];
  const QuoteSheet block(static_cast<int>(q));
  block.writeHeaderRow(sheet);
  block.writeTitle(sheet, b.Header.Name, b.Header.Date);
  // Before a calculation, a block shows only its header row and title.
  if (!calculated_) return;

  const std::string currency = " " + b.Header.Currency;
  block.writeRow(sheet, kVolumeRow, figureRow("Volume: ", quotes_[q].Volume, NumberStyle::Amount2, std::nullopt));
  if (b.Price) {
    block.writeRow(sheet, kPriceRow, figureRow("Price: ", b.Price, NumberStyle::Amount, currency));
    block.writeRow(sheet, kRevenueRow, figureRow("Revenue: ", revenue(q), NumberStyle::Amount2, currency));
  } else {
    // The empty price row is written first so the value cell carries the row's format; then the
    // invalid marker and the failure texts overwrite it.
    block.writeRow(sheet, kPriceRow, figureRow("Price: ", std::nullopt, NumberStyle::Amount, std::nullopt));
    const int first = block.firstColumn();
    const CellFormat value = sheet.formatAt(kPriceRow, first + kValueColumn);  // a copy: writing may add formats
    sheet.setText(kPriceRow, first + kValueColumn, kInvalidValueText, value);
    sheet.setText(kPriceRow, first + kStateColumn, kLineNotOkText);
    sheet.setText(kPriceRow, first + kErrorColumn, kCalculationErrorText);
  }
  if (pricesOk_) block.writePandL(sheet, kFirstPandLRow, b.PandL, b.Header.Currency, kScenarioStyle);
}

void ScenarioPandL::writeTotalBlock(Worksheet& sheet, const std::string& scenarioName) const {
  // The Total block follows the last quote: with three quotes it is block 3, in columns 15 to 19.
  const QuoteSheet block(static_cast<int>(blocks_.size()));
  block.writeHeaderRow(sheet);
  block.writeTitle(sheet, "Total for", scenarioName);
  if (!pricesOk_) return;
  const std::string currency = totalCurrency();
  block.writeRow(sheet, kRevenueRow,
                 figureRow("Total Revenue: ", totalRevenue(), NumberStyle::Amount2, " " + currency));
  block.writePandL(sheet, kFirstPandLRow, totals_, currency, kScenarioStyle);
}

}  // namespace orv
