#pragma once
// The rate periods of the rate-table variables (table VariableTable).
//
// A period holds a value from its start date (inclusive) to its end date (exclusive); an
// empty or NULL end is open. Dates are "yyyy-mm-dd" texts compared as text. The rate
// window reads and writes the periods valid on its chosen date; a quote takes, for its
// date, the value of the valid period, the one with the lowest id where periods overlap.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

class Database;

// One rate-table variable with one period valid on a date (or with none).
struct TRateData {
  std::string Name;                  // VariableName
  std::int64_t VariableTableID = 0;  // the valid period, 0 when there is none
  std::int64_t VariableID = 0;
  std::string DateFrom;              // start of the valid period, empty when none
  std::string DateTo;                // its end, empty when open or none
  double Value = 0;
  bool ValueIsNull = true;           // no number in the period (NULL, a text like "2,5"), or no period
};

// Every rate-table variable by name, each with the period valid on `date`; a variable
// with overlapping valid periods comes once per period.
std::vector<TRateData> ratesValidOn(Database& db, const std::string& date);

// The earliest start of a period of the variable after `date`; empty when none.
std::string nextRateStart(Database& db, std::int64_t variableId, const std::string& date);

// Sets the variable's value from `date` on, `rate` being its row as read for that date:
// a period starting on the date gets the value; a period valid on the date is split there
// (the part before keeps its value); with no valid period a new one runs up to the next
// start after the date, or stays open. One transaction, which reads the valid period
// again: the one of `rate` while still valid, else the one a quote takes.
void setRateFrom(Database& db, const TRateData& rate, const std::string& date, double value);

// The value valid on `date` for the variable; none when no period is valid, or when the
// valid period's value is a text that is no number (Value::number) or a blob. A NULL
// value reads as 0, and of overlapping periods the one with the lowest id wins.
std::optional<double> GetTableValue(Database& db, std::int64_t variableId, const std::string& date);

// GetTableValue for every variable at once: the value valid on `date` by VariableID, for
// the variables that have a valid period (none where GetTableValue finds none). One pass
// over the periods, so that a quote's rate lines cost one read whatever their number.
std::unordered_map<std::int64_t, std::optional<double>> tableValuesOn(Database& db, const std::string& date);

}  // namespace orv
