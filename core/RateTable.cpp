#include "core/RateTable.h"

#include "core/Database.h"
#include "core/VariableType.h"

namespace orv {
namespace {

constexpr const char* kValidOn =
    "(VariableTableDateFrom<=:RateDate) "
    "AND (VariableTableDateTo>:RateDate OR VariableTableDateTo ISNULL OR VariableTableDateTo='')";

void insertPeriod(Database& db, std::int64_t variableId, const std::string& from, const std::string& to,
                  double value) {
  db.exec(
      "INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID, "
      "VariableTableVarValue) VALUES (:DateFrom, :DateTo, :VarID, :Value)",
      {{":DateFrom", from}, {":DateTo", to}, {":VarID", variableId}, {":Value", value}});
}

// A valid period's value as the lookup takes it: NULL reads as 0; a text that is no number
// (a "2,5" written by another program) or a blob gives none, so that the rate is missing
// rather than read as its leading digits.
std::optional<double> periodValue(const Value& v) { return v.isNull() ? 0.0 : v.number(); }

}  // namespace

std::vector<TRateData> ratesValidOn(Database& db, const std::string& date) {
  const Rows rows = db.query(std::string("SELECT * FROM Variables LEFT JOIN VariableTable ON "
                                         "VariableID=VariableTableVarID AND ") +
                                 kValidOn + " WHERE VariableType=:RateTable ORDER BY VariableName ASC",
                             {{":RateDate", date}, {":RateTable", stored(VariableType::RateTable)}});
  std::vector<TRateData> rates;
  rates.reserve(rows.size());
  for (const Row& row : rows) {
    TRateData r;
    r.Name = row.text("VariableName");
    r.VariableID = row.integer("VariableID");
    r.VariableTableID = row.integer("VariableTableID");  // 0 when NULL
    r.DateFrom = row.text("VariableTableDateFrom");
    r.DateTo = row.text("VariableTableDateTo");
    const std::optional<double> value = row.number("VariableTableVarValue");
    r.ValueIsNull = !value;
    r.Value = value.value_or(0.0);
    rates.push_back(std::move(r));
  }
  return rates;
}

std::string nextRateStart(Database& db, std::int64_t variableId, const std::string& date) {
  const auto row = db.queryOne(
      "SELECT Min(VariableTableDateFrom) AS NextDate FROM VariableTable "
      "WHERE VariableTableVarID=:VarID AND VariableTableDateFrom>:RateDate",
      {{":VarID", variableId}, {":RateDate", date}});
  return row ? row->text("NextDate") : std::string();
}

void setRateFrom(Database& db, const TRateData& rate, const std::string& date, double value) {
  Transaction t(db);
  // The period valid on the date as the file holds it now, under the write lock: another
  // program may have split or added one since `rate` was read. The period of `rate` while
  // it is still valid, else the one a quote takes.
  const auto period = db.queryOne(std::string("SELECT VariableTableID, VariableTableDateFrom, VariableTableDateTo "
                                              "FROM VariableTable WHERE VariableTableVarID=:VarID AND ") +
                                      kValidOn + " ORDER BY VariableTableID=:ID DESC, VariableTableID LIMIT 1",
                                  {{":VarID", rate.VariableID}, {":RateDate", date}, {":ID", rate.VariableTableID}});
  if (!period) {
    // Up to the next start, so that the new period never ends before it begins and the
    // chain of periods keeps no gap.
    insertPeriod(db, rate.VariableID, date, nextRateStart(db, rate.VariableID, date), value);
  } else if (period->text("VariableTableDateFrom") == date) {
    db.exec("UPDATE VariableTable SET VariableTableVarValue=:Value WHERE VariableTableID=:ID",
            {{":Value", value}, {":ID", period->at(0)}});
  } else {
    db.exec("UPDATE VariableTable SET VariableTableDateTo=:DateTo WHERE VariableTableID=:ID",
            {{":DateTo", date}, {":ID", period->at(0)}});
    insertPeriod(db, rate.VariableID, date, period->text("VariableTableDateTo"), value);
  }
  t.commit();
}

std::optional<double> GetTableValue(Database& db, std::int64_t variableId, const std::string& date) {
  const auto row = db.queryOne(std::string("SELECT VariableTableVarValue FROM VariableTable WHERE "
                                           "VariableTableVarID=:VarID AND ") +
                                   kValidOn + " ORDER BY VariableTableID LIMIT 1",
                               {{":VarID", variableId}, {":RateDate", date}});
  if (!row) return std::nullopt;
  return periodValue(row->at(0));
}

std::unordered_map<std::int64_t, std::optional<double>> tableValuesOn(Database& db, const std::string& date) {
  std::unordered_map<std::int64_t, std::optional<double>> values;
  db.forEachRow(std::string("SELECT VariableTableVarID, VariableTableVarValue FROM VariableTable WHERE ") + kValidOn +
                    " ORDER BY VariableTableID",
                {{":RateDate", date}}, [&](const RowView& r) {
                  // Only an integer id equals the integer a lookup binds; the first period by id holds.
                  if (r.isInteger(0)) values.try_emplace(r.integer(0), periodValue(r.value(1)));
                });
  return values;
}

}  // namespace orv
