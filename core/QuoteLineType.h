#pragma once
// The kinds of quote lines, with the numbers table Quote stores in QuoteVarType. Every
// place that generates, loads, calculates or shows lines names a kind by this type; the
// numbers appear only here.

#include <cstdint>

namespace orv {

enum class QuoteLineType : std::int32_t {
  UnknownVariable = -1,  // an input whose variable name matched no variable when generated
  RateInput = 0,         // valued from the rate table on the quote date
  ManualInput = 1,       // typed into the quote
  Result = 3,            // a cost element position's result
  CenterTotal = 4,       // the total of a calculation center
  Price = 5,             // the one price line of the quote
};

// The number stored for a kind, and the kind of a stored number. A number outside the
// list keeps its value and is none of the kinds below.
constexpr std::int32_t stored(QuoteLineType type) { return static_cast<std::int32_t>(type); }
constexpr QuoteLineType quoteLineTypeOf(std::int64_t storedType) {
  return static_cast<QuoteLineType>(static_cast<std::int32_t>(storedType));
}

// An input line takes its variable's type: 0 rate table, 1 manual entry, -1 not found.
constexpr QuoteLineType inputLineType(std::int32_t variableType) { return quoteLineTypeOf(variableType); }

// Inputs (and any number stored below them) are seen only by formulas of their own
// center; every other line by formulas of every center.
constexpr bool isInputLine(QuoteLineType type) { return stored(type) <= stored(QuoteLineType::ManualInput); }

// Results, center totals and the price: calculated, shown in bold with the currency.
constexpr bool isCalculatedLine(QuoteLineType type) {
  return type == QuoteLineType::Result || type == QuoteLineType::CenterTotal || type == QuoteLineType::Price;
}

}  // namespace orv
