#pragma once
// The packages as the lists show them: the package selection, and the package choice of
// a quote header.

#include <vector>

#include "core/ModelPositions.h"

namespace orv {

class Database;

// Every package (Pack_ID, Pack_Name, Pack_Description) by name in the database's
// byte-wise order (upper case first).
std::vector<TListEntry> readPackageList(Database& db);

// Every package as a quote header offers it (Pack_ID, "name : description"), in the
// byte-wise order of that text; a package without a name or a description shows an
// empty entry, listed first.
std::vector<TListEntry> packageChoices(Database& db);

}  // namespace orv
