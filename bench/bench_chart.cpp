// The chart of a package's scenarios against the scenario views it is computed from, as a
// user meets them: the trace written to a pipe that another thread drains, the windows
// opened offscreen through their public API and timed from their creation until they are
// loaded and painted, the first run in a fresh process.
//
// The package holds 10 quotes of the shape of BenchQuotes.h with 100 centers (3001 lines
// each) and 10 scenarios, each of all 10 quotes with volumes of its own. "Scenario
// Comparison" reads, loads and calculates every scenario and draws them; the ten
// "Volume Scenarios" views do the same work scenario by scenario and write their sheets.
//
// After the table it prints the medians and
//   chart_vs_pnl   "Scenario Comparison" / the ten "Volume Scenarios" views   <= 1.2
// the median of ratios of runs side by side, so that a shared machine's load weighs on
// both sides alike.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchQuotes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "quoting/ScenarioComparison.h"
#include "quoting/model/ChartData.h"
#include "quoting/viewpnl.h"
#include "ui/Dialogs.h"
#include "ui/TraceFlush.h"

namespace {

using orv::bench::printFigure;
using orv::bench::timedAction;

constexpr int kCenters = 100;  // 3001 lines a quote
constexpr int kQuotes = 10;
constexpr int kScenarios = 10;

struct Setup {
  std::filesystem::path folder;
  std::string path;
  std::vector<orv::ScenarioRef> scenarios;  // in the order of their tabs
} setup;

void seed() {
  orv::bench::QuoteSeeder s("bench_chart");
  const std::int64_t package = s.package();
  std::vector<std::int64_t> quotes;
  for (int q = 0; q < kQuotes; ++q) quotes.push_back(s.model(kCenters, package).quote);
  orv::Database& db = s.db();
  orv::Transaction t(db);
  for (int v = 0; v < kScenarios; ++v) {
    const std::string name = orv::bench::numbered("Scenario ", v);
    db.exec("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder) VALUES (:n, :p, 0, :o)",
            {{":n", name}, {":p", package}, {":o", std::int64_t(v)}});
    const std::int64_t volume = db.lastInsertId();
    for (int q = 0; q < kQuotes; ++q)
      db.exec("INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID, VQ_QuoteVolume) "
              "VALUES (:v, :o, :q, :a)",
              {{":v", volume}, {":o", std::int64_t(q)}, {":q", quotes[static_cast<std::size_t>(q)]},
               {":a", 100.0 * (v + 1) + 10 * q}});
    setup.scenarios.push_back({volume, name});
  }
  t.commit();
  setup.folder = s.finish();
  setup.path = orv::GlobalSettings.DataBaseDir;
}

double comparison() {
  orv::GlobalSettings.DataBaseDir = setup.path;
  std::unique_ptr<orv::ScenarioComparison> w;
  return timedAction([&] {
    w = std::make_unique<orv::ScenarioComparison>();
    w->Init(QStringLiteral("Bench : packages"), setup.scenarios);
    orv::bench::showLoaded(*w, [&] { return w->Loaded(); });
    if (w->data().Bars.size() != setup.scenarios.size() || w->data().Elements.empty())
      throw std::runtime_error("the comparison drew no scenarios");
  });  // the window closes outside the time
}

double tenScenarioViews() {
  orv::GlobalSettings.DataBaseDir = setup.path;
  double seconds = 0;
  for (const orv::ScenarioRef& s : setup.scenarios) {
    std::unique_ptr<orv::TViewPnLForm> w;
    seconds += timedAction([&] {
      w = std::make_unique<orv::TViewPnLForm>();
      w->Init(s.VolumeID, QString::fromStdString(s.Name));
      orv::bench::showLoaded(*w, [&] { return w->Loaded; });
    });
  }
  return seconds;
}

void BM_Comparison(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(comparison());
}
void BM_TenScenarioViews(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(tenScenarioViews());
}

BENCHMARK(BM_Comparison)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenScenarioViews)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orv::flushTraceWhenWaiting();  // as the program does
  orv::bench::TracePipe trace;
  orv::setDialogService(std::make_unique<orv::bench::NoDialogs>());
  seed();

  // The first run of each, in this fresh process, before the table's warm ones; the chart
  // first, so that it meets the colder library and file.
  const double firstComparison = comparison();
  const double firstViews = tenScenarioViews();
  auto medians = orv::bench::runBenchmarks(argc, argv);  // ms per run
  const double chartVsPnl = orv::bench::pairedRatio(9, tenScenarioViews, comparison);

  std::filesystem::remove_all(setup.folder);
  printFigure("first_ten_scenario_views_ms", firstViews * 1000);
  printFigure("first_comparison_ms", firstComparison * 1000);
  printFigure("ten_scenario_views_ms", medians["BM_TenScenarioViews"]);
  printFigure("comparison_ms", medians["BM_Comparison"]);
  printFigure("chart_vs_pnl", chartVsPnl, 1.2);
  std::cout << "trace_bytes: " << trace.bytes() << "\n";
  return 0;
}
