#pragma once
// The generated quotes of bench_calc and bench_open. A model has C centers of 20
// positions; each center uses 9 of 300 variables (half rate, half manual), every formula
// three of them, and the first formula of every center but the first also the previous
// center's total ("Total c"): a quote of it has C * 30 + 1 lines.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/buildquote.h"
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

// Seeds models of that shape, each with a quote and its lines, into a new bench
// database (benchDatabase). Positions go in through one prepared statement with their
// order known, so that the seeding stays linear in the rows.
class QuoteSeeder {
 public:
  static constexpr const char* kDate = "2024-03-15";

  explicit QuoteSeeder(const std::string& prefix)
      : folder_(benchDatabase(prefix)),
        position_(b_.db().prepare("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                                  "ModelWCFormula, ModelWCOrder, ModelWCisAdder) VALUES (:Model, :WC, :CE, "
                                  ":Formula, :Order, 1)")),
        ces_(seedBaseData(b_)) {}

  struct Seeded {
    std::int64_t model = 0;
    std::int64_t quote = 0;
  };

  // A model of `centers` centers and a quote of it with its lines.
  Seeded model(int centers, std::int64_t package = -1) {
    Transaction t(b_.db());
    const std::int64_t model = b_.model(numbered("Model ", ++models_));
    for (int c = 0; c < centers; ++c) {
      const std::int64_t wc = b_.center(numbered("Center ", c));
      b_.modelCenter(model, wc);
      for (int p = 0; p < kPositions; ++p)
        position_.bind(":Model", model).bind(":WC", wc).bind(":CE", ces_[static_cast<std::size_t>(p)])
            .bind(":Formula", positionFormula(c, p)).bind(":Order", p + 1).exec();
      b_.calcVariable(model, wc, -1, numbered("Total ", c));
    }
    const std::int64_t quote = b_.quote(model, numbered("Quote ", models_), kDate, package);
    generate(b_.db(), quote, model);
    t.commit();
    return {model, quote};
  }

  std::int64_t package() { return b_.package("Bench"); }
  std::int64_t emptyQuote(std::int64_t model) { return b_.quote(model, "New", kDate); }
  Database& db() { return b_.db(); }

  // Values for the manual lines, none for the rate lines, so that no window warns; the
  // folder of the database, which the caller removes.
  std::filesystem::path finish() {
    b_.db().exec("UPDATE Quote SET QuoteVariableValue=1.25 WHERE QuoteVarType=1");
    return folder_;
  }

  static void generate(Database& db, std::int64_t quote, std::int64_t model) {
    TQuoteCreator creator;
    creator.Init(model);
    if (!creator.SaveQuoteVariables(db, quote, model)) throw std::runtime_error("the model gave no lines");
  }

 private:
  std::filesystem::path folder_;
  test::ModelBuilder b_;
  Statement position_;
  std::vector<std::int64_t> ces_;
  int models_ = 0;
};

}  // namespace orv::bench
