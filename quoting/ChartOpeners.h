#pragma once
// The chart windows' openers. The program loads the chart windows, and Qt Charts with
// them, as a module with the first chart (QuotingOpeners.cpp), so that neither is loaded
// before the first window; tests and benchmarks link the windows and install the openers
// themselves.

namespace orv {

struct QuotingOpeners;

// Sets the openers of "Quote Chart", "Scenario Chart" and "Scenario Comparison" to the
// windows themselves.
void installChartOpeners(QuotingOpeners& openers);

}  // namespace orv
