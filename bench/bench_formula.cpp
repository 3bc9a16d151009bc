// The formula engine from text to value against muparser as the yardstick.
//
// Both sides start from the text for every formula: ours tokenizes, converts to postfix
// and evaluates, writing its three trace lines to a pipe as the program does; muparser is
// used at its best, one parser for all formulas (SetExpr, Eval), with neg() and the
// natural-log log() defined as our engine has them. After the table it prints
// formula_ns, muparser_ns (median time per formula over the set) and formula_vs_muparser
// (goal at most 1: no slower than the yardstick).

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <iostream>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/FormulaDecoder.h"
#include "core/NumberText.h"

namespace {

// Formulas whose variables have already been replaced by numbers.
const std::vector<std::string> kFormulas = {
    "12.5000000000000000*40.0000000000000000+3",
    "(1+2)*3^2/neg(4)",
    "sin(0.5)*cos(0.5)+log(10)",
    "(17.25*3.5+120)/(1+0.19)-tan(0.3)",
    "2^0.5*neg(1.5)+1000/7",
    "1.5*2.25*3.125*4.0625+5.03125-6.015625",
};

double neg(double x) { return -x; }
double naturalLog(double x) { return std::log(x); }

double ours(const std::string& formula) {
  orv::TFormulaDecode decoder(formula);
  std::int32_t flag = 0;
  return decoder.Evaluate(flag);
}

// One parser, set up once and given every formula in turn.
mu::Parser& yardstick() {
  static mu::Parser parser = [] {
    mu::Parser p;
    p.DefineFun("neg", neg);
    p.DefineFun("log", naturalLog);
    return p;
  }();
  return parser;
}

double theirs(const std::string& formula) {
  mu::Parser& parser = yardstick();
  parser.SetExpr(formula);
  return parser.Eval();
}

void BM_Formula(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& f : kFormulas) benchmark::DoNotOptimize(ours(f));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFormulas.size()));
}

void BM_Muparser(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& f : kFormulas) benchmark::DoNotOptimize(theirs(f));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFormulas.size()));
}

BENCHMARK(BM_Formula)->Repetitions(9)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Muparser)->Repetitions(9)->Unit(benchmark::kNanosecond);

// Both sides must compute the same values, or the comparison means nothing.
void checkAgreement() {
  for (const std::string& f : kFormulas) {
    const double a = ours(f), b = theirs(f);
    if (!(std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b)))) {
      std::cerr << "bench_formula: " << f << " gives " << orv::formatNumber(a) << " here and "
                << orv::formatNumber(b) << " in muparser\n";
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  orv::bench::TracePipe trace;
  checkAgreement();
  auto medians = orv::bench::runBenchmarks(argc, argv);  // ns per set
  const double n = static_cast<double>(kFormulas.size());
  const double ourNs = medians["BM_Formula"] / n;
  const double theirNs = medians["BM_Muparser"] / n;
  std::cout << "formula_ns: " << orv::formatAmount(ourNs) << "\n";
  std::cout << "muparser_ns: " << orv::formatAmount(theirNs) << "\n";
  orv::bench::printFigure("formula_vs_muparser", theirNs > 0 ? ourNs / theirNs : 0.0, 1);
  return 0;
}
