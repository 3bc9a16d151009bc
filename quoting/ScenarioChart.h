#pragma once
// "Scenario Chart": the profit and loss of one volume scenario as the scenario view
// ("Volume Scenarios") shows it. One stacked bar per quote of the scenario, in its order,
// and one for the total: the cost elements' amounts times the volume, stacked in one order
// and colour; the revenue as a marker on each bar and the margin (the revenue minus the
// costs on the bar) in the label above it.

#include <memory>

#include "quoting/ChartWindow.h"
#include "quoting/model/ChartData.h"

namespace Ui {
class ScenarioChart;
}

namespace orv {

class ScenarioChart : public ChartWindow {
  Q_OBJECT
 public:
  explicit ScenarioChart(QWidget* parent = nullptr);
  ~ScenarioChart() override;

  // The scenario's figures, as its view has calculated them; drawn at once.
  void Init(StackedChartData data);
  const StackedChartData& data() const { return data_; }

  static constexpr const char* kHelpKeyword = "html/ScenarioChart.html";

 private:
  std::unique_ptr<Ui::ScenarioChart> ui;
  StackedChartData data_;
};

}  // namespace orv
