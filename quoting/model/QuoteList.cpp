/*
 * Reads the quote headers for the lists, sorted by name, and tells whether table Quote still holds
 * any line of a quote.
 */
#include "quoting/model/QuoteList.h"

#include "core/Database.h"

namespace orv {

std::vector<QuoteListEntry> readQuoteList(Database& db) {
  std::vector<QuoteListEntry> list;
  for (const Row& r : db.query("SELECT * FROM QuoteSetup ORDER BY QS_Name ASC"))
    list.push_back({r.integer("QS_ID"), r.text("QS_Name"), r.text("QS_Description")});
  return list;
}

bool quoteHasLines(Database& db, std::int64_t quoteId) {
  // LIMIT 1 stops the probe at the first matching row.
  return db.queryOne("SELECT 1 FROM Quote WHERE QuoteSetupID=:ID LIMIT 1", {{":ID", quoteId}}).has_value();
}

}  // namespace orv
