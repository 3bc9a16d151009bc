#include "quoting/model/PackageQuotes.h"

#include "core/Database.h"
#include "core/buildquote.h"

namespace orv {

std::vector<PackageQuote> readPackageQuotes(Database& db, std::int64_t packageId) {
  std::vector<PackageQuote> quotes;
  db.forEachRow("SELECT QS_ID, QS_Model FROM QuoteSetup WHERE QS_Package=:Package ORDER BY QS_ID ASC",
                {{":Package", packageId}}, [&](const RowView& r) { quotes.push_back({r.integer(0), r.integer(1)}); });
  return quotes;
}

std::vector<std::int64_t> syncPackageQuotes(Database& db, std::int64_t packageId) {
  std::vector<std::int64_t> incomplete;
  for (const PackageQuote& q : readPackageQuotes(db, packageId)) {
    // The quote's model is read again under the write lock: another program may have
    // given the quote another model since the list was read.
    Transaction transaction(db);
    const auto header = db.queryOne("SELECT QS_Model FROM QuoteSetup WHERE QS_ID=:ID", {{":ID", q.QSID}});
    if (!header) continue;  // gone meanwhile: nothing to prepare
    TQuoteCreator creator;
    creator.Init(header->integer("QS_Model"));
    if (!creator.prepareQuote(db, q.QSID)) incomplete.push_back(q.QSID);
    transaction.commit();
  }
  return incomplete;
}

}  // namespace orv
