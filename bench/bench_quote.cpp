// The quote builder on a large model against a plain bulk insert as the yardstick.
//
// The model has 50 centers of 20 positions; every formula uses three variable tokens
// out of 300 variables. Generate writes the lines of a new quote of that model, Refresh
// runs the same call again on a quote that already has them, and RawInsert puts the same
// number of rows into table Quote with one prepared statement in one transaction. Only
// the call itself is timed (manual time); removing the rows between runs is not.
// After the table it prints generate_ms, refresh_ms, raw_insert_ms (medians) and
// generate_vs_raw (goal at most 2), the median of the ratios of runs side by side. The
// quote builder writes its trace to a pipe, as the program does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchQuotes.h"
#include "bench/BenchSupport.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/buildquote.h"
#include "tests/fixtures/ModelBuilder.h"

namespace {

using orv::bench::numbered;
using orv::bench::timed;
using orv::bench::timedAction;

constexpr int kCenters = 50;
constexpr int kPositions = 20;
constexpr int kVariables = 300;

struct Setup {
  std::filesystem::path folder;
  std::int64_t model = 0;
  std::int64_t refreshQuote = 0;  // has its lines
  std::int64_t newQuote = 0;      // lines removed before every run
  std::int64_t rawQuote = 0;      // the bulk insert's rows
  int lines = 0;                  // lines of one quote of the model
};

Setup setup;

void buildModel() {
  setup.folder = orv::bench::benchDatabase("bench_quote");

  orv::test::ModelBuilder b;
  orv::Transaction t(b.db());
  std::vector<std::int64_t> ces;
  for (int p = 0; p < kPositions; ++p) ces.push_back(b.costElement(numbered("Cost ", p)));
  for (int v = 0; v < kVariables; ++v) b.variable(numbered("Var ", v), v % 2);
  setup.model = b.model("Bench");
  for (int c = 0; c < kCenters; ++c) {
    const std::int64_t wc = b.center(numbered("Center ", c));
    b.modelCenter(setup.model, wc);
    for (int p = 0; p < kPositions; ++p) {
      // «[Var a]*[Var b]+[Var c]»: 60 distinct variables per center.
      const int k = (c * kPositions + p) * 3;
      std::string formula;
      for (int token = 0; token < 3; ++token) {
        if (token) formula.append(token == 1 ? "*" : "+");
        formula.append("[").append(numbered("Var ", (k + token) % kVariables)).append("]");
      }
      b.position(setup.model, wc, ces[p], formula);
    }
  }
  setup.refreshQuote = b.quote(setup.model, "Refresh");
  setup.newQuote = b.quote(setup.model, "New");
  setup.rawQuote = b.quote(setup.model, "Raw");
  t.commit();
}

void removeLines(std::int64_t quote) {
  orv::GlobalSettings.openDatabase().exec("DELETE FROM Quote WHERE QuoteSetupID=:Q", {{":Q", quote}});
}

bool generate(std::int64_t quote) {
  orv::TQuoteCreator creator;
  creator.Init(setup.model);
  orv::Database db = orv::GlobalSettings.openDatabase();
  return creator.SaveQuoteVariables(db, quote, setup.model);
}

void BM_Generate(benchmark::State& state) {
  for (auto _ : state) {
    removeLines(setup.newQuote);
    state.SetIterationTime(timedAction([] { benchmark::DoNotOptimize(generate(setup.newQuote)); }));
  }
}

void BM_Refresh(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(timedAction([] { benchmark::DoNotOptimize(generate(setup.refreshQuote)); }));
}

void rawInsert(int rows) {
  orv::Database db = orv::GlobalSettings.openDatabase();
  orv::Transaction t(db);
  orv::Statement insert = db.prepare(
      "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
      "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
      ":CEID, :QVar, :QVarName, Null, :QVarType, :Adder, False, :Order)");
  for (int i = 1; i <= rows; ++i)
    insert.bind(":SetupID", setup.rawQuote).bind(":WCID", i / 81).bind(":CEID", i % 20)
        .bind(":QVar", i % 300).bind(":QVarName", "Var 123").bind(":QVarType", 1)
        .bind(":Adder", false).bind(":Order", i).exec();
  t.commit();
}

void BM_RawInsert(benchmark::State& state) {
  for (auto _ : state) {
    removeLines(setup.rawQuote);
    state.SetIterationTime(timed([] { rawInsert(setup.lines); }));
  }
}

BENCHMARK(BM_Generate)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  orv::bench::TracePipe trace;
  buildModel();
  if (!generate(setup.refreshQuote)) {
    std::cerr << "the model gave no lines\n";
    return 1;
  }
  auto row = orv::GlobalSettings.openDatabase().queryOne(
      "SELECT count(*) FROM Quote WHERE QuoteSetupID=:Q", {{":Q", setup.refreshQuote}});
  setup.lines = static_cast<int>(row->at(0).toInt());

  auto medians = orv::bench::runBenchmarks(argc, argv);  // ms per run
  // The ratio is taken from runs side by side, so that the load of a shared machine and
  // its disk weighs on both sides alike.
  const double generateVsRaw = orv::bench::pairedRatio(
      15,
      [] {
        removeLines(setup.rawQuote);
        return timed([] { rawInsert(setup.lines); });
      },
      [] {
        removeLines(setup.newQuote);
        return timedAction([] { benchmark::DoNotOptimize(generate(setup.newQuote)); });
      });

  std::filesystem::remove_all(setup.folder);
  const double generate = medians["BM_Generate"];
  const double refresh = medians["BM_Refresh"];
  const double raw = medians["BM_RawInsert"];
  std::cout << "quote_lines: " << setup.lines << "\n";
  orv::bench::printFigure("generate_ms", generate);
  orv::bench::printFigure("refresh_ms", refresh);
  orv::bench::printFigure("raw_insert_ms", raw);
  orv::bench::printFigure("generate_vs_raw", generateVsRaw, 2);
  return 0;
}
