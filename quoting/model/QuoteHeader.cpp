/*
 * Reads and saves a quote's header row in QuoteSetup, and on saving can rebuild the quote's lines
 * from its model. A negative quote id means a new quote: it is inserted and always gets its lines;
 * an existing one is updated and gets them when the caller asks or when its model changed. The
 * header write and the line rebuild share one transaction, committed only when both succeed.
 */
#include "quoting/model/QuoteHeader.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/buildquote.h"

namespace orv {
namespace {

constexpr const char* kInsertHeader =
    "INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Date, QS_Model, QS_Package, QS_Currency) "
    "VALUES (:Name, :Description, :Date, :Model, :Package, :Currency)";
constexpr const char* kUpdateHeader =
    "UPDATE QuoteSetup SET QS_Name=:Name, QS_Description=:Description, QS_Date=:Date, QS_Model=:Model, "
    "QS_Package=:Package, QS_Currency=:Currency WHERE QS_ID=:QSID";

Params headerParams(const TQuoteHeader& h) {
  // Both the insert and the update write an empty currency, and readQuoteHeader does not read one.
  return {{":Name", h.Name},   {":Description", h.Description}, {":Date", h.Date},
          {":Model", h.Model}, {":Package", h.Package},         {":Currency", ""}};
}

}  // namespace

std::optional<TQuoteHeader> readQuoteHeader(Database& db, std::int64_t quoteId) {
  const auto row = db.queryOne("SELECT * FROM QuoteSetup WHERE QS_ID=:QSID", {{":QSID", quoteId}});
  if (!row) return std::nullopt;
  TQuoteHeader h;
  h.Name = row->text("QS_Name");
  h.Description = row->text("QS_Description");
  h.Date = row->text("QS_Date");
  h.Model = row->integer("QS_Model");
  h.Package = row->integer("QS_Package");
  return h;
}

std::int64_t SaveQuoteHeader(Database& db, std::int64_t quoteId, const TQuoteHeader& header, LineSync lines) {
  // Checked before the transaction opens, so nothing is written; a model of 0 passes, -1 does not.
  if (header.Model < 0) throw DbError("A quote needs a quote model; the quote was not saved.");
  Transaction transaction(db);
  // A new quote always gets its lines.
  bool syncLines = lines == LineSync::Always || quoteId < 0;
  std::int64_t id = quoteId;
  if (quoteId < 0) {
    db.exec(kInsertHeader, headerParams(header));
    id = db.lastInsertId();
  } else {
    // The stored header serves twice: its absence, or an update touching no row, means the quote
    // is gone, and its model tells whether the lines must be rebuilt.
    const auto stored = readQuoteHeader(db, quoteId);
    Params params = headerParams(header);
    params.emplace_back(":QSID", quoteId);
    if (!stored || db.exec(kUpdateHeader, params) == 0)
      throw DbError("The quote header no longer exists in the database; nothing was saved.");
    // With stored model 3 and header model 4, the lines are rebuilt even when the caller did not
    // ask.
    syncLines = syncLines || stored->Model != header.Model;
  }
  if (syncLines) {
    TQuoteCreator creator;
    creator.Init(header.Model);
    // The caller tells this -1 from a saved quote's id; the header change is not committed either.
    if (!creator.SaveQuoteVariables(db, id, header.Model)) return -1;  // rolled back
  }
  transaction.commit();
  return id;
}

}  // namespace orv
