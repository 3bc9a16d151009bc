#pragma once
// The quote headers as the quote lists show them, and whether a quote still has lines.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class Database;

struct QuoteListEntry {
  std::int64_t QS_ID = 0;
  std::string QS_Name;
  std::string QS_Description;
};

// Every quote header, by name in the database's byte-wise order (upper case first).
std::vector<QuoteListEntry> readQuoteList(Database& db);

// True when table Quote holds at least one line of the quote.
bool quoteHasLines(Database& db, std::int64_t quoteId);

}  // namespace orv
