#pragma once
// What the charts show, gathered from the records that the profit-and-loss blocks are
// written from: a quote's calculation (its sums, its price and its block) and a
// scenario's profit and loss (its quotes' prices, revenues and blocks, and its totals).
// A chart window only draws these. Every amount, share, price and revenue here is one
// that the sheet beside the chart shows; the margin (the revenue minus the costs on the
// bar) is the one figure of the charts' own.
//
//   quote chart          one bar per cost element of the quote, in the block's order,
//                        with its amount, its share of the price and whether it counts
//                        in the price; the price
//   scenario chart       one stacked bar per quote of the scenario, in its order, and one
//                        for the total: the cost elements' amounts times the volume, the
//                        revenue and the margin
//   scenario comparison  one stacked bar per scenario of a package: the scenario's total
//                        per cost element, its total revenue and its margin
//
// A cost element has one colour in every chart, picked by its place in the global order
// (ColourIndex). Where a bar cannot be drawn, its Gap says why, and the chart shows that
// text in its place rather than a bar of a wrong value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/Worksheet.h"

namespace orv {

class Database;
class ScenarioPandL;

// The texts of the gaps and empty states.
inline constexpr const char* kNoCostElementsText = "This quote has no cost elements with an amount.";
inline constexpr const char* kNoQuotesText = "This scenario has no quotes.";
inline constexpr const char* kQuoteGoneText = "This quote no longer exists.";
inline constexpr const char* kNoPriceLineText = "This quote has no price line.";
inline constexpr const char* kScenarioQuoteGoneText = "A quote of this scenario no longer exists.";
inline constexpr const char* kPackagePriceInvalidText =
    "No profit and loss: the price of another quote of the package is invalid.";
inline constexpr const char* kScenarioPriceInvalidText = "No costs: a price of this scenario is invalid.";
inline constexpr const char* kTotalPriceInvalidText = "No total: a price of this scenario is invalid.";
inline constexpr const char* kTotalLabel = "Total";

// The gap of a price shown as "!!!", with the reason the sheet gives beside it.
std::string invalidPriceGap(const std::string& quoteName = {});

// A cost element as the charts draw it.
struct ChartElement {
  std::int64_t CostElementID = 0;
  std::string Name;
  std::size_t ColourIndex = 0;  // its place in the global order of cost elements

  bool operator==(const ChartElement&) const = default;
};

// One bar of the quote chart: a row pair of the profit-and-loss block.
struct QuoteChartBar {
  ChartElement Element;
  double Amount = 0;
  std::optional<double> Share;  // of the price, as a fraction; none over a price of 0
  PriceInclusion InPrice = PriceInclusion::Included;
};

struct QuoteChartData {
  std::string QuoteName;
  std::string Date;
  std::string Currency;
  std::optional<double> Price;      // the valid price; none with a Gap
  std::vector<QuoteChartBar> Bars;  // the cost elements the quote has results for, in block order
  std::string Gap;                  // why there are no bars; empty when there are
  // How the sheet shows the amounts and the price.
  static constexpr NumberStyle AmountStyle = NumberStyle::Amount;

  std::string title() const;
  // What the chart shows where there are no bars: the gap, or the empty state; empty
  // when there are bars.
  std::string note() const;
};

// How the worksheet's profit-and-loss block of a quote stands after the last calculation.
enum class QuotePandL {
  Written,              // written from this calculation
  NotWritten,           // not written, as another quote of the package has an invalid price
};

// The quote chart of one quote of a worksheet: its header, its calculation after the last
// run, whether its header was found when it was loaded, and whether its block was written.
QuoteChartData quoteChartData(const QuoteHeader& header, const QuoteCalculation& calc, bool quoteExists,
                              QuotePandL pandL);

// One stacked bar: a quote or the total of a scenario, or a scenario of a package.
struct StackedBar {
  std::string Label;
  std::string Currency;
  std::vector<double> Amounts;     // per element of the chart, in its order; empty with a Gap
  std::optional<double> Revenue;   // the revenue's marker, wherever the sheet shows the revenue
  std::optional<double> Margin;    // the revenue minus the costs on the bar
  std::optional<double> MarginShare;  // the margin over the revenue; none for a revenue of 0
  std::string Gap;                 // why there is no bar; empty when there is one
};

struct StackedChartData {
  std::string Title;
  std::vector<std::string> Currencies;  // of the bars, each once, in order of first use
  std::vector<ChartElement> Elements;   // in the global order: those with a result in some bar
  std::vector<StackedBar> Bars;
  std::string Empty;                    // the empty state of a chart without bars
  // How the scenario view shows the amounts, revenues (and so the margins).
  static constexpr NumberStyle AmountStyle = NumberStyle::Amount2;
};

// The scenario chart of a scenario's profit and loss after its calculation (or after its
// loading stopped at a quote that is gone).
StackedChartData scenarioChartData(const ScenarioPandL& pnl, const std::string& scenarioName);

// A scenario of the comparison: its id and its name as its tab shows it.
struct ScenarioRef {
  std::int64_t VolumeID = 0;
  std::string Name;
};

// The scenario comparison: every scenario read, loaded and calculated as the scenario
// view does it. `title` names the package.
StackedChartData scenarioComparisonData(Database& db, const std::string& title,
                                        const std::vector<ScenarioRef>& scenarios);

}  // namespace orv
