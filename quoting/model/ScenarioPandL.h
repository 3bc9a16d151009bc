#pragma once
// The profit and loss of one volume scenario: every quote of the scenario, in its order,
// loaded and calculated as the quote worksheet does, side by side as blocks of a
// Worksheet, and after them a Total block.
//
// A quote block shows the planned volume, the price and the revenue (price x volume), and
// for every cost element the quote's sum times the volume with its share of the price.
// The Total block shows the total revenue and, per cost element, the sum of the quote
// blocks' amounts with its share of the total revenue. Amounts of different currencies are
// added as they are; the Total block names the currency of the last quote.
//
// The scenario view drives it like this (one connection per action):
//
//   ScenarioPandL pnl;
//   pnl.GetQuoteNumbers(db, volumeId);          // when the window is given its scenario
//   ...
//   if (pnl.load(db)) pnl.runCalculation(db);   // when it is first shown
//   pnl.write(sheet, scenarioName);
//
// The profit-and-loss rows exist only when every quote has a valid price: a quote with an
// invalid price, with no price line or with no lines at all shows "!!!" as its price and
// no block gets them. A share over a price or a total revenue of 0 is left empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"

namespace orv {

class Database;
class Worksheet;

// One quote of the scenario.
struct ScenarioQuote {
  std::int64_t QuoteID = 0;
  double Volume = 0;
};

class ScenarioPandL {
 public:
  // Rows of every block.
  static constexpr int kVolumeRow = 6;
  static constexpr int kPriceRow = 7;
  static constexpr int kRevenueRow = 8;
  static constexpr int kFirstPandLRow = 10;

  // Reads the scenario's quotes and volumes in the scenario's order.
  void GetQuoteNumbers(Database& db, std::int64_t volumeId);
  const std::vector<ScenarioQuote>& quotes() const { return quotes_; }

  // Loads every quote's header and lines (rates valid on its own date where a rate line
  // has no stored value). Stops at a quote whose header no longer exists and returns
  // false: the quotes before it stay loaded, and nothing is calculated.
  bool load(Database& db);
  bool loaded() const { return loaded_; }
  // The quotes loaded, in the scenario's order: all of them, or those before the one whose
  // header is gone.
  std::size_t loadedQuotes() const { return blocks_.size(); }
  const QuoteHeader& header(std::size_t q) const { return blocks_.at(q).Header; }
  const QuoteCalculation& calculation(std::size_t q) const { return blocks_.at(q).Calc; }

  // Calculates every quote; when every price is valid, the profit and loss of every
  // block and of the Total block (the cost elements in their global order).
  void runCalculation(Database& db);
  bool PricesOk() const { return pricesOk_; }

  // The price of quote q; none when it is invalid or the quote has no price line.
  std::optional<double> price(std::size_t q) const { return blocks_.at(q).Price; }
  // Price x volume; 0 for an invalid price.
  double revenue(std::size_t q) const;
  double totalRevenue() const;
  // The quote's block with amounts times its volume; empty until every price is valid.
  const PandLBlock& pandL(std::size_t q) const { return blocks_.at(q).PandL; }
  // The Total block: per cost element the sum of the quotes' amounts and its share of the
  // total revenue; empty until every price is valid.
  const PandLBlock& Totals() const { return totals_; }
  // The currency of the Total block: the last quote's.
  std::string totalCurrency() const;

  // Writes every block into an empty sheet: header rows and titles once loaded, the
  // volume, price and revenue rows once calculated, and the profit-and-loss rows from
  // kFirstPandLRow when every price is valid (then every column is fitted to its texts).
  // When the loading stopped, the blocks before that quote get their header rows and
  // titles, its block only the header row, and there is no Total block.
  void write(Worksheet& sheet, const std::string& scenarioName) const;

 private:
  struct Block {
    QuoteHeader Header;
    QuoteCalculation Calc;
    std::optional<double> Price;
    PandLBlock PandL;
  };

  void writeQuoteBlock(Worksheet& sheet, std::size_t q) const;
  void writeTotalBlock(Worksheet& sheet, const std::string& scenarioName) const;

  std::vector<ScenarioQuote> quotes_;
  std::vector<Block> blocks_;  // the loaded quotes, in the scenario's order
  bool loaded_ = false;
  bool calculated_ = false;
  bool pricesOk_ = false;  // set by a run in which every price was valid
  PandLBlock totals_;
};

}  // namespace orv
