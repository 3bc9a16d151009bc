/*
 * Fills the openers with lambdas that each build a chart window on the stack, hand it the data
 * through Init and run it modally with exec(), so the window is destroyed once it closes and the
 * lambda returns.
 */
#include "quoting/ChartOpeners.h"

#include "quoting/QuoteChart.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/ScenarioChart.h"
#include "quoting/ScenarioComparison.h"

namespace orv {

void installChartOpeners(QuotingOpeners& o) {
  // The index `current` is passed to Init unchanged; which quote it picks out is up to QuoteChart.
  o.quoteChart = [](QWidget* parent, const std::vector<QuoteChartData>& quotes, std::size_t current) {
    QuoteChart window(parent);
    window.Init(quotes, current);
    window.exec();
  };
  o.scenarioChart = [](QWidget* parent, const StackedChartData& data) {
    ScenarioChart window(parent);
    window.Init(data);
    window.exec();
  };
  o.compareScenarios = [](QWidget* parent, const QString& packageName, const std::vector<ScenarioRef>& scenarios) {
    ScenarioComparison window(parent);
    window.Init(packageName, scenarios);
    window.exec();
  };
}

}  // namespace orv
