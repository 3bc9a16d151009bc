#pragma once
// The kinds of quote lines, with the numbers table Quote stores in QuoteVarType. Every
// place that generates, loads, calculates or shows lines names a kind by this type; the
// numbers appear only here.

#include <cstdint>

#include "core/VariableType.h"

namespace orv {

enum class QuoteLineType : std::int64_t {
  UnknownVariable = -1,  // an input whose variable name matched no variable when generated
  RateInput = 0,         // valued from the rate table on the quote date
  ManualInput = 1,       // typed into the quote
  Result = 3,            // a cost element position's result
  CenterTotal = 4,       // the total of a calculation center
  Price = 5,             // the one price line of the quote
};

// The number stored for a kind, and the kind of a stored number. A number outside the
// list keeps its whole value (as a variable type does) and is none of the kinds below.
constexpr std::int64_t stored(QuoteLineType type) { return static_cast<std::int64_t>(type); }
constexpr QuoteLineType quoteLineTypeOf(std::int64_t storedType) { return static_cast<QuoteLineType>(storedType); }

// An input line takes its variable's type number: rate table, manual entry, or the
// missing variable's -1.
constexpr QuoteLineType inputLineType(VariableType variableType) { return quoteLineTypeOf(stored(variableType)); }
static_assert(inputLineType(VariableType::RateTable) == QuoteLineType::RateInput &&
              inputLineType(VariableType::ManualEntry) == QuoteLineType::ManualInput &&
              inputLineType(VariableType::Missing) == QuoteLineType::UnknownVariable);

// Inputs (and any number stored below them) are seen only by formulas of their own
// center; every other line by formulas of every center.
constexpr bool isInputLine(QuoteLineType type) { return stored(type) <= stored(QuoteLineType::ManualInput); }

// Results, center totals and the price: calculated, shown in bold with the currency.
constexpr bool isCalculatedLine(QuoteLineType type) {
  return type == QuoteLineType::Result || type == QuoteLineType::CenterTotal || type == QuoteLineType::Price;
}

}  // namespace orv
