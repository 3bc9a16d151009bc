/*
 * Sets up the chart form, registers its widgets and help keyword with ChartWindow, and draws the
 * data as soon as Init stores it.
 */
#include "quoting/ScenarioChart.h"

#include "ui/ErrorReport.h"
#include "ui_ScenarioChart.h"

namespace orv {

ScenarioChart::ScenarioChart(QWidget* parent) : ChartWindow(parent), ui(std::make_unique<Ui::ScenarioChart>()) {
  ui->setupUi(this);
  setUp(chartWidgets(*ui), kHelpKeyword);
}

ScenarioChart::~ScenarioChart() = default;

void ScenarioChart::Init(StackedChartData data) {
  data_ = std::move(data);
  guarded([this] { drawStacked(data_, /*marginAxis=*/false); });
}

}  // namespace orv
