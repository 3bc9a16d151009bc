#pragma once
// The types of variables, with the numbers table Variables stores in VariableType. Every
// place that lists, writes or looks up variables names a type by this type; the numbers
// appear only here.

#include <cstdint>

namespace orv {

enum class VariableType : std::int64_t {
  Missing = -1,     // a lookup by name that found no variable; the program never stores it
  RateTable = 0,    // "Rate Table": valued from the rate period valid on the quote date
  ManualEntry = 1,  // "Manual Entry": typed into each quote
  Calculated = 2,   // names a position's result or a center's total; written in braces
};

// The number stored for a type, and the type of a stored number. A number outside the
// list keeps its whole value, so that writing it back stores what was read.
constexpr std::int64_t stored(VariableType type) { return static_cast<std::int64_t>(type); }
constexpr VariableType variableTypeOf(std::int64_t storedType) { return static_cast<VariableType>(storedType); }

// The types a user gives a variable in the variables window: rate table, manual entry.
constexpr bool isInputVariable(VariableType type) {
  return type == VariableType::RateTable || type == VariableType::ManualEntry;
}

}  // namespace orv
