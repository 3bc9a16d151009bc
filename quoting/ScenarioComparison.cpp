/*
 * Keeps the package name and scenarios from Init and reads nothing until the first show. showEvent
 * then calls load, which opens its own connection on the path captured at construction and builds
 * and draws the comparison.
 */
#include "quoting/ScenarioComparison.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "ui/ErrorReport.h"
#include "ui_ScenarioComparison.h"

namespace orv {

ScenarioComparison::ScenarioComparison(QWidget* parent)
    : ChartWindow(parent), ui(std::make_unique<Ui::ScenarioComparison>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setUp(chartWidgets(*ui), kHelpKeyword);
}

ScenarioComparison::~ScenarioComparison() = default;

void ScenarioComparison::Init(const QString& packageName, std::vector<ScenarioRef> scenarios) {
  packageName_ = packageName;
  scenarios_ = std::move(scenarios);
}

void ScenarioComparison::showEvent(QShowEvent* event) {
  ChartWindow::showEvent(event);
  load();
}

void ScenarioComparison::load() {
  if (loaded_) return;
  // Set before the work, so a load that fails and is reported by guarded is not tried again on a
  // later show.
  loaded_ = true;
  guarded([this] {
    Database db(databasePath_);
    data_ = scenarioComparisonData(db, "Scenarios of " + packageName_.toStdString(), scenarios_);
    drawStacked(data_, /*marginAxis=*/true);
  });
}

}  // namespace orv
