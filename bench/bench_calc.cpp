// The quote calculation on generated quotes of about 300 and 3000 lines, and the .xlsx
// export of the 3000-line worksheet against libxlsxwriter writing the same cells plainly.
//
// The quotes have the shape of BenchQuotes.h, of 10 and 100 centers. Calc runs the
// calculation and builds the profit-and-loss block (what "Calculate Quote" computes);
// Export writes the worksheet of the calculated 3000-line quote with every format;
// RawExport writes the same texts and numbers with no format, merge or width. Only the
// call itself is timed (manual time). After the table it prints calc_3000_ms,
// calc_300_ms, calc_scaling (goal at most 15), export_ms, raw_export_ms and
// export_vs_raw (goal at most 1.5); the two ratios are medians of ratios of runs side by
// side. The calculation writes its trace to a pipe, as the program does.

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchQuotes.h"
#include "bench/BenchSupport.h"
#include "core/Database.h"
#include "core/buildquote.h"
#include "quoting/model/QuoteCalculation.h"
#include "quoting/model/QuoteLines.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/Worksheet.h"
#include "quoting/model/XlsxExport.h"
#include "tests/fixtures/ModelBuilder.h"

namespace {

using orv::bench::printFigure;
using orv::bench::timed;
using orv::bench::timedAction;

using orv::bench::kPositions;
using orv::bench::numbered;

struct Quote {
  orv::LoadedQuote loaded;
  orv::Worksheet sheet;  // after one calculation
};

struct Setup {
  std::filesystem::path folder;
  std::vector<orv::CostElementName> costElements;
  Quote small, large;
} setup;

std::int64_t buildQuote(orv::test::ModelBuilder& b, const std::vector<std::int64_t>& ces, int centers) {
  const std::int64_t model = b.model(numbered("Bench ", centers));
  for (int c = 0; c < centers; ++c) {
    const std::int64_t wc = b.center(numbered("Center ", c));
    b.modelCenter(model, wc);
    for (int p = 0; p < kPositions; ++p)
      b.position(model, wc, ces[static_cast<std::size_t>(p)], orv::bench::positionFormula(c, p));
    b.calcVariable(model, wc, -1, numbered("Total ", c));
  }
  const std::int64_t quote = b.quote(model, numbered("Quote ", centers), "2024-03-15");
  orv::TQuoteCreator creator;
  creator.Init(model);
  if (!creator.SaveQuoteVariables(b.db(), quote, model)) throw std::runtime_error("the model gave no lines");
  return quote;
}

void calculate(orv::QuoteCalculation& calc) {
  if (calc.runCalculation()) calc.GeneratePandL(setup.costElements);
}

Quote loadAndCalculate(orv::Database& db, std::int64_t id) {
  Quote q;
  q.loaded = *orv::loadQuote(db, id, false);
  orv::QuoteCalculation calc(q.loaded.Lines);
  calculate(calc);
  if (!calc.pandL()) throw std::runtime_error("the generated quote has no valid price");
  orv::QuoteSheet().write(q.sheet, q.loaded.Header, calc, orv::QuoteSheet::pandlRowBelow(calc.lines().size()));
  orv::QuoteSheet().autoSizeColumns(q.sheet);
  return q;
}

void buildQuotes() {
  setup.folder = orv::bench::benchDatabase("bench_calc");

  orv::test::ModelBuilder b;
  std::int64_t small = 0, large = 0;
  {
    const std::vector<std::int64_t> ces = orv::bench::seedBaseData(b);
    orv::Transaction t(b.db());
    small = buildQuote(b, ces, 10);
    large = buildQuote(b, ces, 100);
    b.db().exec("UPDATE Quote SET QuoteVariableValue=1.25 WHERE QuoteVarType=1");
    t.commit();
  }
  setup.costElements = orv::readCostElements(b.db());
  setup.small = loadAndCalculate(b.db(), small);
  setup.large = loadAndCalculate(b.db(), large);
}

void runCalc(benchmark::State& state, const Quote& quote) {
  orv::QuoteCalculation calc(quote.loaded.Lines);
  for (auto _ : state) state.SetIterationTime(timedAction([&] { calculate(calc); }));
}

void BM_Calc3000(benchmark::State& state) { runCalc(state, setup.large); }
void BM_Calc300(benchmark::State& state) { runCalc(state, setup.small); }

void BM_Export(benchmark::State& state) {
  const std::string file = (setup.folder / "export.xlsx").string();
  for (auto _ : state) state.SetIterationTime(timed([&] { orv::writeXlsx(setup.large.sheet, file); }));
}

// The same texts and numbers, no formats: what libxlsxwriter costs by itself.
void rawExport(const orv::Worksheet& sheet, const std::string& file) {
  lxw_workbook* wb = workbook_new(file.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  for (int r = 0; r < sheet.rowCount(); ++r) {
    const std::vector<orv::Cell>& cells = sheet.row(r);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (cells[c].isText())
        worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cells[c].text().c_str(), nullptr);
      else if (cells[c].isNumber())
        worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cells[c].number(), nullptr);
    }
  }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("raw export failed");
}

void BM_RawExport(benchmark::State& state) {
  const std::string file = (setup.folder / "raw.xlsx").string();
  for (auto _ : state) state.SetIterationTime(timed([&] { rawExport(setup.large.sheet, file); }));
}

BENCHMARK(BM_Calc3000)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calc300)->UseManualTime()->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawExport)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  orv::bench::TracePipe trace;
  buildQuotes();

  auto medians = orv::bench::runBenchmarks(argc, argv);  // ms per run
  // The ratios are taken from runs side by side, so that the load of a shared machine and
  // its disk weighs on both sides alike; the small calculation is timed ten times a run.
  const double calcScaling = [] {
    orv::QuoteCalculation small(setup.small.loaded.Lines), large(setup.large.loaded.Lines);
    return orv::bench::pairedRatio(
        15, [&] { return timedAction([&] { for (int i = 0; i < 10; ++i) calculate(small); }) / 10; },
        [&] { return timedAction([&] { calculate(large); }); });
  }();
  const std::string exportFile = (setup.folder / "export.xlsx").string(), rawFile = (setup.folder / "raw.xlsx").string();
  const double exportVsRaw = orv::bench::pairedRatio(
      15, [&] { return timed([&] { rawExport(setup.large.sheet, rawFile); }); },
      [&] { return timed([&] { orv::writeXlsx(setup.large.sheet, exportFile); }); });

  std::filesystem::remove_all(setup.folder);
  const double large = medians["BM_Calc3000"];
  const double small = medians["BM_Calc300"];
  const double exported = medians["BM_Export"];
  const double raw = medians["BM_RawExport"];
  std::cout << "quote_lines: " << setup.small.loaded.Lines.size() << " and " << setup.large.loaded.Lines.size()
            << "\n";
  printFigure("calc_3000_ms", large);
  printFigure("calc_300_ms", small);
  printFigure("calc_scaling", calcScaling, 15);
  printFigure("export_ms", exported);
  printFigure("raw_export_ms", raw);
  printFigure("export_vs_raw", exportVsRaw, 1.5);
  return 0;
}
