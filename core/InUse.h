#pragma once
// Whether a base-data row is still used elsewhere, so that deleting it would leave rows
// that point at nothing, and whether a name is taken by another row. The list windows ask
// these before they delete, before they rename and, for a model, before they add.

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

// The version lookup of a model name: true when a model of exactly this name exists (with
// case, without trimming); `version` is then the highest version of the name + 1, else 1.
bool isNameExists(Database& db, const std::string& name, std::int64_t& version);

}  // namespace orv
