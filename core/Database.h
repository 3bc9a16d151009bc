#pragma once
// The one gateway to the SQLite database file.
//
// Opening never creates a file: a missing file, an empty path or a file that is not a
// SQLite database is a DbError naming the file. Only createBaseTables (core/Schema)
// opens with the create flag. Values always go in as bound parameters (":Name").
// A read materialises its rows and finishes its statement before it returns, so no
// statement stays open across another connection's commit.
//
// Two ways to read: query() hands back generic rows whose columns are found by name, for
// the small reads of windows and rules; forEachRow() steps through a query and hands each
// row to the caller, columns by index, for the reads that fill many records: nothing is
// copied but what the caller takes.
//
// Another program may work on the same file. A write that depends on what it read opens
// its Transaction first and reads inside it: the transaction takes the write lock at once
// (BEGIN IMMEDIATE), so that the other program's writes come wholly before or wholly
// after it. A lock held elsewhere is waited for up to the busy timeout, then the
// statement fails with DbBusy ("database is locked").

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite
struct sqlite3_stmt;

namespace orv {

// The bytes of a blob column, kept apart from text: a blob is never a number.
struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};

// One column value as SQLite stores it: NULL, integer, real, text or blob.
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : v_(std::int64_t(v ? 1 : 0)) {}
  Value(int v) : v_(std::int64_t(v)) {}
  Value(long v) : v_(std::int64_t(v)) {}
  Value(long long v) : v_(std::int64_t(v)) {}
  Value(double v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(Blob v) : v_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isBlob() const { return std::holds_alternative<Blob>(v_); }

  // Conversions as SQLite's own: NULL gives 0 or empty text; text (and a blob's bytes)
  // gives its leading number.
  std::int64_t toInt() const;
  double toDouble() const;
  std::string toText() const;

  // The value as a stored number (a quantity, a rate): an integer or a real as it is, a
  // text only when the whole text is a number in the file's notation (storedNumber of
  // core/NumberText: "12.5", not "12,5"); none for NULL, any other text and a blob.
  std::optional<double> number() const;

  const auto& variant() const { return v_; }

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

using Params = std::vector<std::pair<std::string, Value>>;

// One materialised result row; columns are found by name without regard to case.
class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  const Value& operator[](std::string_view column) const;
  const Value& at(size_t index) const { return values_.at(index); }
  size_t size() const { return values_.size(); }

  std::string text(std::string_view column) const { return (*this)[column].toText(); }
  std::int64_t integer(std::string_view column) const { return (*this)[column].toInt(); }
  double real(std::string_view column) const { return (*this)[column].toDouble(); }
  std::optional<double> number(std::string_view column) const { return (*this)[column].number(); }
  bool isNull(std::string_view column) const { return (*this)[column].isNull(); }

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<Value> values_;
};

using Rows = std::vector<Row>;

// The row a query stands on while forEachRow steps through it: its columns by index (0 for
// the first of the SELECT list), converted as Value converts them. Valid only during the
// call it is handed to.
class RowView {
 public:
  bool isNull(int column) const;
  bool isInteger(int column) const;
  bool isReal(int column) const;
  bool isText(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::optional<double> number(int column) const;
  std::string text(int column) const;
  Value value(int column) const;

 private:
  friend class Database;
  explicit RowView(sqlite3_stmt* statement) : st_(statement) {}
  sqlite3_stmt* st_;
};

class Database;

// What every connection opened from now on works with; tests change these for their scope.
struct ConnectionSettings {
  // How long a statement waits for a lock that another connection holds.
  std::chrono::milliseconds busyTimeout{5000};
  // When set, runs right before an outermost transaction takes the write lock, with its
  // connection: the seam where a test puts a second program's write.
  std::function<void(Database&)> beforeWriteLock;
};
inline ConnectionSettings connectionSettings;

// A prepared statement for repeated writes (bind, exec, and again).
class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  ~Statement();

  Statement& bind(const std::string& name, const Value& value);
  Statement& bind(const Params& params);
  // Runs the statement to its end and resets it for the next run; returns changed rows.
  int exec();

 private:
  friend class Database;
  Statement(Database& db, std::string_view sql);
  Database* db_;
  std::unique_ptr<SQLite::Statement> stmt_;
};

class Database {
 public:
  // Opens an existing database file read-write. Never creates it.
  explicit Database(const std::string& path);
  ~Database();
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;

  // Opens the file read-write and creates it when missing. Reserved for
  // createBaseTables: nothing else may create a database file.
  static Database openOrCreate(const std::string& path);

  Rows query(std::string_view sql, const Params& params = {});
  // Runs a query and calls `row` with each of its rows, in order; the statement is done
  // when it returns. `row` must not use this connection.
  void forEachRow(std::string_view sql, const Params& params, const std::function<void(const RowView&)>& row);
  std::optional<Row> queryOne(std::string_view sql, const Params& params = {});
  // Runs one statement; returns the number of changed rows.
  int exec(std::string_view sql, const Params& params = {});
  Statement prepare(std::string_view sql);

  std::int64_t lastInsertId() const;
  int changes() const;

  // The case-insensitive table test of the schema writer.
  bool tableExists(std::string_view table);

  const std::string& path() const { return path_; }
  // True while a transaction is open on this connection.
  bool inTransaction() const;

 private:
  friend class Statement;
  friend class Transaction;
  // Turns an engine error into a DbError (DbBusy for a lock held elsewhere) that names
  // this file; `code` is the engine's result code.
  [[noreturn]] void fail(const std::exception& e) const;
  [[noreturn]] void fail(const std::string& what, int code) const;
  Database(const std::string& path, bool create);
  std::string path_;
  std::unique_ptr<SQLite::Database> db_;
  int savepoints_ = 0;  // savepoint names in use, so nested ones stay distinct
};

// A write: rolls back unless committed, the error goes on up. The outermost one takes the
// write lock as it begins, so everything read after it stays as read until the commit.
// Inside another transaction it becomes a savepoint, so that a table rule that keeps its
// own writes atomic can also be one step of a larger write: an inner failure undoes only
// the inner statements, and nothing is final before the outermost commit.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  std::string savepoint_;  // empty for the outermost transaction
  bool done_ = false;
};

}  // namespace orv
