#include "quoting/model/QuoteLines.h"

#include <unordered_map>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/RateTable.h"

namespace orv {
namespace {

// One row per Quote row of the header, or a single row with NULL line columns when it has
// none. The formula comes from a subquery rather than a join, so a model that holds a
// center and cost element twice cannot double a line.
constexpr const char* kLoadQuery =
    "SELECT QS_Name, QS_Date, QS_Model, QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, "
    "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, "
    "CASE WHEN QuoteVarType=3 THEN (SELECT ModelWCFormula FROM ModelWC WHERE "
    "ModelWCModelID=QS_Model AND ModelWCWCID=QuoteWCID AND ModelWCCostElement=QuoteCEID "
    "ORDER BY ModelWCOrder ASC, ModelWCID ASC LIMIT 1) END AS ModelWCFormula "
    "FROM QuoteSetup LEFT JOIN Quote ON QS_ID=QuoteSetupID WHERE QS_ID=:QSID "
    "ORDER BY QuoteOrder ASC, QuoteID ASC";

TQRecord lineOf(const Row& r) {
  TQRecord line;
  line.QuoteID = r.integer("QuoteID");
  line.QuoteWCID = r.integer("QuoteWCID");
  line.QuoteCEID = r.integer("QuoteCEID");
  line.QuoteVariable = r.integer("QuoteVariable");
  line.QuoteVariableName = r.text("QuoteVariableName");
  line.QuoteVarType = quoteLineTypeOf(r.integer("QuoteVarType"));
  line.QuoteAdder = r.integer("QuoteAdder") != 0;
  line.Formula = r.text("ModelWCFormula");
  line.HasValue = line.LineOk = !r.isNull("QuoteVariableValue");
  line.Value = r.real("QuoteVariableValue");
  if (line.QuoteVarType == QuoteLineType::UnknownVariable) line.Note = LineNote::WrongVariableType;
  return line;
}

}  // namespace

std::optional<LoadedQuote> loadQuote(Database& db, std::int64_t quoteId, bool refreshRates) {
  const Rows rows = db.query(kLoadQuery, {{":QSID", quoteId}});
  if (rows.empty()) return std::nullopt;
  LoadedQuote quote;
  quote.Header.QSID = quoteId;
  quote.Header.Name = rows.front().text("QS_Name");
  quote.Header.Date = rows.front().text("QS_Date");
  quote.Header.Model = rows.front().integer("QS_Model");
  quote.Header.Currency = TGlobals::GetModelCurrency(db, quote.Header.Model);

  // A rate variable used in several centers is looked up once.
  std::unordered_map<std::int64_t, std::optional<double>> rates;
  quote.Lines.reserve(rows.size());
  for (const Row& r : rows) {
    if (r.isNull("QuoteID")) continue;  // the header has no lines
    TQRecord line = lineOf(r);
    if (line.QuoteVarType == QuoteLineType::RateInput) {
      if (line.HasValue) quote.RatesFromSave = true;
      if (!line.HasValue || refreshRates) {
        auto [it, added] = rates.try_emplace(line.QuoteVariable);
        if (added) it->second = GetTableValue(db, line.QuoteVariable, quote.Header.Date);
        line.HasValue = it->second.has_value();
        line.Value = it->second.value_or(0.0);
        line.Note = line.HasValue ? LineNote::None : LineNote::TableValueMissing;
      }
    }
    quote.Lines.push_back(std::move(line));
  }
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
