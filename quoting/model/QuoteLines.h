#pragma once
// A quote's lines in memory, as the quote, package and scenario worksheets hold them.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class Database;

// One line of table Quote.
struct TQRecord {
  std::int64_t QuoteID = 0;
  std::int64_t QuoteWCID = 0;        // -1 on the price line
  std::int64_t QuoteCEID = 0;        // -1 on center totals and the price line
  std::int64_t QuoteVariable = 0;    // the line's variable; the rate lookup key of rate lines
  std::string QuoteVariableName;     // shown, and matched by the formulas' variable names
  double Value = 0;                  // meaningful only when HasValue
  std::int32_t QuoteVarType = 0;     // -1, 0, 1 inputs; 3 result; 4 center total; 5 price
  bool QuoteAdder = false;           // a result that counts into its center's total
  bool LineOk = false;
  std::string Formula;               // result lines: the model position's formula
  bool HasValue = false;
};

// The summed amount of one cost element.
struct TSRecord {
  std::int64_t CostElementID = 0;
  double Sum = 0;
};

// Writes every line's value (NULL where it has none) in one transaction.
void saveQuoteValues(Database& db, const std::vector<TQRecord>& lines);

}  // namespace orv
