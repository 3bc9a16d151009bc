#pragma once
// Copying a quote: a new header with every line of the source quote, either on the
// source's own model or on a new copy of that model (its centers, cost element positions
// with their formulas and its calculated-variable links).
//
// Each copy is one transaction on the connection handed down. It reads everything it
// copies before its first write, so it copies the state before the copy and no statement
// stays open while it writes. A failure anywhere rolls the whole copy back (no new row
// in any table) and the DbError goes on up.

#include <cstdint>
#include <string>

namespace orv {

class Database;

struct QuoteCopyResult {
  enum class Status {
    Copied,
    NoQuote,  // the source quote header does not exist; nothing written
    NoModel,  // the source quote's model does not exist (new-model copy); nothing written
  };
  Status status = Status::NoQuote;
  std::int64_t quoteId = 0;  // the new quote, when copied
  std::int64_t modelId = 0;  // its model: the source's own, or the new copy
  // Why nothing was copied, for the user: set when the chosen quote or its model no
  // longer exists; empty when no quote was chosen (ids start at 1).
  std::string reason;
};

// The new quote keeps the source's model, date, package, currency and locked flag, and
// gets `name` and `description`.
QuoteCopyResult CopyQuoteSameModel(Database& db, std::int64_t sourceQuoteId, const std::string& name,
                                   const std::string& description);

// First copies the source's model as `modelPrefix` + its name (no separator), version 1,
// whether or not a model of that name and version exists; then the quote onto it.
QuoteCopyResult CopyQuoteNewModel(Database& db, std::int64_t sourceQuoteId, const std::string& name,
                                  const std::string& description, const std::string& modelPrefix);

}  // namespace orv
