#include "quoting/model/QuoteLines.h"

#include "core/Database.h"

namespace orv {

void saveQuoteValues(Database& db, const std::vector<TQRecord>& lines) {
  Transaction t(db);
  Statement update = db.prepare("UPDATE Quote SET QuoteVariableValue=:VarValue WHERE QuoteID=:QuoteID");
  for (const TQRecord& line : lines)
    update.bind(":VarValue", line.HasValue ? Value(line.Value) : Value()).bind(":QuoteID", line.QuoteID).exec();
  t.commit();
}

}  // namespace orv
