// Opening quotes and generating their lines, against the size of the quote, the other
// models in the file and the number of quotes opened together.
//
// Quotes have the shape of BenchQuotes.h (C * 30 + 1 lines, the manual ones valued), so
// 100 centers give 3001 lines and 1000 centers 30001. Every figure has a file of its own:
//   small, large   one model of 3001 or 30001 lines and its quote
//   crowded        the 3001-line model and quote, and 100 other models of 300 positions
//                  with a quote each
//   package        10 models of 3001 lines with a quote each, the quotes in one package
// Open is what a worksheet does with a quote: a connection, the load, the calculation
// with its profit and loss, and the sheet written and fitted. Generate writes the lines
// of a quote that has none (removed between runs, untimed). The windows are opened
// offscreen through their public API, timed from their creation until the loaded sheet
// is shown.
//
// After the table it prints the medians and open_scaling (goal at most 12),
// crowded_vs_alone (at most 1.5), generate_scaling (at most 12) and package_vs_quotes
// (the "Edit Package" window against ten "Edit Quote" windows, at most 1.2), and
// window_vs_open for the 30001-line quote. The ratios are medians of ratios of runs
// made side by side, rather than ratios of medians taken minutes apart, so that a shared
// machine's load weighs on both sides of each alike.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchQuotes.h"
#include "bench/BenchSupport.h"
#include "core/Database.h"
#include "core/DebugTrace.h"
#include "core/Globals.h"
#include "core/buildquote.h"
#include "quoting/editquote.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "quoting/packedit.h"
#include "tests/fixtures/ModelBuilder.h"
#include "ui/Dialogs.h"

namespace {

using orv::bench::timed;

using orv::bench::kPositions;
using orv::bench::numbered;
constexpr int kSmallCenters = 100;    // 3001 lines
constexpr int kLargeCenters = 1000;   // 30001 lines
constexpr int kCrowdCenters = 15;     // 300 positions
constexpr int kCrowdModels = 100;
constexpr int kPackageQuotes = 10;
constexpr const char* kDate = "2024-03-15";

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

// Seeds the models and quotes of one file. Positions go in through one prepared
// statement with their order known, so that the seeding stays linear in the rows.
class Seeder {
 public:
  explicit Seeder(const std::string& prefix)
      : folder_(orv::bench::benchDatabase(prefix)),
        position_(b_.db().prepare("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                                  "ModelWCFormula, ModelWCOrder, ModelWCisAdder) VALUES (:Model, :WC, :CE, "
                                  ":Formula, :Order, 1)")),
        ces_(orv::bench::seedBaseData(b_)) {}

  // A model of `centers` centers and a quote of it with its lines; returns the model.
  std::int64_t model(File& file, int centers, std::int64_t package = -1) {
    orv::Transaction t(b_.db());
    const std::int64_t model = b_.model(numbered("Model ", ++models_));
    for (int c = 0; c < centers; ++c) {
      const std::int64_t wc = b_.center(numbered("Center ", c));
      b_.modelCenter(model, wc);
      for (int p = 0; p < kPositions; ++p)
        position_.bind(":Model", model).bind(":WC", wc).bind(":CE", ces_[static_cast<std::size_t>(p)])
            .bind(":Formula", orv::bench::positionFormula(c, p)).bind(":Order", p + 1).exec();
      b_.calcVariable(model, wc, -1, numbered("Total ", c));
    }
    const std::int64_t quote = b_.quote(model, numbered("Quote ", models_), kDate, package);
    generate(b_.db(), quote, model);
    t.commit();
    file.models.push_back(model);
    file.quotes.push_back(quote);
    return model;
  }

  std::int64_t package() { return b_.package("Bench"); }
  std::int64_t emptyQuote(std::int64_t model) { return b_.quote(model, "New", kDate); }

  // Values for the manual lines, none for the rate lines, so that no window warns.
  void finish(File& file) {
    b_.db().exec("UPDATE Quote SET QuoteVariableValue=1.25 WHERE QuoteVarType=1");
    file.folder = folder_;
    file.path = orv::GlobalSettings.DataBaseDir;
  }

  static void generate(orv::Database& db, std::int64_t quote, std::int64_t model) {
    orv::TQuoteCreator creator;
    creator.Init(model);
    if (!creator.SaveQuoteVariables(db, quote, model)) throw std::runtime_error("the model gave no lines");
  }

 private:
  std::filesystem::path folder_;
  orv::test::ModelBuilder b_;
  orv::Statement position_;
  std::vector<std::int64_t> ces_;
  int models_ = 0;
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
    for (int m = 0; m < kCrowdModels; ++m) s.model(setup.crowded, kCrowdCenters);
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

void BM_OpenSmall(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed([] { open(setup.small); }));
}
void BM_OpenLarge(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed([] { open(setup.large); }));
}
void BM_OpenCrowded(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed([] { open(setup.crowded); }));
}

// Generates the lines of the file's new quote afresh; the seconds of the generation.
double generateOnce(orv::Database& db, const File& file) {
  db.exec("DELETE FROM Quote WHERE QuoteSetupID=:Q", {{":Q", file.newQuote}});
  return timed([&] { Seeder::generate(db, file.newQuote, file.models.front()); });
}

void runGenerate(benchmark::State& state, const File& file) {
  orv::Database db(file.path);
  for (auto _ : state) state.SetIterationTime(generateOnce(db, file));
}
void BM_GenerateSmall(benchmark::State& state) { runGenerate(state, setup.small); }
void BM_GenerateLarge(benchmark::State& state) { runGenerate(state, setup.large); }

// ---- the windows

// Any dialog during a benchmark is a failure: nobody is there to answer it.
class NoDialogs final : public orv::DialogService {
 public:
  int question(QWidget*, const QString& caption, const QString& text, orv::DialogIcon,
               const std::vector<orv::DialogButton>&) override {
    fail(caption, text);
  }
  void message(QWidget*, const QString& caption, const QString& text, orv::DialogIcon) override {
    fail(caption, text);
  }
  QString openFileName(QWidget*, const QString& title, const QString&, const QString&) override { fail(title, {}); }
  QString saveFileName(QWidget*, const QString& title, const QString&, const QString&, bool,
                       const QString&) override {
    fail(title, {});
  }
  bool openUrl(const QUrl& url) override { fail(url.toString(), {}); }

 private:
  [[noreturn]] static void fail(const QString& caption, const QString& text) {
    std::cerr << "bench_open: a dialog came up: " << caption.toStdString() << ": " << text.toStdString() << "\n";
    std::exit(1);
  }
};

// Shows the window and waits until its first show has loaded and the sheet is painted.
template <class Window>
void showLoaded(Window& w) {
  w.show();
  while (!w.Loaded()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

double quoteWindow(const File& file, std::int64_t quote) {
  orv::GlobalSettings.DataBaseDir = file.path;
  std::unique_ptr<orv::TEditQuoteForm> w;
  const double seconds = timed([&] {
    w = std::make_unique<orv::TEditQuoteForm>();
    w->Init(quote);
    showLoaded(*w);
  });
  return seconds;  // the window closes outside the time
}

void BM_WindowLarge(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(quoteWindow(setup.large, setup.large.quotes.front()));
}

double tenQuoteWindows() {
  double seconds = 0;
  for (std::int64_t quote : setup.package.quotes) seconds += quoteWindow(setup.package, quote);
  return seconds;
}

double packageWindow() {
  orv::GlobalSettings.DataBaseDir = setup.package.path;
  std::unique_ptr<orv::Teditpack> w;
  return timed([&] {
    w = std::make_unique<orv::Teditpack>();
    w->Init(setup.package.package);
    showLoaded(*w);
  });
}

void BM_TenQuoteWindows(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(tenQuoteWindows());
}
void BM_PackageWindow(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(packageWindow());
}

BENCHMARK(BM_OpenSmall)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLarge)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCrowded)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateSmall)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLarge)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLarge)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenQuoteWindows)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageWindow)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process from one run to the next, for a large quote as
  // for a small one. By default the allocator hands a large quote's blocks back to the
  // system after every run (they pass its mmap and trim thresholds), so that the next run
  // pays the page faults anew, while a small quote's blocks stay in the heap: the ratios
  // would weigh the system's paging rather than the program's work.
  if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TRIM_THRESHOLD, 1 << 30)) {
    std::cerr << "bench_open: the allocator refused its settings\n";
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orv::setTraceSink(orv::discardTrace);
  orv::setDialogService(std::make_unique<NoDialogs>());
  seedFiles();

  auto medians = orv::bench::runBenchmarks(argc, argv);  // ms per run
  // The ratios are taken from runs side by side.
  auto openOf = [](const File& file) { return [&file] { return timed([&file] { open(file); }); }; };
  const double openScaling = orv::bench::pairedRatio(9, openOf(setup.small), openOf(setup.large));
  const double crowdedVsAlone = orv::bench::pairedRatio(25, openOf(setup.small), openOf(setup.crowded));
  const double generateScaling = [] {
    orv::Database smallDb(setup.small.path), largeDb(setup.large.path);
    return orv::bench::pairedRatio(9, [&] { return generateOnce(smallDb, setup.small); },
                                   [&] { return generateOnce(largeDb, setup.large); });
  }();
  const double windowVsOpen = orv::bench::pairedRatio(
      5, openOf(setup.large), [] { return quoteWindow(setup.large, setup.large.quotes.front()); });
  const double packageVsQuotes = orv::bench::pairedRatio(7, tenQuoteWindows, packageWindow);

  for (const File* f : {&setup.small, &setup.large, &setup.crowded, &setup.package})
    std::filesystem::remove_all(f->folder);
  const double small = medians["BM_OpenSmall"], large = medians["BM_OpenLarge"];
  const double crowded = medians["BM_OpenCrowded"];
  const double generateSmall = medians["BM_GenerateSmall"], generateLarge = medians["BM_GenerateLarge"];
  const double window = medians["BM_WindowLarge"];
  const double single = medians["BM_TenQuoteWindows"], package = medians["BM_PackageWindow"];
  std::cout << "open_3000_ms: " << small << "\n";
  std::cout << "open_30000_ms: " << large << "\n";
  std::cout << "open_scaling: " << openScaling << "\n";
  std::cout << "open_crowded_ms: " << crowded << "\n";
  std::cout << "crowded_vs_alone: " << crowdedVsAlone << "\n";
  std::cout << "generate_3000_ms: " << generateSmall << "\n";
  std::cout << "generate_30000_ms: " << generateLarge << "\n";
  std::cout << "generate_scaling: " << generateScaling << "\n";
  std::cout << "window_30000_ms: " << window << "\n";
  std::cout << "window_vs_open: " << windowVsOpen << "\n";
  std::cout << "ten_quote_windows_ms: " << single << "\n";
  std::cout << "package_window_ms: " << package << "\n";
  std::cout << "package_vs_quotes: " << packageVsQuotes << "\n";
  return 0;
}
