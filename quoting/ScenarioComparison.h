#pragma once
// "Scenario Comparison": the volume scenarios of a package side by side, the picture of
// which volume pays. One stacked bar per scenario, in the order of their tabs: the
// scenario's total per cost element; its total revenue as a marker; its margin (the total
// revenue minus the costs on the bar) in the label above it and, as a share of the
// revenue, on a second axis. Every scenario is calculated as its profit-and-loss view
// calculates it, when the window is first shown.

#include <memory>
#include <string>
#include <vector>

#include "quoting/ChartWindow.h"
#include "quoting/model/ChartData.h"

namespace Ui {
class ScenarioComparison;
}

namespace orv {

class ScenarioComparison : public ChartWindow {
  Q_OBJECT
 public:
  explicit ScenarioComparison(QWidget* parent = nullptr);
  ~ScenarioComparison() override;

  // The package's name for the title and its scenarios in tab order. Nothing is read yet.
  void Init(const QString& packageName, std::vector<ScenarioRef> scenarios);

  // The first show: reads and calculates every scenario and draws them. Runs once.
  void load();
  bool Loaded() const { return loaded_; }
  const StackedChartData& data() const { return data_; }

  static constexpr const char* kHelpKeyword = "html/ScenarioComparison.html";

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::ScenarioComparison> ui;
  std::string databasePath_;  // the file the window was opened on
  QString packageName_;
  std::vector<ScenarioRef> scenarios_;
  StackedChartData data_;
  bool loaded_ = false;
};

}  // namespace orv
