#pragma once
// A quote's lines in memory, as the quote, package and scenario worksheets hold them:
// loading them with the model's formulas and the rates valid on the quote date, and
// saving their values back.
//
// A window drives one action like this (one connection per action):
//
//   Database db(file);
//   std::optional<LoadedQuote> q = loadQuote(db, quoteId, refreshRates);
//   if (!q) ...                      // no such quote header
//   calculation.setLines(std::move(q->Lines));
//   ...
//   saveQuoteValues(db, q->Header, calculation.lines());
//
// The package worksheet saves all its quotes in one write by calling saveQuoteValues once
// per quote inside its own Transaction (the inner transactions become savepoints).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QuoteLineType.h"

namespace orv {

class Database;

// What a line's error cells say besides its value. Set by the load (rate lookup, unknown
// variable) and by the calculation (a result that could not be computed); the sheet shows
// it, so nothing about a line has to be read back from a cell.
enum class LineNote : std::uint8_t {
  None,
  TableValueMissing,   // a rate line with no period valid on the quote date
  WrongVariableType,   // an input line whose variable no longer exists (type -1)
  CalculationError,    // a result, total or price that could not be computed
};

// One line of table Quote.
struct TQRecord {
  std::int64_t QuoteID = 0;
  std::int64_t QuoteWCID = 0;        // -1 on the price line
  std::int64_t QuoteCEID = 0;        // -1 on center totals and the price line
  std::int64_t QuoteVariable = 0;    // the line's variable; the rate lookup key of rate lines
  std::string QuoteVariableName;     // shown, and matched by the formulas' variable names
  double Value = 0;                  // meaningful only when HasValue
  QuoteLineType QuoteVarType = QuoteLineType::RateInput;
  bool QuoteAdder = false;           // a result that counts into its center's total
  bool LineOk = false;
  std::string Formula;               // result lines: the model position's formula
  bool HasValue = false;
  LineNote Note = LineNote::None;
};

// The summed amount of one cost element.
struct TSRecord {
  std::int64_t CostElementID = 0;
  double Sum = 0;
};

// The header fields a worksheet shows and calculates with.
struct QuoteHeader {
  std::int64_t QSID = 0;
  std::string Name;      // QS_Name
  std::string Date;      // QS_Date, "yyyy-mm-dd": the date of the rate lookups
  std::int64_t Model = 0;
  std::string Currency;  // the model's currency
};

struct LoadedQuote {
  QuoteHeader Header;
  std::vector<TQRecord> Lines;  // in QuoteOrder; line i is shown in row i + 5 of its block
  bool RatesFromSave = false;   // a rate line came with a stored value (the "Warning")
};

// Loads the header and its lines, one line per Quote row in QuoteOrder. A result line gets
// the formula of the first position (in model order) of its model, center and cost
// element, empty when the model no longer has one. A line is valid (HasValue, LineOk)
// exactly when its stored value is a number (Value::number: not NULL, not a text such as
// "12,5", not a blob). Rate lines without a stored value, or every rate line when
// `refreshRates` is set, take the value valid on the quote date (as GetTableValue answers
// it), or lose their value with the note TableValueMissing.
// std::nullopt when no header has this id; a header without lines gives no lines.
// Every table is read in one pass (the lines in two: their count, then them), never once
// per line, also when the file has no index.
std::optional<LoadedQuote> loadQuote(Database& db, std::int64_t quoteId, bool refreshRates);

// Writes every line's value (NULL where it has none) in one transaction. Each line is
// found by its id and its quote, so a line deleted meanwhile, or a file replaced by
// another one, cannot take the value into some other quote's line: a line that changes
// no row makes the whole save a DbError naming the quote, and nothing is written.
void saveQuoteValues(Database& db, const QuoteHeader& quote, const std::vector<TQRecord>& lines);

// The cost elements in their global order: the rows of every profit-and-loss block.
struct CostElementName {
  std::int64_t ID = 0;
  std::string Name;
};
std::vector<CostElementName> readCostElements(Database& db);

}  // namespace orv
