#include "quoting/model/QuoteLines.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/RateTable.h"

namespace orv {
namespace {

// Each table is read once, filtered by the quote or its model, and the pieces are joined
// in memory: on files without any index, a join or a correlated subquery would scan
// ModelWC or VariableTable once per line, over every model and version in the file.
constexpr const char* kHeaderQuery = "SELECT QS_Name, QS_Date, QS_Model FROM QuoteSetup WHERE QS_ID=:QSID";
constexpr const char* kLinesQuery =
    "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, QuoteVariableValue, QuoteVarType, "
    "QuoteAdder FROM Quote WHERE QuoteSetupID=:QSID ORDER BY QuoteOrder ASC, QuoteID ASC";
constexpr const char* kLineCount = "SELECT count(*) FROM Quote WHERE QuoteSetupID=:QSID";
// Center by center: a center's result lines stand together, so its formulas are given to
// lines that lie side by side rather than one from each center in turn. Within a center
// the first position of a cost element comes first, as in model order.
constexpr const char* kFormulasQuery =
    "SELECT ModelWCWCID, ModelWCCostElement, ModelWCFormula FROM ModelWC WHERE ModelWCModelID=:Model "
    "ORDER BY ModelWCWCID ASC, ModelWCOrder ASC, ModelWCID ASC";

// A result line by its center and cost element.
struct ResultLine {
  std::int64_t wc = 0, ce = 0;
  std::size_t line = 0;
  bool operator<(const ResultLine& o) const { return std::tie(wc, ce, line) < std::tie(o.wc, o.ce, o.line); }
};

// Whether columns `wc` and `ce` of a row can name a position: NULL (or a stray text) in an
// id column equals no position.
bool isPositionKey(const RowView& r, int wc, int ce) { return r.isInteger(wc) && r.isInteger(ce); }

// The lines of the quote in QuoteOrder, each read straight into its record; a result
// line's formula is filled in later. `results` gets the result lines by center and cost
// element, sorted.
std::vector<TQRecord> readLines(Database& db, std::int64_t quoteId, std::vector<ResultLine>& results) {
  // Sized once: a vector grown line by line takes fresh memory from the system at every
  // step (each page of it a fault), where a large quote spends much of its first open.
  std::size_t count = 0;
  db.forEachRow(kLineCount, {{":QSID", quoteId}}, [&](const RowView& r) { count = static_cast<std::size_t>(r.integer(0)); });
  std::vector<TQRecord> lines;
  lines.reserve(count);
  results.reserve(count);
  db.forEachRow(kLinesQuery, {{":QSID", quoteId}}, [&](const RowView& r) {
    TQRecord& line = lines.emplace_back();
    line.QuoteID = r.integer(0);
    line.QuoteWCID = r.integer(1);
    line.QuoteCEID = r.integer(2);
    line.QuoteVariable = r.integer(3);
    line.QuoteVariableName = r.text(4);
    // A text that is no number (a "12,5" written by another program) is no value, as NULL.
    const std::optional<double> value = r.number(5);
    line.HasValue = line.LineOk = value.has_value();
    line.Value = value.value_or(0.0);
    line.QuoteVarType = quoteLineTypeOf(r.integer(6));
    line.QuoteAdder = r.integer(7) != 0;
    if (line.QuoteVarType == QuoteLineType::UnknownVariable) line.Note = LineNote::WrongVariableType;
    if (line.QuoteVarType == QuoteLineType::Result && isPositionKey(r, 1, 2))
      results.push_back({line.QuoteWCID, line.QuoteCEID, lines.size() - 1});
  });
  // Centers and cost elements usually come in the order of their ids: nothing to sort.
  if (!std::is_sorted(results.begin(), results.end())) std::sort(results.begin(), results.end());
  return lines;
}

// Gives every result line the formula of the first position (in model order) of its
// model, center and cost element.
void readFormulas(Database& db, std::int64_t modelId, std::vector<TQRecord>& lines,
                  const std::vector<ResultLine>& results) {
  std::vector<bool> given(results.size(), false);  // by the first entry of each center and cost element
  db.forEachRow(kFormulasQuery, {{":Model", modelId}}, [&](const RowView& r) {
    if (!isPositionKey(r, 0, 1)) return;
    const ResultLine key{r.integer(0), r.integer(1), 0};
    const auto first = std::lower_bound(results.begin(), results.end(), key);
    if (first == results.end() || first->wc != key.wc || first->ce != key.ce) return;  // no such line
    const auto at = static_cast<std::size_t>(first - results.begin());
    if (given[at]) return;  // an earlier position of the model holds the pair
    given[at] = true;
    const std::string& formula = lines[first->line].Formula = r.text(2);
    for (auto it = first + 1; it != results.end() && it->wc == key.wc && it->ce == key.ce; ++it)
      lines[it->line].Formula = formula;
  });
}

bool needsLookup(const TQRecord& line, bool refreshRates) {
  return line.QuoteVarType == QuoteLineType::RateInput && (!line.HasValue || refreshRates);
}

// Rate lines without a stored value, or all of them when refreshing, take the value
// valid on the quote date; the periods are read only when some line needs one.
void lookUpRates(Database& db, LoadedQuote& quote, bool refreshRates) {
  std::optional<std::unordered_map<std::int64_t, std::optional<double>>> rates;
  for (TQRecord& line : quote.Lines) {
    if (line.QuoteVarType == QuoteLineType::RateInput && line.HasValue) quote.RatesFromSave = true;
    if (!needsLookup(line, refreshRates)) continue;
    if (!rates) rates = tableValuesOn(db, quote.Header.Date);
    const auto it = rates->find(line.QuoteVariable);
    line.HasValue = it != rates->end() && it->second.has_value();
    line.Value = line.HasValue ? *it->second : 0.0;
    line.Note = line.HasValue ? LineNote::None : LineNote::TableValueMissing;
  }
}

}  // namespace

std::optional<LoadedQuote> loadQuote(Database& db, std::int64_t quoteId, bool refreshRates) {
  std::optional<LoadedQuote> loaded;
  db.forEachRow(kHeaderQuery, {{":QSID", quoteId}}, [&](const RowView& r) {
    if (loaded) return;  // QS_ID is the key: one row
    QuoteHeader& h = loaded.emplace().Header;
    h.QSID = quoteId;
    h.Name = r.text(0);
    h.Date = r.text(1);
    h.Model = r.integer(2);
  });
  if (!loaded) return std::nullopt;
  LoadedQuote& quote = *loaded;
  quote.Header.Currency = TGlobals::GetModelCurrency(db, quote.Header.Model);

  std::vector<ResultLine> results;
  quote.Lines = readLines(db, quoteId, results);
  if (quote.Lines.empty()) return loaded;
  if (!results.empty()) readFormulas(db, quote.Header.Model, quote.Lines, results);
  lookUpRates(db, quote, refreshRates);
  return loaded;
}

void saveQuoteValues(Database& db, const QuoteHeader& quote, const std::vector<TQRecord>& lines) {
  Transaction t(db);
  Statement update = db.prepare(
      "UPDATE Quote SET QuoteVariableValue=:VarValue WHERE QuoteID=:QuoteID AND QuoteSetupID=:QuoteSetupID");
  for (const TQRecord& line : lines) {
    const int changed = update.bind(":VarValue", line.HasValue ? Value(line.Value) : Value())
                            .bind(":QuoteID", line.QuoteID)
                            .bind(":QuoteSetupID", quote.QSID)
                            .exec();
    if (changed != 1)
      throw DbError("The quote \"" + visibleText(quote.Name) +
                    "\" was not saved: some of its lines are no longer in the database file (deleted, or the "
                    "file was replaced). Nothing was saved.");
  }
  t.commit();
}

std::vector<CostElementName> readCostElements(Database& db) {
  std::vector<CostElementName> list;
  db.forEachRow("SELECT CostElementID, CostElementName FROM CostElement ORDER BY CostElementOrder ASC, CostElementID ASC",
                {}, [&](const RowView& r) { list.push_back({r.integer(0), r.text(1)}); });
  return list;
}

}  // namespace orv
