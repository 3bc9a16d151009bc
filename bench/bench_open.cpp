// Opening quotes and packages and generating lines, as a user meets them: the trace
// written to a pipe that another thread drains (as under a desktop launcher), the
// allocator as the program leaves it, the first open in a fresh process beside the warm
// ones, and a package timed from its choice in "Select Package", preparation included.
//
// Quotes have the shape of BenchQuotes.h (C * 30 + 1 lines, the manual ones valued), so
// 100 centers give 3001 lines and 1000 centers 30001. Every figure has a file of its own:
//   small, large   one model of 3001 or 30001 lines and its quote
//   crowded        the 3001-line model and quote, and 100 other models of the same size
//                  with a quote each: a hundred times the quote's rows around it
//   package        10 models of 3001 lines with a quote each, the quotes in one package
// Open is what a worksheet does with a quote: a connection, the load, the calculation
// with its profit and loss, and the sheet written and fitted. Generate writes the lines
// of a quote that has none (removed between runs, untimed). The windows are opened
// offscreen through their public API, timed from their creation until the loaded sheet
// is painted. Every timed action ends with the trace it wrote put out, as the program
// does when it goes to wait for the user.
//
// After the table it prints the medians and these ratios with their goals, each the
// median of ratios of runs made side by side so that a shared machine's load weighs on
// both sides alike:
//   open_scaling            open of 30001 / 3001 lines                          <= 11
//   crowded_vs_alone        open of the crowded quote / the same quote alone    <= 1.2
//   generate_scaling        generation of 30001 / 3001 lines                    <= 12
//   window_vs_open          "Edit Quote" of 30001 lines / its open without the  <= 2
//                           window (its widgets, the view's copy of the sheet
//                           and the first paint of a large window)
//   trace_cost              "Edit Quote" of 30001 lines / the same with the     <= 1.15
//                           trace discarded
//   first_open_vs_raw       the first "Edit Quote" of 30001 lines in a fresh    <= 3
//                           process / a plain sqlite3 read of its rows in a fresh
//                           process of its own (both cold, run one after the other)
//   package_vs_quotes       "Edit Package" of 10 x 3001 lines / ten "Edit Quote" <= 1.2
//                           windows
//   package_open_vs_quotes  the package's choice in "Select Package" to its     <= 2
//                           painted worksheet / ten "Edit Quote" windows
// The first open and the plain read run in children: this program started again with
// "--first-open" or "--raw-read".

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchQuotes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "core/buildquote.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/editquote.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "quoting/packedit.h"
#include "quoting/packselect.h"
#include "tests/fixtures/ModelBuilder.h"
#include "ui/Dialogs.h"
#include "ui/TraceFlush.h"

extern char** environ;

namespace {

using orv::bench::printFigure;
using orv::bench::timed;
using orv::bench::timedAction;

using orv::bench::kPositions;
using orv::bench::numbered;
constexpr int kSmallCenters = 100;    // 3001 lines
constexpr int kLargeCenters = 1000;   // 30001 lines
constexpr int kCrowdModels = 100;     // of 3001 lines each
constexpr int kPackageQuotes = 10;
constexpr int kFirstOpenPairs = 9;    // of fresh processes, the first open in one and the plain read in the other

// One database file and what the benchmarks use of it.
struct File {
  std::filesystem::path folder;
  std::string path;
  std::vector<std::int64_t> models, quotes;  // the measured ones first
  std::int64_t newQuote = 0;                 // generated in every run
  std::int64_t package = 0;
};

struct Setup {
  File small, large, crowded, package;
} setup;

// Seeds the models and quotes of one file, and notes them in the file.
class Seeder {
 public:
  explicit Seeder(const std::string& prefix) : seeder_(prefix) {}

  // A model of `centers` centers and a quote of it with its lines; returns the model.
  std::int64_t model(File& file, int centers, std::int64_t package = -1) {
    const auto [model, quote] = seeder_.model(centers, package);
    file.models.push_back(model);
    file.quotes.push_back(quote);
    return model;
  }
  std::int64_t package() { return seeder_.package(); }
  std::int64_t emptyQuote(std::int64_t model) { return seeder_.emptyQuote(model); }
  void finish(File& file) {
    file.folder = seeder_.finish();
    file.path = orv::GlobalSettings.DataBaseDir;
  }

 private:
  orv::bench::QuoteSeeder seeder_;
};

File seedAlone(const char* prefix, int centers, bool withNewQuote) {
  File file;
  Seeder s(prefix);
  const std::int64_t model = s.model(file, centers);
  if (withNewQuote) file.newQuote = s.emptyQuote(model);
  s.finish(file);
  return file;
}

void seedFiles() {
  setup.small = seedAlone("bench_open_small", kSmallCenters, true);
  setup.large = seedAlone("bench_open_large", kLargeCenters, true);
  {
    Seeder s("bench_open_crowded");
    s.model(setup.crowded, kSmallCenters);
    for (int m = 0; m < kCrowdModels; ++m) s.model(setup.crowded, kSmallCenters);
    s.finish(setup.crowded);
  }
  {
    Seeder s("bench_open_package");
    setup.package.package = s.package();
    for (int q = 0; q < kPackageQuotes; ++q) s.model(setup.package, kSmallCenters, setup.package.package);
    s.finish(setup.package);
  }
}

// ---- the model's work

void open(const File& file) {
  orv::Database db(file.path);
  std::optional<orv::LoadedQuote> loaded = orv::loadQuote(db, file.quotes.front(), false);
  orv::QuoteCalculation calc(std::move(loaded->Lines));
  if (!calc.runCalculation()) throw std::runtime_error("the quote has no valid price");
  calc.GeneratePandL(orv::readCostElements(db));
  orv::Worksheet sheet;
  orv::QuoteSheet().write(sheet, loaded->Header, calc, orv::QuoteSheet::pandlRowBelow(calc.lines().size()));
  orv::QuoteSheet().autoSizeColumns(sheet);
  benchmark::DoNotOptimize(sheet.rowCount());
}

double openOnce(const File& file) { return timedAction([&file] { open(file); }); }

void BM_OpenSmall(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(openOnce(setup.small));
}
void BM_OpenLarge(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(openOnce(setup.large));
}
void BM_OpenCrowded(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(openOnce(setup.crowded));
}

// Generates the lines of the file's new quote afresh; the seconds of the generation.
double generateOnce(orv::Database& db, const File& file) {
  db.exec("DELETE FROM Quote WHERE QuoteSetupID=:Q", {{":Q", file.newQuote}});
  return timedAction([&] { orv::bench::QuoteSeeder::generate(db, file.newQuote, file.models.front()); });
}

void runGenerate(benchmark::State& state, const File& file) {
  orv::Database db(file.path);
  for (auto _ : state) state.SetIterationTime(generateOnce(db, file));
}
void BM_GenerateSmall(benchmark::State& state) { runGenerate(state, setup.small); }
void BM_GenerateLarge(benchmark::State& state) { runGenerate(state, setup.large); }

// ---- the windows

// Shows the window and waits until its first show has loaded and the sheet is painted.
template <class Window>
void showLoaded(Window& w) {
  orv::bench::showLoaded(w, [&w] { return w.Loaded(); });
}

double quoteWindow(const File& file, std::int64_t quote) {
  orv::GlobalSettings.DataBaseDir = file.path;
  std::unique_ptr<orv::TEditQuoteForm> w;
  return timedAction([&] {
    w = std::make_unique<orv::TEditQuoteForm>();
    w->Init(quote);
    showLoaded(*w);
  });  // the window closes outside the time
}

double largeWindow() { return quoteWindow(setup.large, setup.large.quotes.front()); }

double largeWindowTraceDiscarded() {
  const orv::TraceSink previous = orv::setTraceSink(orv::discardTrace);
  const double seconds = largeWindow();
  orv::setTraceSink(previous);
  return seconds;
}

void BM_WindowLarge(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(largeWindow());
}

double tenQuoteWindows() {
  double seconds = 0;
  for (std::int64_t quote : setup.package.quotes) seconds += quoteWindow(setup.package, quote);
  return seconds;
}

double packageWindow() {
  orv::GlobalSettings.DataBaseDir = setup.package.path;
  std::unique_ptr<orv::Teditpack> w;
  return timedAction([&] {
    w = std::make_unique<orv::Teditpack>();
    w->Init(setup.package.package);
    showLoaded(*w);
  });
}

// "Select Package" stands open on the package; timed from the choice (the preparation of
// every quote) until "Edit Package" is painted. The worksheet is shown as its opener
// shows it, except that the benchmark waits for it instead of the user.
double packageChoice() {
  orv::GlobalSettings.DataBaseDir = setup.package.path;
  orv::Tselectpack select;
  orv::QuotingOpeners& openers = orv::quotingOpeners();
  const auto editPackage = openers.editPackage;
  double seconds = 0;
  std::chrono::steady_clock::time_point start;
  openers.editPackage = [&](QWidget* parent, qint64 packageId) {
    orv::Teditpack window(parent);
    window.Init(packageId);
    showLoaded(window);
    orv::flushTrace();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  start = std::chrono::steady_clock::now();
  select.ListSelected();
  openers.editPackage = editPackage;
  if (seconds == 0) throw std::runtime_error("the package did not open");
  return seconds;
}

void BM_TenQuoteWindows(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(tenQuoteWindows());
}
void BM_PackageWindow(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(packageWindow());
}
void BM_PackageChoice(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(packageChoice());
}

BENCHMARK(BM_OpenSmall)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLarge)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCrowded)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateSmall)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLarge)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLarge)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenQuoteWindows)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageWindow)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageChoice)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// ---- the first open, in a fresh process

// A plain sqlite3 read of what an open reads: the header and the model's currency, the
// lines, the model's positions and the rates valid on the quote date, every column taken.
double rawRead(const std::string& path, std::int64_t quote) {
  return timed([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("raw read: cannot open");
    std::size_t touched = 0;
    std::int64_t model = 0;
    std::string date;
    auto read = [&](const char* sql, auto bind, auto row) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
      bind(st);
      while (sqlite3_step(st) == SQLITE_ROW) {
        row(st);
        for (int c = 0; c < sqlite3_column_count(st); ++c)
          touched += sqlite3_column_type(st, c) == SQLITE_TEXT ? static_cast<std::size_t>(sqlite3_column_bytes(st, c))
                                                               : static_cast<std::size_t>(sqlite3_column_int64(st, c));
      }
      sqlite3_finalize(st);
    };
    auto none = [](sqlite3_stmt*) {};
    read("SELECT QS_Name, QS_Date, QS_Model FROM QuoteSetup WHERE QS_ID=?1",
         [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, quote); },
         [&](sqlite3_stmt* st) {
           date = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
           model = sqlite3_column_int64(st, 2);
         });
    read("SELECT ModelCurrency FROM QuoteModel WHERE ModelID=?1",
         [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, model); }, none);
    read("SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, QuoteVariableValue, "
         "QuoteVarType, QuoteAdder FROM Quote WHERE QuoteSetupID=?1 ORDER BY QuoteOrder ASC, QuoteID ASC",
         [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, quote); }, none);
    read("SELECT ModelWCWCID, ModelWCCostElement, ModelWCFormula FROM ModelWC WHERE ModelWCModelID=?1 "
         "ORDER BY ModelWCWCID ASC, ModelWCOrder ASC, ModelWCID ASC",
         [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, model); }, none);
    read("SELECT VariableTableVarID, VariableTableVarValue FROM VariableTable WHERE VariableTableDateFrom<=?1 "
         "AND (VariableTableDateTo>?1 OR VariableTableDateTo IS NULL OR VariableTableDateTo='') "
         "ORDER BY VariableTableID",
         [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, date.c_str(), -1, SQLITE_TRANSIENT); }, none);
    sqlite3_close(db);
    benchmark::DoNotOptimize(touched);
  });
}

// The first-open child: the program's main window is up, then the first "Edit Quote" of
// the process. Prints its time in seconds.
int firstOpenChild(int argc, char** argv) {
  const std::string path = argv[2];
  const std::int64_t quote = std::stoll(argv[3]);
  QApplication app(argc, argv);
  orv::flushTraceWhenWaiting();
  orv::bench::TracePipe trace;
  orv::setDialogService(std::make_unique<orv::bench::NoDialogs>());
  orv::GlobalSettings.DataBaseDir = path;
  QMainWindow main;
  main.menuBar()->addMenu(QStringLiteral("Quotes"));
  main.resize(966, 552);
  main.show();
  while (!main.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  main.repaint();
  std::unique_ptr<orv::TEditQuoteForm> w;
  const double first = timedAction([&] {
    w = std::make_unique<orv::TEditQuoteForm>(&main);
    w->Init(quote);
    showLoaded(*w);
  });
  std::cout << first << std::endl;
  return 0;
}

// The plain-read child: nothing but the read, the first use of sqlite3 in the process.
// Prints its time in seconds.
int rawReadChild(char** argv) {
  std::cout << rawRead(argv[2], std::stoll(argv[3])) << std::endl;
  return 0;
}

// Runs this program as a child with `mode` (--first-open or --raw-read) on the file's
// measured quote; the seconds it prints.
double inChild(const File& file, const char* mode) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string quote = std::to_string(file.quotes.front());
  std::string self = "/proc/self/exe", flag = mode, path = file.path;
  char* args[] = {self.data(), flag.data(), path.data(), const_cast<char*>(quote.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start the child ") + mode);
  std::string text;
  char chunk[256];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = 0;
  std::istringstream(text) >> seconds;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || seconds <= 0)
    throw std::runtime_error(std::string("the child ") + mode + " failed");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 4 && std::strcmp(argv[1], "--first-open") == 0) return firstOpenChild(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--raw-read") == 0) return rawReadChild(argv);

  QApplication app(argc, argv);
  orv::flushTraceWhenWaiting();  // as the program does
  orv::bench::TracePipe trace;
  orv::setDialogService(std::make_unique<orv::bench::NoDialogs>());
  seedFiles();

  auto medians = orv::bench::runBenchmarks(argc, argv);  // ms per run
  auto openOf = [](const File& file) { return [&file] { return openOnce(file); }; };
  const double openScaling = orv::bench::pairedRatio(9, openOf(setup.small), openOf(setup.large));
  const double crowdedVsAlone = orv::bench::pairedRatio(25, openOf(setup.small), openOf(setup.crowded));
  const double generateScaling = [] {
    orv::Database smallDb(setup.small.path), largeDb(setup.large.path);
    return orv::bench::pairedRatio(9, [&] { return generateOnce(smallDb, setup.small); },
                                   [&] { return generateOnce(largeDb, setup.large); });
  }();
  const double windowVsOpen = orv::bench::pairedRatio(5, openOf(setup.large), largeWindow);
  const double traceCost = orv::bench::pairedRatio(7, largeWindowTraceDiscarded, largeWindow);
  // A run is a pair of fresh processes: the plain read in one, then the first open in the other.
  std::vector<double> firstOpens, raws;
  const double firstOpenVsRaw = orv::bench::pairedRatio(
      kFirstOpenPairs, [&] { return raws.emplace_back(inChild(setup.large, "--raw-read")); },
      [&] { return firstOpens.emplace_back(inChild(setup.large, "--first-open")); });
  const double packageVsQuotes = orv::bench::pairedRatio(7, tenQuoteWindows, packageWindow);
  const double packageOpenVsQuotes = orv::bench::pairedRatio(7, tenQuoteWindows, packageChoice);

  for (const File* f : {&setup.small, &setup.large, &setup.crowded, &setup.package})
    std::filesystem::remove_all(f->folder);
  auto ms = [](const std::vector<double>& seconds) { return orv::bench::median(seconds) * 1000; };
  printFigure("open_3000_ms", medians["BM_OpenSmall"]);
  printFigure("open_30000_ms", medians["BM_OpenLarge"]);
  printFigure("open_scaling", openScaling, 11);
  printFigure("open_crowded_ms", medians["BM_OpenCrowded"]);
  printFigure("crowded_vs_alone", crowdedVsAlone, 1.2);
  printFigure("generate_3000_ms", medians["BM_GenerateSmall"]);
  printFigure("generate_30000_ms", medians["BM_GenerateLarge"]);
  printFigure("generate_scaling", generateScaling, 12);
  printFigure("window_30000_ms", medians["BM_WindowLarge"]);
  printFigure("window_vs_open", windowVsOpen, 2);
  printFigure("trace_cost", traceCost, 1.15);
  printFigure("first_open_30000_ms", ms(firstOpens));
  printFigure("raw_read_30000_ms", ms(raws));
  printFigure("first_open_vs_raw", firstOpenVsRaw, 3);
  printFigure("ten_quote_windows_ms", medians["BM_TenQuoteWindows"]);
  printFigure("package_window_ms", medians["BM_PackageWindow"]);
  printFigure("package_vs_quotes", packageVsQuotes, 1.2);
  printFigure("package_choice_ms", medians["BM_PackageChoice"]);
  printFigure("package_open_vs_quotes", packageOpenVsQuotes, 2);
  std::cout << "trace_bytes: " << trace.bytes() << "\n";
  return 0;
}
