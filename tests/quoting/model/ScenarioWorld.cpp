/*
 * Seeds the scenario tests' data through ModelBuilder in one transaction: base data, two models,
 * five quotes of one package that each get their lines from TQuoteCreator, and then the manual
 * values written into those lines. Volume scenarios are seeded by each test with seedScenario,
 * which takes quote ids from the seeded world.
 */
#include "tests/quoting/model/ScenarioWorld.h"

#include <stdexcept>

#include "core/Database.h"
#include "core/buildquote.h"
#include "tests/quoting/model/WorkedQuote.h"

namespace orv::test {
namespace {

// Creates the quote header, then lets TQuoteCreator, initialised with the model, save the quote's
// lines; a false result throws, so seeding stops rather than leaving a quote without lines.
std::int64_t quoteWithLines(ModelBuilder& b, std::int64_t model, const std::string& name, const std::string& date,
                            std::int64_t package) {
  const std::int64_t q = b.quote(model, name, date, package);
  TQuoteCreator creator;
  creator.Init(model);
  if (!creator.SaveQuoteVariables(b.db(), q, model)) throw std::runtime_error("quote " + name + " has no lines");
  return q;
}

}  // namespace

ScenarioWorld seedScenarioWorld(ModelBuilder& b) {
  ScenarioWorld w;
  Transaction t(b.db());  // one commit instead of one per row
  const std::int64_t wc = b.center("Machining");
  const std::int64_t material = b.costElement("Material");
  const std::int64_t labour = b.costElement("Labour");
  b.costElement("Freight");
  b.manualVariable("Weight");
  b.manualVariable("Hours");

  w.bracket = b.model("Bracket", "EUR");
  b.modelCenter(w.bracket, wc);
  b.position(w.bracket, wc, material, "[Weight]*2");
  b.position(w.bracket, wc, labour, "[Hours]");
  w.frame = b.model("Frame", "USD");
  b.modelCenter(w.frame, wc);
  b.position(w.frame, wc, labour, "[Hours]*4");

  w.package = b.package("Fleet");
  w.A = quoteWithLines(b, w.bracket, "A", "2024-03-01", w.package);
  w.B = quoteWithLines(b, w.bracket, "B", "2024-04-01", w.package);
  w.C = quoteWithLines(b, w.frame, "C", "2024-05-01", w.package);
  w.D = quoteWithLines(b, w.bracket, "D", "2024-06-01", w.package);
  w.Z = quoteWithLines(b, w.bracket, "Z", "2024-07-01", w.package);
  // The values are stored only after every quote has its lines, because storeLineValue updates an
  // existing line and throws unless exactly one line matches.
  storeLineValue(b, w.A, "Weight", wc, 2.5);
  storeLineValue(b, w.A, "Hours", wc, 15);
  storeLineValue(b, w.B, "Weight", wc, 2.5);
  storeLineValue(b, w.B, "Hours", wc, 5);
  storeLineValue(b, w.C, "Hours", wc, 3.0864);
  storeLineValue(b, w.D, "Weight", wc, 1);
  storeLineValue(b, w.Z, "Weight", wc, 0);
  storeLineValue(b, w.Z, "Hours", wc, 0);
  // The rows become one commit here; a throw before this line skips the commit.
  t.commit();
  return w;
}

std::int64_t seedScenario(ModelBuilder& b, std::int64_t package, const std::string& name,
                          const std::vector<std::pair<std::int64_t, double>>& quotes) {
  // For quotes {{A, 1000}, {B, 500}}, B is inserted first with order 1 and A second with order 0,
  // so the insert order runs against the order tests read.
  const std::int64_t volume = b.scenario(package, name);
  // Last to first: only VQ_QuoteOrder, not the rows' ids, gives the order.
  for (std::size_t i = quotes.size(); i-- > 0;)
    b.scenarioQuote(volume, quotes[i].first, quotes[i].second, static_cast<std::int64_t>(i));
  return volume;
}

}  // namespace orv::test
