// The quote builder: model check, variable list and the generation and refresh of a
// quote's lines.

#include <QtTest>

#include <chrono>
#include <filesystem>
#include <future>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/DebugTrace.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/buildquote.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using orv::test::ModelBuilder;
using orv::test::TestEnvironment;

namespace {

// ---- Models described as data

struct Pos {
  // Center and cost element are names, resolved to ids through World when the model is built.
  std::string center;
  std::string ce;
  // nullopt and "" are separate cases in checkQuoteModel_data, and both are reported as errors
  // there.
  std::optional<std::string> formula;
  // False keeps the position's result out of the total, as with Labour in twoCenterModel;
  // generation_data flips it between runs.
  bool adder = true;
  std::vector<std::string> calc = {};  // calculated variables naming this position's result
};

struct ModelShape {
  std::vector<Pos> positions;
  std::map<std::string, std::string> centerCalc = {};  // center -> its total's variable
  std::vector<std::string> emptyCenters = {};          // centers of the model without positions
};

// One database with the base data every case may use.
struct World {
  // tmp comes before b, so the environment is constructed first and destroyed last.
  TestEnvironment tmp;
  ModelBuilder b;
  // Ids by name; vars also collects calculated variables as models are built, and a later model
  // replaces an earlier one's entry of the same name.
  std::map<std::string, std::int64_t> centers, ces, vars;

  World() {
    // Three rate variables (type 0 on the lines) and seven manual ones (type 1); "rate" and "Rate"
    // differ only in case, which the byte-for-byte token case needs.
    for (auto name : {"Steel price", "Rate", "Overhead rate"}) vars[name] = b.rateVariable(name);
    for (auto name : {"Weight", "Hours", "a", "b", "c", "Setup", "rate"}) vars[name] = b.manualVariable(name);
  }
  std::int64_t center(const std::string& name) {
    // A center or cost element is made once per name and shared by every model of the world.
    if (!centers.count(name)) centers[name] = b.center(name);
    return centers[name];
  }
  std::int64_t ce(const std::string& name) {
    if (!ces.count(name)) ces[name] = b.costElement(name);
    return ces[name];
  }

  // Builds the model; returns its id and the ids of its positions in order.
  std::int64_t build(const ModelShape& shape, std::vector<std::int64_t>* positions = nullptr,
                     const std::string& name = "Model") {
    const std::int64_t m = b.model(name);
    // Centers are linked in order of their first use by a position, then the empty ones follow;
    // twoCenterModel gives Machining, then Assembly.
    std::vector<std::string> order;
    for (const Pos& p : shape.positions)
      if (std::find(order.begin(), order.end(), p.center) == order.end()) order.push_back(p.center);
    for (const auto& c : shape.emptyCenters) order.push_back(c);
    for (const auto& c : order) b.modelCenter(m, center(c));
    for (const Pos& p : shape.positions) {
      const std::int64_t id = b.position(m, center(p.center), ce(p.ce), p.formula, p.adder);
      if (positions) positions->push_back(id);
      // Each calculated variable names one position's result through its model, center and cost
      // element.
      for (const auto& v : p.calc) vars[v] = b.calcVariable(m, center(p.center), ce(p.ce), v);
    }
    // A cost element of -1 ties the calculated variable to the center's total instead of to a
    // position.
    for (const auto& [c, v] : shape.centerCalc) vars[v] = b.calcVariable(m, center(c), -1, v);
    return m;
  }
};

// A two-center model: «Machining» (total «Machining total») with «Material»
// (result «Material sum») and «Labour» (not in the price), then «Assembly» with «Overhead».
ModelShape twoCenterModel() {
  return {{{"Machining", "Material", "[Weight]*[Steel price]", true, {"Material sum"}},
           {"Machining", "Labour", "[Hours]*[Rate]+{Material sum}", false},
           {"Assembly", "Overhead", "{Machining total}*[Overhead rate]"}},
          {{"Machining", "Machining total"}}};
}

// A change of the model between two runs: the model, its positions in order.
using ModelChange = std::function<void(World&, std::int64_t model, const std::vector<std::int64_t>& positions)>;

// ---- Reading the lines back

struct Line {
  // Mirrors the Quote columns; value stays empty where QuoteVariableValue is NULL.
  std::int64_t id = 0, order = 0, wc = 0, ce = 0, var = 0, type = 0, adder = 0, ok = 0;
  std::string name;
  std::optional<double> value;
  bool lineIsNull = false;
};

std::vector<Line> linesOf(std::int64_t quote) {
  std::vector<Line> lines;
  // A new connection on each call, so it sees whatever the code under test has committed.
  for (const Row& r : GlobalSettings.openDatabase().query(
           "SELECT * FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder", {{":Q", quote}})) {
    Line l;
    l.id = (r.integer("QuoteID"));
    l.order = (r.integer("QuoteOrder"));
    l.wc = (r.integer("QuoteWCID"));
    l.ce = (r.integer("QuoteCEID"));
    l.var = (r.integer("QuoteVariable"));
    l.type = (r.integer("QuoteVarType"));
    l.adder = (r.integer("QuoteAdder"));
    l.ok = (r.integer("QuoteOk"));
    l.name = r.text("QuoteVariableName");
    if (!r.isNull("QuoteVariableValue")) l.value = r.real("QuoteVariableValue");
    l.lineIsNull = r.isNull("QuoteLine");
    lines.push_back(l);
  }
  return lines;
}

// "<type> <name> @<cost element>" per line, in QuoteOrder.
QStringList brief(World& w, std::int64_t quote) {
  // Cost element names by id; -1, used on totals and the price, prints "-", so the Machining total
  // line reads "4 Machining total @-".
  std::map<std::int64_t, std::string> ceNames;
  for (const auto& [n, id] : w.ces) ceNames[id] = n;
  QStringList out;
  for (const Line& l : linesOf(quote)) {
    const std::string ce = l.ce == -1 ? "-" : ceNames[l.ce];
    out << QString::fromStdString(std::to_string(l.type) + " " + l.name + " @" + ce);
  }
  return out;
}

// Gives every line a distinct value, as a calculated and saved quote would have.
void fillValues(std::int64_t quote) {
  // QuoteID + 0.5 differs from line to line and is never whole, so each row's kept value can be
  // told apart from any other.
  GlobalSettings.openDatabase().exec(
      "UPDATE Quote SET QuoteVariableValue=QuoteID+0.5 WHERE QuoteSetupID=:Q", {{":Q", quote}});
}

bool generate(std::int64_t quote, std::int64_t model, TQuoteCreator* out = nullptr) {
  TQuoteCreator c;
  c.Init(model);
  Database db = GlobalSettings.openDatabase();
  // Returns what SaveQuoteVariables reports; in generation it is false where the model has nothing
  // to generate.
  const bool ok = c.SaveQuoteVariables(db, quote, model);
  // The creator is copied out so that tests can read PendingLineIDs and VariableList after the
  // run.
  if (out) *out = c;
  return ok;
}

void checkOrderRunsFromOne(const std::vector<Line>& lines) {
  // QuoteOrder must run 1, 2, ... n without a gap; a failed QCOMPARE here leaves only this helper,
  // and the test is still marked failed.
  for (std::size_t i = 0; i < lines.size(); ++i) QCOMPARE(lines[i].order, std::int64_t(i + 1));
}

}  // namespace

// Registers the types so that QTest data columns can hold them.
Q_DECLARE_METATYPE(ModelShape)
Q_DECLARE_METATYPE(ModelChange)

class TestBuildQuote : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before the first test and installs discardTrace as the trace sink.
  void initTestCase() { setTraceSink(discardTrace); }

  void checkQuoteModel_data();
  void checkQuoteModel();
  void getVariableList_data();
  void getVariableList();
  void checkDuplicate();

  void twoCenterModelEmissionOrder();
  void refreshKeepsInputsAndResults();
  void refreshWritesOnlyWhatDiffers_data();
  void refreshWritesOnlyWhatDiffers();
  void generation_data();
  void generation();
  void failureRollsBack_data();
  void failureRollsBack();
  void calcVariableOfOwnModel();
  void checkAndRefreshTrace_data();
  void checkAndRefreshTrace();
  void refreshKeepsLineIdsBeyond32Bits();
  void inputLineTakesTheWholeVariableType_data();
  void inputLineTakesTheWholeVariableType();
  void isLineExists_data();
  void isLineExists();

  void overlappingPreparations_data();
  void overlappingPreparations();
  void preparationMeetsAProgramHoldingTheLock_data();
  void preparationMeetsAProgramHoldingTheLock();
};

// ---- Model check

void TestBuildQuote::checkQuoteModel_data() {
  QTest::addColumn<ModelShape>("shape");
  QTest::addColumn<bool>("complete");
  QTest::addColumn<QStringList>("entries");  // "<HasError> <WC> <CE> <CEID is 0>"
  // Each position of the complete model gives one entry without error and with a cost element id.
  QTest::newRow("complete") << twoCenterModel() << true
                            << QStringList{"0 Machining Material 0", "0 Machining Labour 0", "0 Assembly Overhead 0"};
  // Center B has no position: its entry has an error, no cost element name and CEID 0.
  QTest::newRow("center without positions")
      << ModelShape{{{"A", "X", "1"}}, {}, {"B"}} << false << QStringList{"0 A X 0", "1 B  1"};
  // An empty formula and a missing formula are both errors, while Z's "2" passes.
  QTest::newRow("empty and null formula")
      << ModelShape{{{"A", "X", ""}, {"A", "Y", std::nullopt}, {"A", "Z", "2"}}} << false
      << QStringList{"1 A X 0", "1 A Y 0", "0 A Z 0"};
  // "1 + 2" is reported as an error here, while "2*3" passes in generation_data.
  QTest::newRow("bad shape") << ModelShape{{{"A", "X", "1 + 2"}}} << false << QStringList{"1 A X 0"};
  // Without centers the check answers false and lists nothing.
  QTest::newRow("no centers") << ModelShape{} << false << QStringList{};
}

void TestBuildQuote::checkQuoteModel() {
  QFETCH(ModelShape, shape);
  QFETCH(bool, complete);
  QFETCH(QStringList, entries);
  World w;
  TQuoteCreator c;
  c.Init(w.build(shape));
  QCOMPARE(c.checkQuoteModel(w.b.db()), complete);
  QStringList got;
  for (const auto& e : c.ErrorList) {
    // ErrorKind must be 1 exactly where HasError is set, and 0 everywhere else.
    QCOMPARE(e.ErrorKind, e.HasError ? 1 : 0);
    QCOMPARE(e.WCID, w.centers[e.WCName]);
    // Only entries with a cost element name carry a cost element id to compare.
    if (!e.CEName.empty()) QCOMPARE(e.CEID, w.ces[e.CEName]);
    got << QString::fromStdString(std::to_string(e.HasError) + " " + e.WCName + " " + e.CEName + " " +
                                  std::to_string(e.CEID == 0));
  }
  QCOMPARE(got, entries);
}

// ---- Variable list

void TestBuildQuote::getVariableList_data() {
  QTest::addColumn<ModelShape>("shape");
  QTest::addColumn<QStringList>("entries");  // "<token> <center>/<ce> <type> <id known>"
  // A token repeated within one formula gives a single entry.
  QTest::newRow("token twice in one formula") << ModelShape{{{"A", "X", "[a]+[a]*2"}}} << QStringList{"[a] A/X 1 1"};
  // A token is kept once per center, at the first position that names it: [b] at X, [a] at Y, and
  // Z's two tokens add nothing.
  QTest::newRow("first position of the center")
      << ModelShape{{{"A", "X", "[b]"}, {"A", "Y", "[a]"}, {"A", "Z", "[a]*[b]"}}}
      << QStringList{"[b] A/X 1 1", "[a] A/Y 1 1"};
  // The same token in two centers gives one entry per center.
  QTest::newRow("once per center") << ModelShape{{{"A", "X", "[a]"}, {"B", "X", "[a]"}}}
                                   << QStringList{"[a] A/X 1 1", "[a] B/X 1 1"};
  // {Sum 1} names a calculated variable, type 2; [Nowhere] names no variable, so it gets type -1
  // and an id of -1.
  QTest::newRow("calculated and unknown")
      << ModelShape{{{"A", "Y", "1", true, {"Sum 1"}}, {"A", "X", "{Sum 1}*[Nowhere]"}}}
      << QStringList{"{Sum 1} A/X 2 1", "[Nowhere] A/X -1 0"};
  // A formula that fails adds none of its tokens, not even [a].
  QTest::newRow("failing position contributes nothing")
      << ModelShape{{{"A", "X", "[a]+"}, {"A", "Y", "[b]"}}} << QStringList{"[b] A/Y 1 1"};
  // [Rate] finds the rate variable Rate and [rate] the manual one; {Rate} strips to Rate and so
  // takes the rate variable's type 0.
  QTest::newRow("tokens compare byte for byte")
      << ModelShape{{{"A", "X", "[Rate]+[rate]+{Rate}"}}}
      << QStringList{"[Rate] A/X 0 1", "[rate] A/X 1 1", "{Rate} A/X 0 1"};
  // An unclosed bracket still yields the token "[abc", with no variable behind it.
  QTest::newRow("unclosed bracket") << ModelShape{{{"A", "X", "1+[abc"}}} << QStringList{"[abc A/X -1 0"};
}

void TestBuildQuote::getVariableList() {
  QFETCH(ModelShape, shape);
  QFETCH(QStringList, entries);
  World w;
  TQuoteCreator c;
  const std::int64_t m = w.build(shape);
  c.Init(m);
  c.getVariableList(w.b.db());
  QStringList got;
  for (const auto& v : c.VariableList) {
    std::string wc, ce;
    // Maps the entry's ids back to names; an id that matches no known center or cost element
    // leaves the name empty.
    for (const auto& [n, id] : w.centers) if (id == v.WCID) wc = n;
    for (const auto& [n, id] : w.ces) if (id == v.CEID) ce = n;
    QCOMPARE(v.ModelID, m);
    // A token that, stripped of its brackets, names a known variable must carry that variable's
    // id, and any other token -1.
    const auto known = w.vars.find(TFormulaDecode::StripBrackets(v.Token));
    if (known != w.vars.end()) QCOMPARE(v.VariableID, known->second);
    else QCOMPARE(v.VariableID, std::int64_t(-1));
    // stored() gives the type number as the file holds it.
    got << QString::fromStdString(v.Token + " " + wc + "/" + ce + " " + std::to_string(stored(v.VariableType)) +
                                  " " + std::to_string(v.VariableID != -1));
  }
  QCOMPARE(got, entries);
}

void TestBuildQuote::checkDuplicate() {
  World w;
  TQuoteCreator c;
  // Before Init and getVariableList the list is empty, so nothing counts as a duplicate.
  QVERIFY(!c.checkDuplicate(1, "[a]"));  // empty list
  c.Init(w.build({{{"A", "X", "[a]"}}}));
  c.getVariableList(w.b.db());
  QVERIFY(c.checkDuplicate(w.centers["A"], "[a]"));
  // Tokens match byte for byte, brackets included, and only within the given center.
  QVERIFY(!c.checkDuplicate(w.centers["A"], "[A]"));
  QVERIFY(!c.checkDuplicate(w.centers["A"], "{a}"));
  QVERIFY(!c.checkDuplicate(w.centers["A"] + 1, "[a]"));
}

// ---- Generation

void TestBuildQuote::twoCenterModelEmissionOrder() {
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  TQuoteCreator c;
  QVERIFY(generate(q, m, &c));
  // A new quote has no old lines, so none are pending deletion.
  QVERIFY(c.PendingLineIDs.empty());

  const std::int64_t mach = w.centers["Machining"], asm_ = w.centers["Assembly"];
  const std::int64_t mat = w.ces["Material"], lab = w.ces["Labour"], ovh = w.ces["Overhead"];
  struct Want {
    const char* name;
    std::int64_t type, wc, ce, var, adder;
  };
  // Per position come its input tokens in formula order (manual 1, rate 0), then its result line,
  // type 3, named after its calculated variable or else after its cost element with variable -1;
  // each center ends with its total, type 4, and the price, type 5, comes last. The {..} tokens
  // give no line, and only result lines carry the position's adder.
  const Want want[] = {
      {"Weight", 1, mach, mat, w.vars["Weight"], 0},
      {"Steel price", 0, mach, mat, w.vars["Steel price"], 0},
      {"Material sum", 3, mach, mat, w.vars["Material sum"], 1},
      {"Hours", 1, mach, lab, w.vars["Hours"], 0},
      {"Rate", 0, mach, lab, w.vars["Rate"], 0},
      {"Labour", 3, mach, lab, -1, 0},
      {"Machining total", 4, mach, -1, w.vars["Machining total"], 0},
      {"Overhead rate", 0, asm_, ovh, w.vars["Overhead rate"], 0},
      {"Overhead", 3, asm_, ovh, -1, 1},
      {"Assembly Total", 4, asm_, -1, -1, 0},
      {"Price", 5, -1, -1, -1, 0},
  };
  const auto lines = linesOf(q);
  QCOMPARE(lines.size(), std::size(want));
  checkOrderRunsFromOne(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    QCOMPARE(l.name, std::string(want[i].name));
    QCOMPARE(l.type, want[i].type);
    QCOMPARE(l.wc, want[i].wc);
    QCOMPARE(l.ce, want[i].ce);
    QCOMPARE(l.var, want[i].var);
    QCOMPARE(l.adder, want[i].adder);
    // Fresh lines have no value, ok 0 and a NULL QuoteLine.
    QVERIFY(!l.value);
    QCOMPARE(l.ok, 0);
    QVERIFY(l.lineIsNull);
  }
  // The variable list stays built for the model.
  QCOMPARE(c.VariableList.size(), std::size_t(7));
}

void TestBuildQuote::refreshKeepsInputsAndResults() {
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  // Every line gets a value, so the second run shows which values it keeps.
  fillValues(q);
  const auto before = linesOf(q);
  TQuoteCreator c;
  // A second run over lines that already match their model.
  QVERIFY(generate(q, m, &c));
  QVERIFY(c.PendingLineIDs.empty());
  const auto after = linesOf(q);
  QCOMPARE(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    QCOMPARE(after[i].id, before[i].id);
    QCOMPARE(after[i].name, before[i].name);
    QCOMPARE(after[i].type, before[i].type);
    // The totals and the price, types 4 and 5, lose their values, while input and result lines
    // keep them.
    if (after[i].type >= 4) QVERIFY(!after[i].value);
    else QCOMPARE(after[i].value, before[i].value);
  }
}

// ---- Runs of the generation: a first one on a new quote, then a second one over lines
// that hold values, after the model changed (or not)

namespace {

// The first run on the two-center model, as "<type> <name> @<cost element>".
const QStringList kTwoCenterLines{"1 Weight @Material", "0 Steel price @Material", "3 Material sum @Material",
                                  "1 Hours @Labour",    "0 Rate @Labour",          "3 Labour @Labour",
                                  "4 Machining total @-", "0 Overhead rate @Overhead", "3 Overhead @Overhead",
                                  "4 Assembly Total @-", "5 Price @-"};

// Default-constructed and therefore empty: generation makes no change between the runs.
const ModelChange kUnchanged;

}  // namespace

// A refresh writes only the lines that do not read as the model wants them already: a
// quote whose lines match its model gets no write at all.
void TestBuildQuote::refreshWritesOnlyWhatDiffers_data() {
  QTest::addColumn<QString>("disturbance");  // run on the quote's lines (:Q) before the refresh
  QTest::addColumn<int>("changes");          // rows the refresh changes
  // A refresh right after generation finds every line as the model wants it and writes no row.
  QTest::newRow("lines as generated") << "" << 0;
  // Input and result lines keep their values; only the two totals and the price are cleared, three
  // rows.
  QTest::newRow("values of every line")
      << "UPDATE Quote SET QuoteVariableValue=QuoteID+0.5 WHERE QuoteSetupID=:Q" << 3;  // the two totals, the price
  // The result at order 3, Material sum, gets its name back: one row.
  QTest::newRow("a result renamed")
      << "UPDATE Quote SET QuoteVariableName='Old' WHERE QuoteSetupID=:Q AND QuoteOrder=3" << 1;
  // Input lines carry adder 0, so the line at order 1, Weight, is set back.
  QTest::newRow("an input counted into a total")
      << "UPDATE Quote SET QuoteAdder=1 WHERE QuoteSetupID=:Q AND QuoteOrder=1" << 1;
  // The same bytes stored as a blob do not read as the expected text, so that one row is
  // rewritten.
  QTest::newRow("a name stored as a blob")
      << "UPDATE Quote SET QuoteVariableName=CAST(QuoteVariableName AS BLOB) WHERE QuoteSetupID=:Q AND QuoteOrder=2"
      << 1;
  // Orders 4 and 5 trade places (4 becomes 5 and 5 becomes 4); both rows get their order back.
  QTest::newRow("two lines out of order")
      << "UPDATE Quote SET QuoteOrder=CASE QuoteOrder WHEN 4 THEN 5 ELSE 4 END "
         "WHERE QuoteSetupID=:Q AND QuoteOrder IN (4, 5)" << 2;
}

void TestBuildQuote::refreshWritesOnlyWhatDiffers() {
  QFETCH(QString, disturbance);
  QFETCH(int, changes);
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  if (!disturbance.isEmpty()) w.b.db().exec(disturbance.toStdString(), {{":Q", q}});
  // The modification time of GlobalSettings.DataBaseDir before the refresh, compared afterwards
  // when no row should change.
  const auto modified = std::filesystem::last_write_time(GlobalSettings.DataBaseDir);

  // A fresh connection, so total_changes below counts only the refresh's writes.
  Database db = GlobalSettings.openDatabase();
  TQuoteCreator creator;
  creator.Init(m);
  QVERIFY(creator.SaveQuoteVariables(db, q, m));
  QCOMPARE(int(db.queryOne("SELECT total_changes()")->at(0).toInt()), changes);
  // Whatever was disturbed, the lines read as they did after generation.
  QCOMPARE(brief(w, q), kTwoCenterLines);
  checkOrderRunsFromOne(linesOf(q));
  if (changes == 0) QCOMPARE(std::filesystem::last_write_time(GlobalSettings.DataBaseDir), modified);
}

void TestBuildQuote::generation_data() {
  QTest::addColumn<ModelShape>("shape");
  QTest::addColumn<QStringList>("lines");  // the first run, "<type> <name> @<cost element>"
  QTest::addColumn<ModelChange>("change");
  QTest::addColumn<bool>("refreshed");  // what the second run returns
  // The second run, "<state> <type> <name>": kept (same row, same value), cleared (same
  // row, no value), new (new row, no value)
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<int>("deleted");

  // Model structures, run twice: the second run brings nothing new and keeps every row,
  // even where identities repeat.
  QTest::newRow("one position without variables")
      << ModelShape{{{"A", "X", "2*3"}}} << QStringList{"3 X @X", "4 A Total @-", "5 Price @-"} << kUnchanged << true
      << QStringList{"kept 3 X", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // Both centers give the same input and result identities apart from the center, and each keeps
  // its own rows; as in every unchanged case, the totals and price are cleared.
  QTest::newRow("same cost element in two centers")
      << ModelShape{{{"A", "X", "[a]"}, {"B", "X", "[a]"}}}
      << QStringList{"1 a @X", "3 X @X", "4 A Total @-", "1 a @X", "3 X @X", "4 B Total @-", "5 Price @-"}
      << kUnchanged << true
      << QStringList{"kept 1 a", "kept 3 X", "cleared 4 A Total", "kept 1 a", "kept 3 X", "cleared 4 B Total",
                     "cleared 5 Price"}
      << 0;
  // An unknown token shares center, cost element and variable (-1) with the result line
  // of a position without calculated variable: each keeps its own row and kind.
  QTest::newRow("unknown token next to a plain result")
      << ModelShape{{{"A", "X", "[Nowhere]*2"}}} << QStringList{"-1 Nowhere @X", "3 X @X", "4 A Total @-", "5 Price @-"}
      << kUnchanged << true << QStringList{"kept -1 Nowhere", "kept 3 X", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // Two unknown tokens share center, cost element and variable -1 and still keep one row each.
  QTest::newRow("two unknown tokens in one position")
      << ModelShape{{{"A", "X", "[Nowhere]*[Nobody]"}}}
      << QStringList{"-1 Nowhere @X", "-1 Nobody @X", "3 X @X", "4 A Total @-", "5 Price @-"} << kUnchanged << true
      << QStringList{"kept -1 Nowhere", "kept -1 Nobody", "kept 3 X", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // "[a]+" fails, so X gets only its result line, named after its cost element, and a appears
  // nowhere.
  QTest::newRow("failing formula gives no input lines")
      << ModelShape{{{"A", "X", "[a]+"}, {"A", "Y", "[b]"}}}
      << QStringList{"3 X @X", "1 b @Y", "3 Y @Y", "4 A Total @-", "5 Price @-"} << kUnchanged << true
      << QStringList{"kept 3 X", "kept 1 b", "kept 3 Y", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // The center Empty has no position and gets no total line.
  QTest::newRow("center without positions gets no total")
      << ModelShape{{{"A", "X", "[a]"}}, {}, {"Empty"}} << QStringList{"1 a @X", "3 X @X", "4 A Total @-", "5 Price @-"}
      << kUnchanged << true << QStringList{"kept 1 a", "kept 3 X", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // A stored model that holds one cost element twice in a center.
  QTest::newRow("cost element twice in one center, one token again")
      << ModelShape{{{"A", "X", "[a]*[b]"}, {"A", "X", "[b]+[c]"}}}
      << QStringList{"1 a @X", "1 b @X", "3 X @X", "1 c @X", "3 X @X", "4 A Total @-", "5 Price @-"} << kUnchanged
      << true
      << QStringList{"kept 1 a", "kept 1 b", "kept 3 X", "kept 1 c", "kept 3 X", "cleared 4 A Total",
                     "cleared 5 Price"}
      << 0;
  // Here and in the case above, tokens already listed for center A give no second line in the
  // second X position; only c is new, and each X result keeps its own row.
  QTest::newRow("cost element twice in one center, two tokens again")
      << ModelShape{{{"A", "X", "[a]*[b]"}, {"A", "X", "[b]+[c]+[a]"}}}
      << QStringList{"1 a @X", "1 b @X", "3 X @X", "1 c @X", "3 X @X", "4 A Total @-", "5 Price @-"} << kUnchanged
      << true
      << QStringList{"kept 1 a", "kept 1 b", "kept 3 X", "kept 1 c", "kept 3 X", "cleared 4 A Total",
                     "cleared 5 Price"}
      << 0;
  // Only the first calculated variable, First, names the result line.
  QTest::newRow("position with two calculated variables")
      << ModelShape{{{"A", "X", "[a]", true, {"First", "Second"}}}}
      << QStringList{"1 a @X", "3 First @X", "4 A Total @-", "5 Price @-"} << kUnchanged << true
      << QStringList{"kept 1 a", "kept 3 First", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // {Later} names the result of a later position and gives X no input line.
  QTest::newRow("calculated variable of a later position")
      << ModelShape{{{"A", "X", "{Later}"}, {"A", "Y", "[a]", true, {"Later"}}}}
      << QStringList{"3 X @X", "1 a @Y", "3 Later @Y", "4 A Total @-", "5 Price @-"} << kUnchanged << true
      << QStringList{"kept 3 X", "kept 1 a", "kept 3 Later", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // Every input and result row keeps its value; only the totals and the price are cleared.
  QTest::newRow("unchanged") << twoCenterModel() << kTwoCenterLines << kUnchanged << true
                             << QStringList{"kept 1 Weight",   "kept 0 Steel price",   "kept 3 Material sum",
                                            "kept 1 Hours",    "kept 0 Rate",          "kept 3 Labour",
                                            "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                                            "cleared 4 Assembly Total",  "cleared 5 Price"}
                             << 0;

  // Model changes between the runs.
  QTest::newRow("variable added")
      << twoCenterModel() << kTwoCenterLines
      << ModelChange([](World& w, auto, auto& p) { w.b.setFormula(p[1], "[Hours]*[Rate]+{Material sum}+[Setup]"); })
      << true
      << QStringList{"kept 1 Weight", "kept 0 Steel price", "kept 3 Material sum", "kept 1 Hours", "kept 0 Rate",
                     "new 1 Setup", "kept 3 Labour", "cleared 4 Machining total", "kept 0 Overhead rate",
                     "kept 3 Overhead", "cleared 4 Assembly Total", "cleared 5 Price"}
      << 0;
  // Steel price leaves the formula, so its row is deleted: one row.
  QTest::newRow("variable removed")
      << twoCenterModel() << kTwoCenterLines
      << ModelChange([](World& w, auto, auto& p) { w.b.setFormula(p[0], "[Weight]*2"); }) << true
      << QStringList{"kept 1 Weight", "kept 3 Material sum", "kept 1 Hours", "kept 0 Rate", "kept 3 Labour",
                     "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 1;
  // Hours now sits in the Material position, an identity with no row yet, so a new row is made
  // there and the old Hours row under Labour is deleted.
  QTest::newRow("variable moves to an earlier position")
      << twoCenterModel() << kTwoCenterLines
      << ModelChange([](World& w, auto, auto& p) { w.b.setFormula(p[0], "[Weight]*[Steel price]*[Hours]"); }) << true
      << QStringList{"kept 1 Weight", "kept 0 Steel price", "new 1 Hours", "kept 3 Material sum", "kept 0 Rate",
                     "kept 3 Labour", "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 1;
  // Labour's result line now names Labour sum and its variable: the old line with variable -1 is
  // deleted and a new row is made.
  QTest::newRow("calculated variable given later")
      << twoCenterModel() << kTwoCenterLines
      << ModelChange([](World& w, auto m, auto&) {
           w.b.calcVariable(m, w.centers["Machining"], w.ces["Labour"], "Labour sum");
         })
      << true
      << QStringList{"kept 1 Weight", "kept 0 Steel price", "kept 3 Material sum", "kept 1 Hours", "kept 0 Rate",
                     "new 3 Labour sum", "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 1;
  // Weight becomes a rate and its line is given adder 1 in the file; the row is kept with its
  // value, its type follows the variable, and the loop in generation requires adder 0.
  QTest::newRow("variable type changed")
      << twoCenterModel() << kTwoCenterLines << ModelChange([](World& w, auto, auto&) {
           w.b.db().exec("UPDATE Variables SET VariableType=0 WHERE VariableName='Weight'");
           w.b.db().exec("UPDATE Quote SET QuoteAdder=1 WHERE QuoteVariableName='Weight'");
         })
      << true
      << QStringList{"kept 0 Weight", "kept 0 Steel price", "kept 3 Material sum", "kept 1 Hours", "kept 0 Rate",
                     "kept 3 Labour", "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 0;
  // Nothing but the types: a manual entry becomes a rate and a rate a manual entry.
  QTest::newRow("only the type changed")
      << twoCenterModel() << kTwoCenterLines << ModelChange([](World& w, auto, auto&) {
           w.b.db().exec("UPDATE Variables SET VariableType=0 WHERE VariableName='Weight'");
           w.b.db().exec("UPDATE Variables SET VariableType=1 WHERE VariableName='Steel price'");
         })
      << true
      << QStringList{"kept 0 Weight", "kept 1 Steel price", "kept 3 Material sum", "kept 1 Hours", "kept 0 Rate",
                     "kept 3 Labour", "cleared 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 0;
  // The Labour position moves to Assembly with order 2, after Overhead; its three lines get new
  // rows there and the three old ones are deleted.
  QTest::newRow("position moved to another center")
      << twoCenterModel() << kTwoCenterLines << ModelChange([](World& w, auto, auto& p) {
           w.b.db().exec("UPDATE ModelWC SET ModelWCWCID=:WC, ModelWCOrder=2 WHERE ModelWCID=:ID",
                         {{":WC", w.centers["Assembly"]}, {":ID", p[1]}});
         })
      << true
      << QStringList{"kept 1 Weight", "kept 0 Steel price", "kept 3 Material sum", "cleared 4 Machining total",
                     "kept 0 Overhead rate", "kept 3 Overhead", "new 1 Hours", "new 0 Rate", "new 3 Labour",
                     "cleared 4 Assembly Total", "cleared 5 Price"}
      << 3;
  // The new unknown token gets a row of its own, and the result keeps its row.
  QTest::newRow("unknown token added to a plain result")
      << ModelShape{{{"A", "X", "2*3"}}} << QStringList{"3 X @X", "4 A Total @-", "5 Price @-"}
      << ModelChange([](World& w, auto, auto& p) { w.b.setFormula(p[0], "[Nowhere]*2"); }) << true
      << QStringList{"new -1 Nowhere", "kept 3 X", "cleared 4 A Total", "cleared 5 Price"} << 0;
  // X stops and Y starts counting into the total; generation checks this on the result lines at
  // indexes 1 and 3.
  QTest::newRow("adder flag changed")
      << ModelShape{{{"A", "X", "[a]"}, {"A", "Y", "[b]", false}}}
      << QStringList{"1 a @X", "3 X @X", "1 b @Y", "3 Y @Y", "4 A Total @-", "5 Price @-"}
      << ModelChange([](World& w, auto, auto& p) { w.b.setAdder(p[0], false), w.b.setAdder(p[1], true); }) << true
      << QStringList{"kept 1 a", "kept 3 X", "kept 1 b", "kept 3 Y", "cleared 4 A Total", "cleared 5 Price"} << 0;

  // Nothing to generate: the run writes nothing and the lines stay as they were.
  const QStringList allKept{"kept 1 Weight",   "kept 0 Steel price",      "kept 3 Material sum",
                            "kept 1 Hours",    "kept 0 Rate",             "kept 3 Labour",
                            "kept 4 Machining total", "kept 0 Overhead rate", "kept 3 Overhead",
                            "kept 4 Assembly Total",  "kept 5 Price"};
  // With no positions left there is nothing to generate: the run returns false and writes nothing,
  // so even the totals and the price keep their values.
  QTest::newRow("positions removed, centers left")
      << twoCenterModel() << kTwoCenterLines << ModelChange([](World& w, auto m, auto&) {
           w.b.db().exec("DELETE FROM ModelWC WHERE ModelWCModelID=:M", {{":M", m}});
         })
      << false << allKept << 0;
  QTest::newRow("positions and centers removed")
      << twoCenterModel() << kTwoCenterLines << ModelChange([](World& w, auto m, auto&) {
           w.b.db().exec("DELETE FROM ModelWC WHERE ModelWCModelID=:M", {{":M", m}});
           w.b.db().exec("DELETE FROM QuoteModelSetup WHERE ModelSModelID=:M", {{":M", m}});
         })
      << false << allKept << 0;
}

void TestBuildQuote::generation() {
  QFETCH(ModelShape, shape);
  QFETCH(QStringList, lines);
  QFETCH(ModelChange, change);
  QFETCH(bool, refreshed);
  QFETCH(QStringList, after);
  QFETCH(int, deleted);
  World w;
  std::vector<std::int64_t> positions;
  const std::int64_t m = w.build(shape, &positions);
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  QCOMPARE(brief(w, q), lines);
  checkOrderRunsFromOne(linesOf(q));

  fillValues(q);
  const auto before = linesOf(q);
  // Runs after fillValues, so the change may also write to the quote's lines, as "variable type
  // changed" does.
  if (change) change(w, m, positions);
  TQuoteCreator creator;
  QCOMPARE(generate(q, m, &creator), refreshed);
  const auto now = linesOf(q);
  checkOrderRunsFromOne(now);

  std::map<std::int64_t, Line> old;
  for (const Line& l : before) old[l.id] = l;
  QStringList got;
  std::set<std::int64_t> stillThere;
  for (const Line& l : now) {
    std::string state = "?";
    // A row not in the first run is new; neither "new-with-value" nor "?" (a kept row whose value
    // changed) appears in any expected list.
    if (!old.count(l.id)) state = l.value ? "new-with-value" : "new";
    else if (!l.value) state = "cleared";
    else if (l.value == old[l.id].value) state = "kept";
    stillThere.insert(l.id);
    got << QString::fromStdString(state + " " + std::to_string(l.type) + " " + l.name);
    // Input types -1, 0 and 1 must carry adder 0.
    if (l.type >= -1 && l.type <= 1) QCOMPARE(l.adder, 0);  // input lines never count into a total
  }
  QCOMPARE(got, after);

  std::vector<std::int64_t> gone;
  for (const Line& l : before)
    if (!stillThere.count(l.id)) gone.push_back(l.id);
  QCOMPARE(int(gone.size()), deleted);
  // On a refresh, the creator lists exactly the deleted ids.
  if (refreshed) QCOMPARE(creator.PendingLineIDs, gone);  // the deleted ids, in QuoteID order
  if (QTest::currentDataTag() == QLatin1String("adder flag changed")) {
    QCOMPARE(now[1].adder, 0);
    QCOMPARE(now[3].adder, 1);
  }
  if (!refreshed) {
    // A new quote of such a model gets no lines at all.
    const std::int64_t fresh = w.b.quote(m);
    // A new quote of a model without positions gets no lines and false.
    QVERIFY(!generate(fresh, m));
    QVERIFY(linesOf(fresh).empty());
  }
}

// ---- Failure halfway

void TestBuildQuote::failureRollsBack_data() {
  QTest::addColumn<bool>("refresh");
  QTest::newRow("new quote") << false;
  QTest::newRow("refresh") << true;
}

void TestBuildQuote::failureRollsBack() {
  QFETCH(bool, refresh);
  World w;
  std::vector<std::int64_t> positions;
  const std::int64_t m = w.build(twoCenterModel(), &positions);
  const std::int64_t q = w.b.quote(m);
  if (refresh) {
    QVERIFY(generate(q, m));
    fillValues(q);
    // Lines 1 and 3 change, then line 6 is a new input line.
    w.b.db().exec("UPDATE Variables SET VariableType=0 WHERE VariableName='Weight'");
    w.b.setAdder(positions[0], false);
    w.b.setFormula(positions[1], "[Hours]*[Rate]+{Material sum}+[Setup]");
  }
  // Every column of every line, by QuoteID, with NULL written apart from empty text, so that any
  // change shows.
  const auto dump = [q] {
    QStringList out;
    for (const Row& r : GlobalSettings.openDatabase().query(
             "SELECT * FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteID", {{":Q", q}})) {
      QString line;
      for (std::size_t i = 0; i < r.size(); ++i)
        line += QString::fromStdString(r.at(i).isNull() ? "NULL" : r.at(i).toText()) + "|";
      out << line;
    }
    return out;
  };
  const QStringList before = dump();
  // The trigger refuses any line inserted at order 6 or later: a new quote fails after five
  // inserts, and a refresh after its two updates.
  w.b.db().exec(
      "CREATE TRIGGER test_fail_halfway BEFORE INSERT ON Quote WHEN NEW.QuoteOrder >= 6 "
      "BEGIN SELECT RAISE(ABORT, 'insert refused by test'); END");

  TQuoteCreator c;
  c.Init(m);
  QVERIFY_THROWS_EXCEPTION(DbError, c.SaveQuoteVariables(w.b.db(), q, m));
  // The refused run undid every write it had made.
  QCOMPARE(dump(), before);

  // The database is usable again: nothing is left locked.
  w.b.db().exec("DROP TRIGGER test_fail_halfway");
  QVERIFY(generate(q, m));
  // 12 lines on a refresh (the 11 plus Setup) and 11 on a new quote.
  QCOMPARE(linesOf(q).size(), std::size_t(refresh ? 12 : 11));
}

// ---- Calculated variables belong to their model

// The trace of a model check and a refresh, as a package's preparation writes it for each
// quote, through a pipe as under a desktop launcher; the preparation in one call reads
// the model once, and does and writes what the two calls do.
void TestBuildQuote::checkAndRefreshTrace_data() {
  QTest::addColumn<bool>("inOneCall");
  QTest::newRow("check, then refresh") << false;
  QTest::newRow("preparation") << true;
}

void TestBuildQuote::checkAndRefreshTrace() {
  QFETCH(bool, inOneCall);
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  fillValues(q);
  std::string text;
  TQuoteCreator c;
  {
    // Captures output while it is in scope; the text is taken before the scope ends.
    orv::test::CapturedOutput out;
    c.Init(m);
    Database db = GlobalSettings.openDatabase();
    if (inOneCall) {
      // prepareQuote checks the model and refreshes the lines in one call.
      QVERIFY(c.prepareQuote(db, q));
    } else {
      QVERIFY(c.checkQuoteModel(db));
      QVERIFY(c.SaveQuoteVariables(db, q, m));
    }
    text = out.text();
  }
  // One entry per position of the complete model.
  QCOMPARE(c.ErrorList.size(), std::size_t(3));
  QCOMPARE(c.VariableList.size(), std::size_t(7));
  QVERIFY(c.PendingLineIDs.empty());
  QCOMPARE(brief(w, q), kTwoCenterLines);
  const auto lines = linesOf(q);  // the two totals and the price lost their values
  QCOMPARE(int(std::count_if(lines.begin(), lines.end(), [](const Line& l) { return !l.value; })), 3);
  // The first three blocks come from the model check, one per position; the rest come from the
  // refresh, each position's block followed by a bare header, and both ways must give the same
  // text.
  const QStringList expected{
      "******** NEW CALC *******",
      "Original formula: [Weight]*[Steel price]",
      "RPN formula: [Weight] [Steel price] *",
      "******** NEW CALC *******",
      "Original formula: [Hours]*[Rate]+{Material sum}",
      "RPN formula: [Hours] [Rate] * {Material sum} +",
      "******** NEW CALC *******",
      "Original formula: {Machining total}*[Overhead rate]",
      "RPN formula: {Machining total} [Overhead rate] *",
      "******** NEW CALC *******",
      "Original formula: [Weight]*[Steel price]",
      "RPN formula: [Weight] [Steel price] *",
      "******** NEW CALC *******",
      "******** NEW CALC *******",
      "Original formula: [Hours]*[Rate]+{Material sum}",
      "RPN formula: [Hours] [Rate] * {Material sum} +",
      "******** NEW CALC *******",
      "******** NEW CALC *******",
      "Original formula: {Machining total}*[Overhead rate]",
      "RPN formula: {Machining total} [Overhead rate] *",
      "******** NEW CALC *******",
      ""  // after the last line break
  };
  QCOMPARE(QString::fromStdString(text).split('\n'), expected);
}

void TestBuildQuote::calcVariableOfOwnModel() {
  World w;
  // Two models each name a result "Material sum" and a total "Machining total".
  const std::int64_t first = w.build(twoCenterModel(), nullptr, "First");
  // Read before the second build, which replaces these two names in w.vars with its own ids.
  const std::int64_t firstSum = w.vars["Material sum"], firstTotal = w.vars["Machining total"];
  const std::int64_t second = w.build(twoCenterModel(), nullptr, "Second");
  const std::int64_t secondSum = w.vars["Material sum"], secondTotal = w.vars["Machining total"];
  QVERIFY(firstSum != secondSum);

  const std::pair<std::int64_t, std::pair<std::int64_t, std::int64_t>> cases[] = {
      {first, {firstSum, firstTotal}}, {second, {secondSum, secondTotal}}};
  for (const auto& [model, ids] : cases) {
    const std::int64_t q = w.b.quote(model);
    QVERIFY(generate(q, model));
    const auto lines = linesOf(q);
    // Index 2 is the Material sum result and index 6 the Machining total line; each quote's lines
    // must name the ids of its own model.
    QCOMPARE(lines[2].name, std::string("Material sum"));
    QCOMPARE(lines[2].var, ids.first);
    QCOMPARE(lines[6].name, std::string("Machining total"));
    QCOMPARE(lines[6].var, ids.second);
  }
}

// ---- Line ids past 2^31 - 1 are held whole

void TestBuildQuote::refreshKeepsLineIdsBeyond32Bits() {
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  // The next line id is 2^31 + 1: a 32-bit id would turn negative and match nothing.
  w.b.db().exec("INSERT INTO Quote (QuoteID, QuoteSetupID) VALUES (2147483648, -5)");
  QVERIFY(generate(q, m));
  fillValues(q);
  const auto before = linesOf(q);
  // All of the quote's lines were made after that row.
  QVERIFY(before.front().id > 2147483647);
  QVERIFY(generate(q, m));
  const auto after = linesOf(q);
  QCOMPARE(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    QCOMPARE(after[i].id, before[i].id);
    // The totals and the price are cleared; every other line keeps its id and its value.
    if (after[i].type != 4 && after[i].type != 5) QCOMPARE(after[i].value, before[i].value);
  }
}

// An input line stores its variable's type number as the file holds it, also one outside
// the list and beyond 32 bits: 2^32 + 1 cut to 32 bits would be a manual entry, which
// the quote would then ask to be typed.
void TestBuildQuote::inputLineTakesTheWholeVariableType_data() {
  QTest::addColumn<qint64>("type");
  QTest::newRow("manual entry") << qint64(1);
  QTest::newRow("outside the list") << qint64(7);
  // 2^32 + 1 leaves 1 in its low 32 bits, a manual entry; 2^32 leaves 0, a rate; -2^32 - 1 leaves
  // all ones, -1.
  QTest::newRow("2^32 + 1") << qint64(4294967297);
  QTest::newRow("2^32") << qint64(4294967296);
  QTest::newRow("-2^32 - 1") << qint64(-4294967297);
}

void TestBuildQuote::inputLineTakesTheWholeVariableType() {
  QFETCH(qint64, type);
  World w;
  // Weight's type is set before the model is built.
  w.b.db().exec("UPDATE Variables SET VariableType=:T WHERE VariableName='Weight'", {{":T", type}});
  const std::int64_t m = w.build({{{"A", "X", "[Weight]*2"}}});
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  // The brief prints the stored number whole, such as "4294967297 Weight @X".
  QCOMPARE(brief(w, q), (QStringList{QString("%1 Weight @X").arg(type), "3 X @X", "4 A Total @-", "5 Price @-"}));
}

// ---- The lookup of an existing line

void TestBuildQuote::isLineExists_data() {
  QTest::addColumn<bool>("pending");
  QTest::addColumn<bool>("duplicate");  // a second row with the same identity, higher id
  QTest::addColumn<bool>("found");
  // The lookup is by quote, center, cost element and variable of the Material sum result.
  QTest::newRow("pending line") << true << false << true;
  QTest::newRow("already matched") << false << false << false;
  QTest::newRow("only the first of two rows counts") << false << true << false;
}

void TestBuildQuote::isLineExists() {
  QFETCH(bool, pending);
  QFETCH(bool, duplicate);
  QFETCH(bool, found);
  World w;
  const std::int64_t m = w.build(twoCenterModel());
  const std::int64_t q = w.b.quote(m);
  QVERIFY(generate(q, m));
  const auto lines = linesOf(q);
  // The Material sum result line, the third of the quote.
  const Line& sum = lines[2];
  std::int64_t copy = -1;
  if (duplicate) {
    // A second row with the same identity, QuoteVarType 3 and a higher id than sum.
    w.b.db().exec(
        "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVarType) "
        "VALUES (:Q, :WC, :CE, :V, 3)",
        {{":Q", q}, {":WC", sum.wc}, {":CE", sum.ce}, {":V", sum.var}});
    copy = std::int64_t(w.b.db().lastInsertId());
  }
  TQuoteCreator c;
  c.Init(m);
  for (const Line& l : lines)
    if (pending || l.id != sum.id) c.PendingLineIDs.push_back(l.id);
  if (copy != -1) c.PendingLineIDs.push_back(copy);
  const auto size = c.PendingLineIDs.size();

  // A found line is taken off the pending list and its id returned, otherwise -1; with a duplicate
  // only the first row, sum, is looked at, and since it is not pending, the pending copy is not
  // found either.
  QCOMPARE(c.isLineExists(w.b.db(), q, sum.wc, sum.ce, sum.var), found ? sum.id : std::int64_t(-1));
  QCOMPARE(c.PendingLineIDs.size(), found ? size - 1 : size);
  QCOMPARE(c.isLineExists(w.b.db(), q, sum.wc, sum.ce, sum.var), std::int64_t(-1));  // taken, or never free
  QCOMPARE(c.isLineExists(w.b.db(), q + 1, sum.wc, sum.ce, sum.var), std::int64_t(-1));  // another quote
}

// ---- Two programs on one file

namespace {

// The two-center model's quote, made before the model gained a position in «Assembly»:
// its preparation adds an input and a result line. Returns the model; `quote` is set.
std::int64_t quoteBeforeANewPosition(World& w, std::int64_t& quote) {
  const std::int64_t m = w.build(twoCenterModel());
  quote = w.b.quote(m);
  // QVERIFY returns void, so this helper, which returns a value, throws instead.
  if (!generate(quote, m)) throw std::runtime_error("no lines generated");
  // The new position in Assembly reads [Weight], which Assembly had not listed before.
  w.b.position(m, w.center("Assembly"), w.ce("Freight"), "[Weight]*2");
  return m;
}

// Weight gets a second input line under Freight, since tokens are listed once per center, and
// Freight's result follows, both before the Assembly total.
const QStringList kLinesWithFreight{
    "1 Weight @Material",  "0 Steel price @Material", "3 Material sum @Material", "1 Hours @Labour",
    "0 Rate @Labour",      "3 Labour @Labour",        "4 Machining total @-",     "0 Overhead rate @Overhead",
    "3 Overhead @Overhead", "1 Weight @Freight",      "3 Freight @Freight",       "4 Assembly Total @-",
    "5 Price @-"};

bool prepare(Database& db, std::int64_t quote, std::int64_t model, bool packagePreparation = true) {
  TQuoteCreator c;
  c.Init(model);
  // prepareQuote is called as a package's preparation does it, SaveQuoteVariables as a saved quote
  // header does.
  return packagePreparation ? c.prepareQuote(db, quote) : c.SaveQuoteVariables(db, quote, model);
}

}  // namespace

// A second program brings the same quote in line with its model while this one is at it
// (the package opened in both, say), its write falling between this one's start and its
// first write: every line stays once.
void TestBuildQuote::overlappingPreparations_data() {
  QTest::addColumn<bool>("packagePreparation");  // else the lines of a saved quote header
  QTest::newRow("package preparation") << true;
  QTest::newRow("quote header saved") << false;
}

void TestBuildQuote::overlappingPreparations() {
  QFETCH(bool, packagePreparation);
  World w;
  std::int64_t q = 0;
  const std::int64_t m = quoteBeforeANewPosition(w, q);
  // SecondProgram runs the same preparation on a connection of its own.
  test::SecondProgram second([&](Database& db) { prepare(db, q, m, packagePreparation); });
  Database db(w.tmp.database());
  QVERIFY(prepare(db, q, m, packagePreparation));
  // Confirms that the second program's preparation did run.
  QVERIFY(second.ran());
  // Each Freight line appears once, not once per program.
  QCOMPARE(brief(w, q), kLinesWithFreight);
}

// A second program holds the write lock while it prepares the same quote: the preparation
// waits for it and then finds its lines; or, held past the busy timeout, it is refused with
// the busy message and has written nothing.
void TestBuildQuote::preparationMeetsAProgramHoldingTheLock_data() {
  QTest::addColumn<int>("busyTimeoutMs");
  QTest::addColumn<int>("holdMs");  // after its write, before its commit
  QTest::addColumn<bool>("refused");
  QTest::newRow("released within the wait") << 5000 << 200 << false;
  QTest::newRow("held past the wait") << 100 << 2000 << true;
}

void TestBuildQuote::preparationMeetsAProgramHoldingTheLock() {
  QFETCH(int, busyTimeoutMs);
  QFETCH(int, holdMs);
  QFETCH(bool, refused);
  World w;
  std::int64_t q = 0;
  const std::int64_t m = quoteBeforeANewPosition(w, q);
  connectionSettings.busyTimeout = std::chrono::milliseconds(busyTimeoutMs);
  std::promise<void> holding;
  std::string otherFailed;
  // path is copied into the thread; everything else, the promise and otherFailed included, is
  // shared by reference.
  std::jthread other([&, path = w.tmp.database()] {
    bool held = false;
    try {
      Database db(path);
      // The transaction keeps the preparation's writes uncommitted, and the write lock held, until
      // t.commit() after the sleep.
      Transaction t(db);
      prepare(db, q, m);
      // Signals only after the lines are written, so the main thread meets a held lock.
      holding.set_value();
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      t.commit();
    } catch (const std::exception& e) {
      otherFailed = e.what();
      // A failure before the signal still sets the promise, so the wait below cannot hang; held
      // prevents a second set_value after the signal.
      if (!held) holding.set_value();
    }
  });
  holding.get_future().wait();
  std::string message;
  bool prepared = false;
  try {
    Database db(w.tmp.database());
    // With 5000 ms of wait and a 200 ms hold it waits, then finds the other's lines; with 100 ms
    // and a 2000 ms hold it throws DbBusy.
    prepared = prepare(db, q, m);
  } catch (const DbBusy& e) {
    message = e.what();
  }
  // Joined before the checks, so otherFailed is read only after the thread has ended.
  other.join();
  QCOMPARE(otherFailed, std::string());
  QCOMPARE(prepared, !refused);
  QCOMPARE(message.find("database is locked") != std::string::npos, refused);
  // Either way the file ends with the other program's lines, each once.
  QCOMPARE(brief(w, q), kLinesWithFreight);
}

QTEST_GUILESS_MAIN(TestBuildQuote)
#include "tst_buildquote.moc"
