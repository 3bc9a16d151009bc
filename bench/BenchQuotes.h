#pragma once
// The generated quotes of bench_calc and bench_open. A model has C centers of 20
// positions; each center uses 9 of 300 variables (half rate, half manual), every formula
// three of them, and the first formula of every center but the first also the previous
// center's total ("Total c"): a quote of it has C * 30 + 1 lines.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Database.h"
#include "tests/fixtures/ModelBuilder.h"

namespace orv::bench {

constexpr int kPositions = 20;
constexpr int kVariables = 300;
constexpr int kPerCenter = 9;

inline std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

// A token: the name between its brackets (appended, since "[" + name trips a false
// warning of GCC 12).
inline std::string token(char open, const std::string& name, char close) {
  std::string t(1, open);
  t.append(name).push_back(close);
  return t;
}

inline std::string variable(int v) { return token('[', numbered("Var ", v % kVariables), ']'); }

// The formula of position p of center c.
inline std::string positionFormula(int c, int p) {
  const int base = c * kPerCenter;
  std::string formula = variable(base + p % kPerCenter) + "*" + variable(base + (p + 1) % kPerCenter) + "+";
  formula += p == 0 && c > 0 ? token('{', numbered("Total ", c - 1), '}') : variable(base + (p + 3) % kPerCenter);
  return formula;
}

// The cost elements "Cost 0" ... and the variables "Var 0" ... (even ones rates with a
// period from 2000 on, odd ones manual), in one transaction; the cost elements' ids.
inline std::vector<std::int64_t> seedBaseData(test::ModelBuilder& b) {
  Transaction t(b.db());
  std::vector<std::int64_t> costElements;
  for (int p = 0; p < kPositions; ++p) costElements.push_back(b.costElement(numbered("Cost ", p)));
  for (int v = 0; v < kVariables; ++v) {
    const std::int64_t id = b.variable(numbered("Var ", v), v % 2);
    if (v % 2 == 0) b.ratePeriod(id, "2000-01-01", "", 1.5 + v % 7);
  }
  t.commit();
  return costElements;
}

}  // namespace orv::bench
