#pragma once
// The quote builder: checks the formulas of a quote model, lists the variables the
// model uses, and generates or refreshes the lines of a quote (table Quote).

#include <cstdint>
#include <string>
#include <vector>

#include "core/FormulaDecoder.h"

namespace orv {

class Database;

// The check result of one row of the model query (one cost element position, or a
// center without positions).
struct TQuoteErrorList {
  bool HasError = false;      // the formula fails the shape check
  std::int32_t ErrorKind = 0; // 0 passes, 1 fails
  std::string WCName;
  std::int64_t WCID = 0;
  std::string CEName;         // empty for a center without positions
  std::int64_t CEID = 0;      // 0 for a center without positions
};

// Every step runs on the connection the caller hands down.
class TQuoteCreator {
 public:
  std::int64_t ModelID = 0;
  // While a quote is refreshed: the ids of its existing lines not yet matched. After
  // SaveQuoteVariables: the ids of the lines it deleted (after a false result: all of
  // the quote's lines, none of them touched).
  std::vector<std::int64_t> PendingLineIDs;
  std::vector<TQuoteErrorList> ErrorList;   // filled by checkQuoteModel
  std::vector<TVariables> VariableList;     // filled by getVariableList

  // Sets the model; touches no database.
  void Init(std::int64_t modelId);

  // True when the model has at least one row and every position's formula has a valid
  // shape. Replaces ErrorList, one entry per row of the model query.
  bool checkQuoteModel(Database& db);

  // Replaces VariableList: each variable token once per center, under the first
  // position of that center (in model order) whose formula passes the check and uses it.
  void getVariableList(Database& db);

  // True when VariableList holds `token` (byte for byte) for center `wcId`.
  bool checkDuplicate(std::int64_t wcId, const std::string& token) const;

  // Generates the lines of quote `quoteId` from the model, or brings its existing lines
  // in line with the model: matching lines keep their id (and, for input and result
  // lines, their value), new lines are inserted, vanished lines deleted, and every line
  // is renumbered in model order. `modelId` is the model given to Init.
  // Returns false, touching nothing, when the model has no cost element position.
  // Everything is read and written in one transaction, which holds the write lock from
  // before the first read: another program's refresh of the same quote comes wholly
  // before or after it. On any failure (the lock held elsewhere past the busy timeout,
  // too) it is rolled back and the error goes on up, leaving the quote's lines exactly as
  // before.
  bool SaveQuoteVariables(Database& db, std::int64_t quoteId, std::int64_t modelId);

  // The preparation of a quote for a package's worksheet: checkQuoteModel, and when the
  // model is complete SaveQuoteVariables(db, quoteId, ModelID), with one reading of the
  // model for both, in one transaction as SaveQuoteVariables. Returns what
  // checkQuoteModel returns.
  bool prepareQuote(Database& db, std::int64_t quoteId);

  // The QuoteID of the first existing line (in QuoteID order) of the quote with this
  // center, cost element and variable, when that line is still in PendingLineIDs; the id
  // is then taken out of the list. Otherwise -1.
  std::int64_t isLineExists(Database& db, std::int64_t quoteId, std::int64_t wcId, std::int64_t ceId,
                            std::int64_t variableId);

 private:
  // The ModelWCID of the position each VariableList entry belongs to (same index).
  std::vector<std::int64_t> VariablePositions;
};

}  // namespace orv
