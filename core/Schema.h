#pragma once
// The fourteen tables of the database file, as their CREATE statements, the indexes the
// program reads through, and the routines that give a file its tables and indexes.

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

struct IndexStatement {
  std::string_view table;   // the table it indexes
  std::string_view name;    // its fixed name
  std::string_view create;  // its CREATE INDEX IF NOT EXISTS statement
};

// The indexes that let a read take only its own rows out of a large file: a quote's
// lines, a model's centers, positions and calculated variables, a package's quotes and
// scenarios, a scenario's quotes. Nothing depends on them: without them every read
// still works, one pass over each table it reads.
extern const std::array<IndexStatement, 7> kIndexes;

}  // namespace orv::schema

namespace orv {

// Makes sure the file at `path` has every table: creates the file when it is missing,
// creates each missing table (the test ignores letter case), leaves every existing
// table untouched, and seeds VariableType when it has no rows (just created, or left
// empty by an interrupted run); then adds the indexes it lacks where it can (an existing
// table of another shape may not take one). One transaction: on failure no table of this
// run stays. Throws DbError naming the file when it is not a database or cannot be
// written.
void createBaseTables(const std::string& path);

// Adds the indexes that the existing database file at `path` lacks, on the tables it has,
// in one transaction; writes nothing when none is missing. A file that cannot be written
// (read-only, locked by another program past one busy timeout), or that is no database,
// is left as it is: the program works on it without them. True when the file has every
// index of an existing table afterwards. Never throws.
bool addMissingIndexes(const std::string& path);

}  // namespace orv
