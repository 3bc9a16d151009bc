#include "quoting/model/QuoteLines.h"

#include <functional>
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
constexpr const char* kFormulasQuery =
    "SELECT ModelWCWCID, ModelWCCostElement, ModelWCFormula FROM ModelWC WHERE ModelWCModelID=:Model "
    "ORDER BY ModelWCOrder ASC, ModelWCID ASC";

struct PositionKey {
  std::int64_t wc = 0, ce = 0;
  bool operator==(const PositionKey&) const = default;
};

struct PositionKeyHash {
  std::size_t operator()(const PositionKey& k) const {
    return std::hash<std::int64_t>()(k.wc) * 31 + std::hash<std::int64_t>()(k.ce);
  }
};

// A line's center and cost element as a key; none when either is not an integer, since
// NULL (or a stray text) in an id column equals no position.
std::optional<PositionKey> keyOf(const Value& wc, const Value& ce) {
  if (!wc.isInteger() || !ce.isInteger()) return std::nullopt;
  return PositionKey{wc.toInt(), ce.toInt()};
}

// The formula of every center and cost element of the model: the first position in model
// order where the model holds the pair more than once.
using Formulas = std::unordered_map<PositionKey, std::string, PositionKeyHash>;

Formulas readFormulas(Database& db, std::int64_t modelId) {
  Formulas formulas;
  for (const Row& r : db.query(kFormulasQuery, {{":Model", modelId}}))
    if (auto key = keyOf(r.at(0), r.at(1))) formulas.try_emplace(*key, r.at(2).toText());
  return formulas;
}

TQRecord lineOf(const Row& r, const Formulas& formulas) {
  TQRecord line;
  line.QuoteID = r.integer("QuoteID");
  line.QuoteWCID = r.integer("QuoteWCID");
  line.QuoteCEID = r.integer("QuoteCEID");
  line.QuoteVariable = r.integer("QuoteVariable");
  line.QuoteVariableName = r.text("QuoteVariableName");
  line.QuoteVarType = quoteLineTypeOf(r.integer("QuoteVarType"));
  line.QuoteAdder = r.integer("QuoteAdder") != 0;
  if (line.QuoteVarType == QuoteLineType::Result)
    if (auto key = keyOf(r["QuoteWCID"], r["QuoteCEID"]))
      if (auto it = formulas.find(*key); it != formulas.end()) line.Formula = it->second;
  line.HasValue = line.LineOk = !r.isNull("QuoteVariableValue");
  line.Value = r.real("QuoteVariableValue");
  if (line.QuoteVarType == QuoteLineType::UnknownVariable) line.Note = LineNote::WrongVariableType;
  return line;
}

bool needsLookup(const TQRecord& line, bool refreshRates) {
  return line.QuoteVarType == QuoteLineType::RateInput && (!line.HasValue || refreshRates);
}

// Rate lines without a stored value, or all of them when refreshing, take the value
// valid on the quote date; the periods are read only when some line needs one.
void lookUpRates(Database& db, LoadedQuote& quote, bool refreshRates) {
  std::optional<std::unordered_map<std::int64_t, double>> rates;
  for (TQRecord& line : quote.Lines) {
    if (line.QuoteVarType == QuoteLineType::RateInput && line.HasValue) quote.RatesFromSave = true;
    if (!needsLookup(line, refreshRates)) continue;
    if (!rates) rates = tableValuesOn(db, quote.Header.Date);
    const auto it = rates->find(line.QuoteVariable);
    line.HasValue = it != rates->end();
    line.Value = line.HasValue ? it->second : 0.0;
    line.Note = line.HasValue ? LineNote::None : LineNote::TableValueMissing;
  }
}

}  // namespace

std::optional<LoadedQuote> loadQuote(Database& db, std::int64_t quoteId, bool refreshRates) {
  const std::optional<Row> header = db.queryOne(kHeaderQuery, {{":QSID", quoteId}});
  if (!header) return std::nullopt;
  LoadedQuote quote;
  quote.Header.QSID = quoteId;
  quote.Header.Name = header->text("QS_Name");
  quote.Header.Date = header->text("QS_Date");
  quote.Header.Model = header->integer("QS_Model");
  quote.Header.Currency = TGlobals::GetModelCurrency(db, quote.Header.Model);

  const Rows rows = db.query(kLinesQuery, {{":QSID", quoteId}});
  if (rows.empty()) return quote;
  const Formulas formulas = readFormulas(db, quote.Header.Model);
  quote.Lines.reserve(rows.size());
  for (const Row& r : rows) quote.Lines.push_back(lineOf(r, formulas));
  lookUpRates(db, quote, refreshRates);
  return quote;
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
  for (const Row& r : db.query("SELECT CostElementID, CostElementName FROM CostElement "
                               "ORDER BY CostElementOrder ASC, CostElementID ASC"))
    list.push_back({r.at(0).toInt(), r.at(1).toText()});
  return list;
}

}  // namespace orv
