#pragma once
// A quote's header (a row of table QuoteSetup) and how it is stored together with the
// quote's lines, so that no header is ever left without the lines of its model.

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class Database;

struct TQuoteHeader {
  std::string Name;
  std::string Description;
  std::string Date;           // "yyyy-mm-dd"
  std::int64_t Model = -1;
  std::int64_t Package = -1;  // -1: the quote belongs to no package
};

// The stored header of a quote; nullopt when there is none.
std::optional<TQuoteHeader> readQuoteHeader(Database& db, std::int64_t quoteId);

// When the quote's lines are brought in line with its model.
enum class LineSync {
  Always,
  WhenModelChanges,  // only for a new quote, or when the header names another model than the stored one
};

// Stores the header of quote `quoteId`, or of a new quote when it is -1 (the currency is
// stored empty: it comes from the model), and generates or refreshes the quote's lines as
// `lines` says, all in one transaction. Returns the quote's id once committed, or -1 when
// line generation was refused because the model has no cost element position; nothing is
// stored then. Throws DbError for a header without a model and for an update that finds no
// header row; any failure rolls everything back.
std::int64_t SaveQuoteHeader(Database& db, std::int64_t quoteId, const TQuoteHeader& header, LineSync lines);

}  // namespace orv
