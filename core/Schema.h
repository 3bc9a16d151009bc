#pragma once
// The fourteen tables of the database file, as their CREATE statements, and the one
// routine that gives a file its tables.

#include <array>
#include <string>
#include <string_view>

namespace orv::schema {

struct TableStatement {
  std::string_view table;   // the table's name
  std::string_view create;  // its CREATE statement, byte for byte as stored
};

// In creation order.
extern const std::array<TableStatement, 14> kTables;

// The two rows written right after VariableType is created.
extern const std::array<std::string_view, 2> kVariableTypeSeed;

}  // namespace orv::schema

namespace orv {

// Makes sure the file at `path` has every table: creates the file when it is missing,
// creates each missing table (the test ignores letter case), leaves every existing
// table untouched, and seeds VariableType when it has no rows (just created, or left
// empty by an interrupted run). One transaction: on failure no table of this run stays.
// Throws DbError naming the file when it is not a database or cannot be written.
void createBaseTables(const std::string& path);

}  // namespace orv
