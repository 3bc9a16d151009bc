#pragma once
// The quotes of a package, and their preparation before the package worksheet opens:
// every quote whose model passes the model check gets its lines brought in line with
// the model, so that the worksheet starts from lines that match the current models.

#include <cstdint>
#include <vector>

namespace orv {

class Database;

struct PackageQuote {
  std::int64_t QSID = 0;
  std::int64_t Model = 0;
};

// The package's quote headers in QS_ID order: the order of the worksheet's blocks.
std::vector<PackageQuote> readPackageQuotes(Database& db, std::int64_t packageId);

// Checks the model of every quote of the package, in QS_ID order, and re-synchronises
// the lines of each quote whose model is complete (each in a transaction of its own, in
// which the quote's model is read).
// Returns the quotes whose model is not complete, whose lines stay as they are. A failing
// re-synchronisation goes on up; the quotes before it stay re-synchronised.
std::vector<std::int64_t> syncPackageQuotes(Database& db, std::int64_t packageId);

}  // namespace orv
