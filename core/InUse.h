#pragma once
// Whether a base-data row is still used elsewhere, so that deleting it would leave rows
// that point at nothing, and whether a name is taken by another row. The list windows ask
// these before they delete and before they rename.

#include <cstdint>
#include <string>

namespace orv {

class Database;

// A calculation center stands in a model's structure or in a quote's lines.
bool isWCExists(Database& db, std::int64_t centerId);
// A cost element stands in a model's structure, in a quote line, or names the result of
// a calculated variable.
bool isCostExists(Database& db, std::int64_t costElementId);
// Some model formula holds "[" + name + "]"; ASCII letters compare without regard to
// case, and "%" and "_" are plain characters.
bool isVariableNameUsed(Database& db, const std::string& name);
// A model has a calculation center in its structure, or a quote.
bool isModelUsed(Database& db, std::int64_t modelId);
// A quote header belongs to the package.
bool isPackageUsed(Database& db, std::int64_t packageId);

// A row other than `id` has exactly the name: with case, without trimming.
bool isCenterNameTaken(Database& db, const std::string& name, std::int64_t id);
bool isPackageNameTaken(Database& db, const std::string& name, std::int64_t id);
// Of any type: a calculated variable's name counts too.
bool isVariableNameTaken(Database& db, const std::string& name, std::int64_t id);

}  // namespace orv
