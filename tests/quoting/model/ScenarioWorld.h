#pragma once
// Quotes and volume scenarios for the scenario profit-and-loss tests, seeded into the
// database GlobalSettings names. One center Machining; cost elements Material, Labour and
// Freight (used by no model); models
//   "Bracket" (EUR): Material [Weight]*2, Labour [Hours]
//   "Frame"   (USD): Labour [Hours]*4
// and quotes, each with its lines and manual values:
//   A  Bracket, 2024-03-01, Weight 2.5, Hours 15     Material 5, Labour 15, price 20
//   B  Bracket, 2024-04-01, Weight 2.5, Hours 5      Material 5, Labour 5, price 10
//   C  Frame,   2024-05-01, Hours 3.0864             Labour 12.3456, price 12.3456
//   D  Bracket, 2024-06-01, Weight 1, no Hours       invalid price
//   Z  Bracket, 2024-07-01, Weight 0, Hours 0        price 0

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/ModelBuilder.h"

namespace orv::test {

struct ScenarioWorld {
  std::int64_t package = 0;
  std::int64_t bracket = 0, frame = 0;
  std::int64_t A = 0, B = 0, C = 0, D = 0, Z = 0;
};

ScenarioWorld seedScenarioWorld(ModelBuilder& b);

// A scenario of the package (table Volumes) with its quotes and volumes in this order
// (VolumeQuotes, VQ_QuoteOrder 0, 1, ...; the rows inserted last to first). Returns its
// VolumeID.
std::int64_t seedScenario(ModelBuilder& b, std::int64_t package, const std::string& name,
                          const std::vector<std::pair<std::int64_t, double>>& quotes);

}  // namespace orv::test
