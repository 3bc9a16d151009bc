/*
 * Wraps SQLite in Database, Statement, Transaction, Value and Row. Database checks and opens a
 * file and turns every engine error into DbBusy or DbError naming that file. query, queryOne and
 * forEachRow prepare, bind and step through the C API, while exec, with parameters, goes through
 * Statement and SQLiteCpp. RowView reads columns of the current row in place; Row holds copied
 * Values under a column-name list shared by all rows of one query. Transaction begins immediately
 * at the outer level and opens numbered savepoints when nested, rolling back on destruction unless
 * committed.
 */
#include "core/Database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <strings.h>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace orv {
namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// An empty Value (monostate) binds NULL; the last branch binds the text alternative.
void bindValue(SQLite::Statement& st, const std::string& name, const Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) st.bind(name);
        else if constexpr (std::is_same_v<T, std::int64_t>) st.bind(name, static_cast<int64_t>(x));
        else if constexpr (std::is_same_v<T, double>) st.bind(name, x);
        else if constexpr (std::is_same_v<T, Blob>) st.bind(name, x.bytes.data(), static_cast<int>(x.bytes.size()));
        else st.bind(name, x);
      },
      v.variant());
}

// The conversions of SQLite's own, shared by Value and RowView.
std::int64_t intOfReal(double d) {
  // Out-of-range values clamp to the nearest end, NaN gives 0.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Worked values: 1e19 gives INT64_MAX, -1e19 gives INT64_MIN, -2^63 itself passes through
  // exactly, and 2.9 truncates to 2.
  if (std::isnan(d)) return 0;
  if (d >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (d < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// Text gives its leading number.
std::string_view withoutLeadingBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// from_chars takes the longest numeric prefix and leaves r at 0 when there is none or the number
// overflows: " 42abc" gives 42, "abc" and "+5" give 0. Only spaces are skipped, not tabs.
std::int64_t intOfText(std::string_view s) {
  s = withoutLeadingBlanks(s);
  std::int64_t r = 0;
  std::from_chars(s.data(), s.data() + s.size(), r);
  return r;
}

// Same rules for reals: "1.5e3x" gives 1500, text with no number gives 0.
double realOfText(std::string_view s) {
  s = withoutLeadingBlanks(s);
  double r = 0;
  std::from_chars(s.data(), s.data() + s.size(), r);
  return r;
}

// to_chars writes the shortest form that reads back to the same double, e.g. 0.1 as "0.1" and 1e20
// as "1e+20"; 64 bytes hold any such form, so the error code is not checked.
std::string textOfReal(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  (void)ec;
  return std::string(buf, end);
}

// A text or blob value's bytes as they are stored, without a conversion.
std::string_view bytesOf(sqlite3_value* v) {
  // SQLite returns a null pointer for a zero-length value, which gives an empty view.
  const void* p = sqlite3_value_blob(v);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

}  // namespace

// ---- Value

std::int64_t Value::toInt() const {
  // Blob bytes are read as text digits; an empty Value gives 0, as does a text with no leading
  // number.
  if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto d = std::get_if<double>(&v_)) return intOfReal(*d);
  if (auto s = std::get_if<std::string>(&v_)) return intOfText(*s);
  if (auto b = std::get_if<Blob>(&v_)) return intOfText(b->bytes);
  return 0;
}

double Value::toDouble() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v_)) return *d;
  if (auto s = std::get_if<std::string>(&v_)) return realOfText(*s);
  if (auto b = std::get_if<Blob>(&v_)) return realOfText(b->bytes);
  return 0;
}

std::string Value::toText() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v_)) return textOfReal(*d);
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  if (auto b = std::get_if<Blob>(&v_)) return b->bytes;
  return {};
}

std::optional<double> Value::number() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v_)) return *d;
  if (auto s = std::get_if<std::string>(&v_)) return storedNumber(*s);
  return std::nullopt;
}

// ---- RowView

// Each read takes the column's value once and asks it for its type and content.
bool RowView::isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
bool RowView::isInteger(int c) const { return sqlite3_column_type(st_, c) == SQLITE_INTEGER; }
bool RowView::isReal(int c) const { return sqlite3_column_type(st_, c) == SQLITE_FLOAT; }
bool RowView::isText(int c) const { return sqlite3_column_type(st_, c) == SQLITE_TEXT; }

// Text and blob are parsed by intOfText: "12.7" gives 12, "x" gives 0.
std::int64_t RowView::integer(int c) const {
  sqlite3_value* v = sqlite3_column_value(st_, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return intOfReal(sqlite3_value_double(v));
    case SQLITE_NULL: return 0;
    default: return intOfText(bytesOf(v));
  }
}

double RowView::real(int c) const {
  sqlite3_value* v = sqlite3_column_value(st_, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_NULL: return 0;
    default: return realOfText(bytesOf(v));
  }
}

// NULL and blob give nullopt; only text goes through storedNumber.
std::optional<double> RowView::number(int c) const {
  sqlite3_value* v = sqlite3_column_value(st_, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return storedNumber(bytesOf(v));
    default: return std::nullopt;
  }
}

std::string RowView::text(int c) const {
  sqlite3_value* v = sqlite3_column_value(st_, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return textOfReal(sqlite3_value_double(v));
    case SQLITE_NULL: return {};
    default: return std::string(bytesOf(v));
  }
}

// Blob and text are copied into the Value, so it stays valid after the statement steps on.
Value RowView::value(int c) const {
  sqlite3_value* v = sqlite3_column_value(st_, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
    case SQLITE_NULL: return Value();
    case SQLITE_BLOB: return Value(Blob{std::string(bytesOf(v))});
    default: return Value(std::string(bytesOf(v)));
  }
}

// ---- Row

const Value& Row::operator[](std::string_view column) const {
  // Column names match without regard to ASCII case, and the first match wins, so with two columns
  // of one name the earlier one is returned.
  for (size_t i = 0; i < columns_->size(); ++i) {
    const std::string& name = (*columns_)[i];
    if (name.size() == column.size() && strncasecmp(name.data(), column.data(), name.size()) == 0)
      return values_[i];
  }
  throw DbError("Field not found: \"" + std::string(column) + "\"");
}

// ---- Statement

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
  try {
    // fail always throws, so a Statement that finishes constructing always holds a prepared
    // statement.
    stmt_ = std::make_unique<SQLite::Statement>(*db.db_, std::string(sql));
  } catch (const std::exception& e) {
    db.fail(e);
  }
}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement& Statement::bind(const std::string& name, const Value& value) {
  try {
    bindValue(*stmt_, name, value);
  } catch (const std::exception& e) {
    db_->fail(e);
  }
  return *this;
}

Statement& Statement::bind(const Params& params) {
  for (const auto& [name, value] : params) bind(name, value);
  return *this;
}

// The reset after each run lets the same prepared statement be bound and run again; SQLite keeps
// the earlier bindings. On failure the statement is reset, then fail throws, so the end of the
// function is never reached.
int Statement::exec() {
  try {
    int n = stmt_->exec();
    stmt_->reset();
    return n;
  } catch (const std::exception& e) {
    stmt_->tryReset();
    db_->fail(e);
  }
}

// ---- Database

Database::Database(const std::string& path) : Database(path, false) {}

Database Database::openOrCreate(const std::string& path) { return Database(path, true); }

// Checks in order: empty path, missing file (skipped when creating), then a folder in its place;
// each throws DbError before SQLite is touched.
Database::Database(const std::string& path, bool create) : path_(path) {
  if (path.empty()) throw DbError("No database file is set.");
  std::error_code ec;
  if (!create && !std::filesystem::exists(path, ec))
    throw DbError("Database file " + quoted(path) + " does not exist.");
  if (std::filesystem::is_directory(path, ec))
    throw DbError(quoted(path) + " is a folder, not a database file.");
  try {
    // A connection serves one thread (one per user action), so SQLite need not lock it
    // around every call.
    const int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX | (create ? SQLite::OPEN_CREATE : 0);
    db_ = std::make_unique<SQLite::Database>(path, flags, static_cast<int>(connectionSettings.busyTimeout.count()));
    // Opening is lazy in SQLite: read the schema now so that a file that is not a
    // database is reported here, naming the file.
    db_->exec("SELECT count(*) FROM sqlite_master");
  } catch (const std::exception& e) {
    // Every failure while opening, from SQLite or SQLiteCpp, becomes one DbError that names the
    // file.
    throw DbError("Cannot open database file " + quoted(path) + ": " + e.what());
  }
}

Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

void Database::fail(const std::exception& e) const {
  const auto* engine = dynamic_cast<const SQLite::Exception*>(&e);
  fail(e.what(), engine ? engine->getErrorCode() : SQLITE_ERROR);
}

// Extended result codes keep the primary code in the low byte, e.g. SQLITE_BUSY_SNAPSHOT 517 &
// 0xff = 5 = SQLITE_BUSY, so every busy or locked variant becomes DbBusy and the rest DbError.
void Database::fail(const std::string& what, int code) const {
  std::string message = what + " (database file " + quoted(path_) + ")";
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DbBusy(message);
  throw DbError(message);
}

// Column names are read once, at the first row, and shared by every Row; an empty result gives an
// empty list without reading names.
Rows Database::query(std::string_view sql, const Params& params) {
  Rows rows;
  std::shared_ptr<const std::vector<std::string>> columns;
  forEachRow(sql, params, [&](const RowView& r) {
    const int n = sqlite3_column_count(r.st_);
    if (!columns) {
      auto names = std::make_shared<std::vector<std::string>>();
      for (int i = 0; i < n; ++i) names->push_back(sqlite3_column_name(r.st_, i));
      columns = std::move(names);
    }
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(r.value(i));
    rows.emplace_back(columns, std::move(values));
  });
  return rows;
}

void Database::forEachRow(std::string_view sql, const Params& params,
                          const std::function<void(const RowView&)>& row) {
  // The text is prepared with its length, so it needs no terminating null. The unique_ptr
  // finalizes the statement even when fail throws while binding or stepping.
  sqlite3* handle = db_->getHandle();
  sqlite3_stmt* raw = nullptr;
  if (const int rc = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
      rc != SQLITE_OK)
    fail(sqlite3_errmsg(handle), rc);
  if (!raw) return;  // no statement in the text
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
  for (const auto& [name, value] : params) {
    // A name that is not in the statement gives index 0, which makes the bind return SQLITE_RANGE
    // and fail throw.
    const int i = sqlite3_bind_parameter_index(raw, name.c_str());
    const int rc = std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) return sqlite3_bind_null(raw, i);
          else if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(raw, i, x);
          else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(raw, i, x);
          else if constexpr (std::is_same_v<T, Blob>)
            return sqlite3_bind_blob(raw, i, x.bytes.data(), static_cast<int>(x.bytes.size()), SQLITE_TRANSIENT);
          else return sqlite3_bind_text(raw, i, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
        },
        value.variant());
    if (rc != SQLITE_OK) fail(sqlite3_errmsg(handle), rc);
  }
  // One view serves every row: the callback must read during its own call, since each step
  // replaces the row's values.
  const RowView view(raw);
  for (;;) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return;
    // A busy or locked database met while stepping throws DbBusy, and rows already passed to the
    // callback stay handled.
    if (rc != SQLITE_ROW) fail(sqlite3_errmsg(handle), rc);
    row(view);
  }
}

// Every row is read into memory and all but the first are dropped, so a query meant for one row
// should itself limit its result.
std::optional<Row> Database::queryOne(std::string_view sql, const Params& params) {
  Rows rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

int Database::exec(std::string_view sql, const Params& params) {
  // Without parameters the text goes straight to SQLiteCpp, which can run several statements
  // separated by semicolons; with parameters only one statement is prepared. fail throws, so a
  // failed call never falls through.
  if (params.empty()) {
    try {
      return db_->exec(std::string(sql));
    } catch (const std::exception& e) {
      fail(e);
    }
  }
  Statement st(*this, sql);
  st.bind(params);
  return st.exec();
}

Statement Database::prepare(std::string_view sql) { return Statement(*this, sql); }

// This is the last insert of the whole connection, not of one statement.
std::int64_t Database::lastInsertId() const { return db_->getLastInsertRowid(); }

int Database::changes() const { return db_->getChanges(); }

// LIKE matches the table name without regard to ASCII case.
bool Database::tableExists(std::string_view table) {
  return queryOne("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE :name",
                  {{":name", std::string(table)}})
      .has_value();
}

// ---- Transaction

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_->getHandle()) == 0; }

// The outer level takes the write lock at once with BEGIN IMMEDIATE, so a busy database fails here
// rather than halfway through the writes; the beforeWriteLock hook runs first. Nested levels use
// savepoints named orv_1, orv_2 and so on from the connection's counter.
Transaction::Transaction(Database& db) : db_(db) {
  if (!db_.inTransaction()) {
    if (connectionSettings.beforeWriteLock) connectionSettings.beforeWriteLock(db_);
    db_.exec("BEGIN IMMEDIATE");
    return;
  }
  savepoint_ = "orv_" + std::to_string(++db_.savepoints_);
  db_.exec("SAVEPOINT " + savepoint_);
}

// The counter goes down even after a commit. ROLLBACK TO undoes the writes but leaves the
// savepoint open, so RELEASE must follow. The calls bypass fail, so their errors are swallowed
// here rather than thrown from a destructor.
Transaction::~Transaction() {
  if (!savepoint_.empty()) --db_.savepoints_;
  if (done_) return;
  try {
    if (savepoint_.empty()) {
      db_.db_->exec("ROLLBACK");
    } else {
      db_.db_->exec("ROLLBACK TO " + savepoint_);
      db_.db_->exec("RELEASE " + savepoint_);
    }
  } catch (...) {
    // The engine may already have rolled back; nothing more to undo.
  }
}

// If COMMIT or RELEASE throws, done_ stays false and the destructor rolls back.
void Transaction::commit() {
  db_.exec(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
  done_ = true;
}

}  // namespace orv
