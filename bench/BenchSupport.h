#pragma once
// What the benchmark programs share: the trace on a pipe as the program writes it, a timer
// for manual time, a temporary database, a run that prints the usual table and hands back
// the median of every benchmark, and the figures printed with their goals.

#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "core/Schema.h"

namespace orv::bench {

// Standard output as a desktop launcher gives it to the program: a pipe that someone else
// drains, here a thread of this process. The trace goes there as the program writes it;
// what the benchmark prints (std::cout, the benchmark table) goes to the standard output
// the program was started with. Programs it starts inherit the pipe.
class TracePipe {
 public:
  TracePipe() {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does
    std::cout.flush();
    report_ = ::dup(STDOUT_FILENO);
    int ends[2];
    if (report_ < 0 || ::pipe(ends) != 0) throw std::runtime_error("no pipe for the trace");
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    drain_ = std::thread([this, in = ends[0]] {
      char chunk[64 * 1024];
      for (ssize_t n; (n = ::read(in, chunk, sizeof chunk)) != 0;)
        if (n > 0) bytes_ += static_cast<std::size_t>(n);
      ::close(in);
    });
    reportBuffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(::dup(report_), std::ios::out);
    previous_ = std::cout.rdbuf(reportBuffer_.get());
    setTraceSink({});  // standard output, which is no terminal now
  }
  ~TracePipe() {
    flushTrace();
    std::cout.flush();
    std::cout.rdbuf(previous_);
    ::dup2(report_, STDOUT_FILENO);  // the pipe's last writing end goes: the thread ends
    ::close(report_);
    drain_.join();
    setTraceSink({});
  }
  TracePipe(const TracePipe&) = delete;
  TracePipe& operator=(const TracePipe&) = delete;

  // The trace bytes drained so far.
  std::size_t bytes() const { return bytes_; }

 private:
  int report_ = -1;
  std::thread drain_;
  std::atomic<std::size_t> bytes_{0};
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> reportBuffer_;
  std::streambuf* previous_ = nullptr;
};

// Seconds that f takes, for State::SetIterationTime.
template <class F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of a user's action: its work and the trace it wrote, which the program has put
// out by the time it waits for the user again.
template <class F>
double timedAction(F&& f) {
  return timed([&] {
    f();
    flushTrace();
  });
}

// The middle value (the upper of the two middle ones of an even count).
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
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
  return median(std::move(ratios));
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

// A figure and its goal (at most `goal`), marked when it misses the goal.
inline void printFigure(const char* name, double value, double goal) {
  std::cout << name << ": " << value << " (goal at most " << goal << ")" << (value <= goal ? "" : "  GOAL MISSED")
            << "\n";
}

// A figure without a goal (a time).
inline void printFigure(const char* name, double value) { std::cout << name << ": " << value << "\n"; }

}  // namespace orv::bench
