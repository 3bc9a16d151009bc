/*
 * Builds the data of the quote chart, the scenario chart and the scenario comparison from
 * calculations and profit-and-loss blocks. quoteChartData takes the first gap that applies: the
 * quote is gone, there is no price line, the price is invalid, or the block is not written.
 * Without a gap it makes one bar per block row that has a sum item. The scenario functions first
 * mark, over every quote, which cost elements have a result (markUsed, then usedElements). This
 * gives one element list whose order and ColourIndex every bar's Amounts follow, and fillBar fills
 * each bar against it. scenarioComparisonData loads and calculates each scenario itself before
 * building one bar per scenario.
 */
#include "quoting/model/ChartData.h"

#include <algorithm>

#include "quoting/model/QuoteSheet.h"
#include "quoting/model/ScenarioPandL.h"

namespace orv {
namespace {

// The last price line of the lines; null without one.
const TQRecord* priceLine(const std::vector<TQRecord>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->QuoteVarType == QuoteLineType::Price) return &*it;
  return nullptr;
}

// Marks the cost elements of a block that the quote has results for (an entry in its
// sums, even one of 0); the others show "0" on the sheet and get no bar.
void markUsed(std::vector<bool>& used, const PandLBlock& block, const QuoteCalculation& calc) {
  // used only grows, to the longer of itself and the block, so the blocks of several quotes mark
  // into one vector by row index. An element marked by any quote stays marked.
  used.resize(std::max(used.size(), block.size()), false);
  for (std::size_t i = 0; i < block.size(); ++i)
    if (calc.FindSumItem(block[i].CostElementID) >= 0) used[i] = true;
}

std::vector<ChartElement> usedElements(const std::vector<bool>& used, const PandLBlock& block) {
  std::vector<ChartElement> elements;
  // Both bounds hold because used may be longer than the block it is read against. ColourIndex is
  // the row index i, so used {true, false, true} gives elements with ColourIndex 0 and 2.
  for (std::size_t i = 0; i < used.size() && i < block.size(); ++i)
    if (used[i]) elements.push_back({block[i].CostElementID, block[i].Name, i});
  return elements;
}

// The bar of a block with its revenue: the amounts of the chart's elements, and the margin
// over every cost element of the block.
void fillBar(StackedBar& bar, const PandLBlock& block, double revenue, const std::vector<ChartElement>& elements) {
  double costs = 0;
  // The costs cover every line of the block, not only the chart's elements. For example, a revenue
  // of 100 with lines of 30 and 20 gives a margin of 50 and a MarginShare of 0.5.
  for (const PandLLine& line : block) costs += line.Amount;
  // Amounts follow the order of elements, one per element, read by each element's row index in
  // this block.
  for (const ChartElement& e : elements) bar.Amounts.push_back(block.at(e.ColourIndex).Amount);
  bar.Revenue = revenue;
  bar.Margin = revenue - costs;
  // With a revenue of 0, MarginShare stays none instead of dividing by zero.
  if (revenue != 0) bar.MarginShare = *bar.Margin / revenue;
}

void addCurrency(StackedChartData& d, const std::string& currency) {
  if (std::find(d.Currencies.begin(), d.Currencies.end(), currency) == d.Currencies.end())
    d.Currencies.push_back(currency);
}

// The name of the first quote of the scenario whose price is invalid.
std::string firstInvalidQuote(const ScenarioPandL& pnl) {
  for (std::size_t q = 0; q < pnl.loadedQuotes(); ++q)
    if (!pnl.price(q)) return pnl.header(q).Name;
  return {};
}

}  // namespace

std::string invalidPriceGap(const std::string& quoteName) {
  const std::string price = quoteName.empty() ? "Price" : "Price of " + quoteName;
  return price + ": " + kInvalidValueText + "\n" + kCalculationErrorText;
}

std::string QuoteChartData::title() const {
  // With neither a name nor a date, the title is empty rather than " ()".
  if (QuoteName.empty() && Date.empty()) return {};
  return QuoteName + " (" + Date + ")";
}

std::string QuoteChartData::note() const {
  if (!Gap.empty()) return Gap;
  return Bars.empty() ? kNoCostElementsText : std::string();
}

QuoteChartData quoteChartData(const QuoteHeader& header, const QuoteCalculation& calc, bool quoteExists,
                              QuotePandL pandL) {
  QuoteChartData d;
  d.QuoteName = header.Name;
  d.Date = header.Date;
  d.Currency = header.Currency;
  const TQRecord* price = priceLine(calc.lines());
  // The checks run in this order and only the first that applies sets the gap, so a missing quote
  // hides every other reason.
  if (!quoteExists) {
    d.Gap = kQuoteGoneText;
  } else if (!price) {
    d.Gap = kNoPriceLineText;
  } else if (!price->LineOk) {
    d.Gap = invalidPriceGap();
  } else if (pandL == QuotePandL::NotWritten || !calc.pandL()) {
    d.Gap = kPackagePriceInvalidText;
  }
  // With a gap, Price stays none and Bars stays empty.
  if (!d.Gap.empty()) return d;

  d.Price = price->Value;
  const PandLBlock& block = *calc.pandL();
  for (std::size_t i = 0; i < block.size(); ++i) {
    const PandLLine& line = block[i];
    const int sum = calc.FindSumItem(line.CostElementID);
    // Rows without a sum item get no bar, but the kept rows still use their block index i as
    // ColourIndex, so colours match the other charts.
    if (sum < 0) continue;
    d.Bars.push_back({{line.CostElementID, line.Name, i}, line.Amount, line.Share,
                      calc.inPrice(static_cast<std::size_t>(sum))});
  }
  return d;
}

StackedChartData scenarioChartData(const ScenarioPandL& pnl, const std::string& scenarioName) {
  StackedChartData d;
  d.Title = "Scenario " + scenarioName;
  if (pnl.quotes().empty()) {
    d.Empty = kNoQuotesText;
    return d;
  }
  if (!pnl.loaded()) {
    d.Empty = kScenarioQuoteGoneText;
    return d;
  }
  const std::size_t n = pnl.loadedQuotes();
  // Elements is built only when every price is valid. Otherwise it stays empty and every bar
  // carries a gap.
  if (pnl.PricesOk()) {
    std::vector<bool> used;
    for (std::size_t q = 0; q < n; ++q) markUsed(used, pnl.pandL(q), pnl.calculation(q));
    d.Elements = usedElements(used, pnl.Totals());
  }
  for (std::size_t q = 0; q < n; ++q) {
    StackedBar bar;
    bar.Label = pnl.header(q).Name;
    bar.Currency = pnl.header(q).Currency;
    // An invalid price of this quote gives the price gap. A valid price while another quote's
    // price is invalid keeps the revenue but gives no costs.
    if (!pnl.price(q)) {
      bar.Gap = invalidPriceGap();
    } else if (!pnl.PricesOk()) {
      bar.Revenue = pnl.revenue(q);  // the sheet shows it; the costs it does not
      bar.Gap = kScenarioPriceInvalidText;
    } else {
      fillBar(bar, pnl.pandL(q), pnl.revenue(q), d.Elements);
    }
    // The currency is listed for bars with a gap too.
    addCurrency(d, bar.Currency);
    d.Bars.push_back(std::move(bar));
  }
  StackedBar total;
  total.Label = kTotalLabel;
  total.Currency = pnl.totalCurrency();
  if (pnl.PricesOk())
    fillBar(total, pnl.Totals(), pnl.totalRevenue(), d.Elements);
  else
    total.Gap = kTotalPriceInvalidText;
  d.Bars.push_back(std::move(total));
  return d;
}

StackedChartData scenarioComparisonData(Database& db, const std::string& title,
                                        const std::vector<ScenarioRef>& scenarios) {
  StackedChartData d;
  d.Title = title;
  std::vector<ScenarioPandL> pnls(scenarios.size());
  std::vector<bool> used;
  const PandLBlock* costElements = nullptr;  // the rows of every Total block
  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    ScenarioPandL& pnl = pnls[s];
    pnl.GetQuoteNumbers(db, scenarios[s].VolumeID);
    // The calculation runs only when loading succeeded.
    if (pnl.load(db)) pnl.runCalculation(db);
    // Scenarios that are not loaded, have an invalid price or have no quotes add no elements.
    // costElements ends up pointing at the Totals of the last usable scenario; pnls is not resized
    // afterwards, so the pointer stays valid.
    if (!pnl.loaded() || !pnl.PricesOk() || pnl.quotes().empty()) continue;
    for (std::size_t q = 0; q < pnl.loadedQuotes(); ++q) markUsed(used, pnl.pandL(q), pnl.calculation(q));
    costElements = &pnl.Totals();
  }
  // With no usable scenario, Elements stays empty.
  if (costElements) d.Elements = usedElements(used, *costElements);

  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    const ScenarioPandL& pnl = pnls[s];
    StackedBar bar;
    bar.Label = scenarios[s].Name;
    // The gap checks follow the same order as in scenarioChartData.
    if (pnl.quotes().empty()) {
      bar.Gap = kNoQuotesText;
    } else if (!pnl.loaded()) {
      bar.Gap = kScenarioQuoteGoneText;
    } else if (!pnl.PricesOk()) {
      bar.Gap = invalidPriceGap(firstInvalidQuote(pnl));
    } else {
      bar.Currency = pnl.totalCurrency();
      addCurrency(d, bar.Currency);
      fillBar(bar, pnl.Totals(), pnl.totalRevenue(), d.Elements);
    }
    d.Bars.push_back(std::move(bar));
  }
  // Every scenario gets a bar, so Bars is empty only when scenarios is empty.
  if (d.Bars.empty()) d.Empty = "This package has no scenarios.";
  return d;
}

}  // namespace orv
