#include "quoting/model/PackageQuotes.h"

#include "core/Database.h"
#include "core/buildquote.h"

namespace orv {

std::vector<PackageQuote> readPackageQuotes(Database& db, std::int64_t packageId) {
  std::vector<PackageQuote> quotes;
  for (const Row& r : db.query("SELECT QS_ID, QS_Model FROM QuoteSetup WHERE QS_Package=:Package ORDER BY QS_ID ASC",
                               {{":Package", packageId}}))
    quotes.push_back({r.integer("QS_ID"), r.integer("QS_Model")});
  return quotes;
}

std::vector<std::int64_t> syncPackageQuotes(Database& db, std::int64_t packageId) {
  std::vector<std::int64_t> incomplete;
  for (const PackageQuote& q : readPackageQuotes(db, packageId)) {
    TQuoteCreator creator;
    creator.Init(q.Model);
    if (creator.checkQuoteModel(db))
      creator.SaveQuoteVariables(db, q.QSID, q.Model);  // false: a model without positions, nothing to do
    else
      incomplete.push_back(q.QSID);
  }
  return incomplete;
}

}  // namespace orv
