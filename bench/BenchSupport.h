#pragma once
// What the benchmark programs share: a timer for manual time, a temporary database, and
// a run that prints the usual table and hands back the median of every benchmark.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Schema.h"

namespace orv::bench {

// Seconds that f takes, for State::SetIterationTime.
template <class F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median, over `runs` runs, of the seconds `b` takes over the seconds `a` takes (each
// returns its own time), the two run one right after the other every time: a shared
// machine that slows down or speeds up meanwhile weighs on both sides alike.
template <class A, class B>
double pairedRatio(int runs, A&& a, B&& b) {
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    const double first = a();
    ratios.push_back(b() / first);
  }
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle;
}

// A new temporary folder holding "bench.db" with every table, named in GlobalSettings.
// The caller removes the folder.
inline std::filesystem::path benchDatabase(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
  const std::string file = (std::filesystem::path(tmpl) / "bench.db").string();
  createBaseTables(file);
  GlobalSettings.DataBaseDir = file;
  return tmpl;
}

// The console table as usual, and the median of each benchmark kept aside.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;  // benchmark name -> time per iteration in its unit
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs every registered benchmark; returns the medians by benchmark name.
inline std::map<std::string, double> runBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.medians;
}

}  // namespace orv::bench
