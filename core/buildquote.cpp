#include "core/buildquote.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/Database.h"
#include "core/QuoteLineType.h"

namespace orv {
namespace {

// One row per cost element position of the model, centers and positions in model order;
// a center without positions gives one row whose ModelWC and CostElement columns are NULL.
constexpr const char* kModelQuery =
    "SELECT * FROM QuoteModelSetup LEFT JOIN ModelWC ON ModelSWCID=ModelWCWCID AND "
    "ModelWCModelID=ModelSModelID LEFT JOIN WC ON ModelSWCID=WC_ID LEFT JOIN CostElement ON "
    "ModelWCCostElement=CostElementID WHERE ModelSModelID=:ModelID "
    "ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC, ModelWCID ASC";

// The positions of the model with the names and ids of their calculated variables. A
// position linked to several calculated variables (or a center with several totals)
// gives several rows; the one with the lowest link id comes first.
constexpr const char* kLineQuery =
    "SELECT ModelWCID, ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCisAdder, "
    "ModelWCFormula, WC_Name, CostElementName, CEVars.VariableName as CEVariableName, "
    "CEVar.CalcVarVarID as CEVariableID, WCVars.VariableName as WCVariableName, "
    "WCVar.CalcVarVarID as WCVariableID FROM ModelWC "
    "LEFT JOIN QuoteModelSetup on ModelWCWCID=ModelSWCID "
    "LEFT JOIN CostElement on ModelWCCostElement=CostElementID "
    "LEFT JOIN WC on ModelWCWCID=WC_ID "
    "LEFT JOIN CalcVariable AS CEVar ON ModelSModelID=CEVar.CalcVarModel AND "
    "WC_ID=CEVar.CalcVarWC AND CostElementID=CEVar.CalcVarCE "
    "LEFT JOIN VariabLes AS CEVars ON CEVar.CalcVarVarID=CEVars.VariableID "
    "LEFT JOIN (SELECT * FROM CalcVariable WHERE CalcVarCE=-1) AS WCVar ON "
    "ModelSModelID=WCVar.CalcVarModel AND WC_ID=WCVar.CalcVarWC "
    "LEFT JOIN VariabLes as WCVars ON WCVar.CalcVarVarID=WCVars.VariableID "
    "WHERE ModelSModelID=:ModelID AND ModelWCModelID=:ModelID "
    "ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC, ModelWCID ASC, CEVar.CalcVarID ASC, "
    "WCVar.CalcVarID ASC";

constexpr const char* kExistingLines =
    "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVarType FROM Quote "
    "WHERE QuoteSetupID=:SetupID ORDER BY QuoteID ASC";

constexpr const char* kFindLine =
    "SELECT QuoteID FROM Quote WHERE QuoteSetupID=:SetupID AND QuoteWCID=:WCID AND "
    "QuoteCEID=:CEID AND QuoteVariable=:QVar ORDER BY QuoteID ASC LIMIT 1";

constexpr const char* kInsertInput =
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, :VarValue, :QVarType, False, False, :Order)";
// Also rewrites the type (the variable may have changed between rate and manual) and
// clears the price flag, so a matched row is a proper input line afterwards.
constexpr const char* kUpdateInput =
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteVarType=:QVarType, "
    "QuoteAdder=:Adder, QuoteOrder=:Order WHERE QuoteID=:QuoteID";
constexpr const char* kInsertResult =
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, Null, :QVarType, :Adder, False, :Order)";
constexpr const char* kUpdateResult =
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteAdder=:Adder, "
    "QuoteVarType=:QVarType, QuoteOrder=:Order WHERE QuoteID=:QuoteID";
constexpr const char* kInsertTotal =
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, Null, :QVarType, False, False, :Order)";
constexpr const char* kUpdateTotal =
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
    "QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, QuoteOrder=:Order WHERE QuoteID=:QuoteID";
constexpr const char* kUpdateLastTotal =
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteAdder=:Adder, "
    "QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, QuoteOrder=:Order WHERE QuoteID=:QuoteID";
constexpr const char* kUpdatePrice =
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableValue=:QVarValue, QuoteAdder=:Adder, "
    "QuoteOrder=:Order WHERE QuoteID=:QuoteID";
constexpr const char* kDeleteLine = "DELETE FROM Quote WHERE QuoteID=:QuoteID";

// What a line is for matching: a line matches only a line of its own kind, and the
// three input types are one kind (a variable may have changed its type).
enum class LineKind { Input, Result, Total, Price, Other };

LineKind kindOf(std::int64_t storedType) {
  switch (quoteLineTypeOf(storedType)) {
    case QuoteLineType::UnknownVariable:
    case QuoteLineType::RateInput:
    case QuoteLineType::ManualInput: return LineKind::Input;
    case QuoteLineType::Result: return LineKind::Result;
    case QuoteLineType::CenterTotal: return LineKind::Total;
    case QuoteLineType::Price: return LineKind::Price;
    default: return LineKind::Other;
  }
}

// A stored id column as SQL equality sees it: NULL, text and reals that are no whole
// number in range match nothing.
std::optional<std::int64_t> idOf(const Value& v) {
  if (v.isInteger()) return v.toInt();
  if (v.isReal()) {
    const double d = v.toDouble();
    // Checked before the cast: converting an out-of-range double is undefined.
    if (d >= -9.0e18 && d <= 9.0e18 && d == std::trunc(d)) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// The quote's lines as they were before the refresh, matched in memory. A line matches
// an existing line of the same center, cost element and variable and of the same kind
// (input, result, total, price). Where several existing lines share all four, the n-th
// line written takes the n-th of them in QuoteID order, so a refresh keeps every row.
class LineMatcher {
 public:
  explicit LineMatcher(const Rows& rows) {
    ids_.reserve(rows.size());
    for (const Row& r : rows) {
      const std::size_t index = ids_.size();
      ids_.push_back(r.at(0).toInt());
      const auto wc = idOf(r.at(1)), ce = idOf(r.at(2)), var = idOf(r.at(3)), type = idOf(r.at(4));
      if (!wc || !ce || !var || !type || kindOf(*type) == LineKind::Other) continue;
      free_[Key{*wc, *ce, *var, kindOf(*type)}].push_back(index);
    }
    matched_.assign(ids_.size(), false);
  }

  const std::vector<std::int64_t>& ids() const { return ids_; }

  // The id of the first free matching line, now taken; -1 when none is free.
  std::int64_t take(std::int64_t wc, std::int64_t ce, std::int64_t var, LineKind kind) {
    auto it = free_.find(Key{wc, ce, var, kind});
    if (it == free_.end() || it->second.empty()) return -1;
    const std::size_t index = it->second.front();
    it->second.pop_front();
    matched_[index] = true;
    return ids_[index];
  }

  // The ids never taken, in QuoteID order.
  std::vector<std::int64_t> pending() const {
    std::vector<std::int64_t> left;
    for (std::size_t i = 0; i < ids_.size(); ++i)
      if (!matched_[i]) left.push_back(ids_[i]);
    return left;
  }

 private:
  using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t, LineKind>;
  std::vector<std::int64_t> ids_;
  std::vector<bool> matched_;
  std::map<Key, std::deque<std::size_t>> free_;
};

// One cost element position of the model. The model query fills the first five
// fields; the line-generation query fills all.
struct Position {
  std::int64_t id = 0;     // ModelWCID
  std::int64_t model = 0;  // ModelWCModelID
  std::int64_t wc = 0;
  std::int64_t ce = 0;
  std::string formula;
  bool adder = false;
  std::string name;           // its calculated variable's name, else the cost element's
  std::int64_t variable = -1; // its calculated variable, or -1
  std::string centerName;     // the center's calculated variable's name, else WC_Name + " Total"
  std::int64_t centerVariable = -1;
};

Position positionOf(const Row& r) {
  Position p;
  p.id = r.integer("ModelWCID");
  p.model = r.integer("ModelWCModelID");
  p.wc = r.integer("ModelWCWCID");
  p.ce = r.integer("ModelWCCostElement");
  p.formula = r.text("ModelWCFormula");
  return p;
}

// The rows of the model query that are positions (a center without positions has none).
std::vector<Position> readModelPositions(Database& db, std::int64_t modelId) {
  std::vector<Position> positions;
  for (const Row& r : db.query(kModelQuery, {{":ModelID", modelId}}))
    if (!r.isNull("ModelWCID")) positions.push_back(positionOf(r));
  return positions;
}

std::vector<Position> readPositions(Database& db, std::int64_t modelId) {
  std::vector<Position> positions;
  std::set<std::int64_t> seen;
  for (const Row& r : db.query(kLineQuery, {{":ModelID", modelId}})) {
    // A position comes once, with the first of its rows: further rows are further
    // links to calculated variables (or a center listed twice in the model).
    Position p = positionOf(r);
    if (!seen.insert(p.id).second) continue;
    p.adder = r.integer("ModelWCisAdder") != 0;
    if (!r.isNull("CEVariableName")) {
      p.name = r.text("CEVariableName");
      p.variable = r.integer("CEVariableID");
    } else {
      p.name = r.text("CostElementName");
    }
    if (!r.isNull("WCVariableName")) {
      p.centerName = r.text("WCVariableName");
      p.centerVariable = r.integer("WCVariableID");
    } else {
      p.centerName = r.text("WC_Name") + " Total";
    }
    positions.push_back(std::move(p));
  }
  return positions;
}

// Writes the lines of one quote in emission order, numbering them from 1.
class LineWriter {
 public:
  LineWriter(Database& db, std::int64_t quoteId, LineMatcher& matcher)
      : quote_(quoteId),
        matcher_(matcher),
        insertInput_(db.prepare(kInsertInput)),
        updateInput_(db.prepare(kUpdateInput)),
        insertResult_(db.prepare(kInsertResult)),
        updateResult_(db.prepare(kUpdateResult)),
        insertTotal_(db.prepare(kInsertTotal)),
        updateTotal_(db.prepare(kUpdateTotal)),
        updateLastTotal_(db.prepare(kUpdateLastTotal)),
        updatePrice_(db.prepare(kUpdatePrice)) {}

  void input(const Position& p, const TVariables& v) {
    const std::int64_t id = matcher_.take(p.wc, p.ce, v.VariableID, LineKind::Input);
    const std::string name = TFormulaDecode::StripBrackets(v.Token);
    ++order_;
    if (id < 0) {
      insertInput_.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", p.ce)
          .bind(":QVar", v.VariableID).bind(":QVarName", name).bind(":VarValue", nullptr)
          .bind(":QVarType", stored(inputLineType(v.VariableType))).bind(":Order", order_).exec();
    } else {
      updateInput_.bind(":SetupID", quote_).bind(":QVarName", name)
          .bind(":QVarType", stored(inputLineType(v.VariableType))).bind(":Adder", false).bind(":Order", order_)
          .bind(":QuoteID", id).exec();
    }
  }

  void result(const Position& p) {
    const std::int64_t id = matcher_.take(p.wc, p.ce, p.variable, LineKind::Result);
    ++order_;
    if (id < 0) {
      insertResult_.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", p.ce)
          .bind(":QVar", p.variable).bind(":QVarName", p.name).bind(":QVarType", stored(QuoteLineType::Result))
          .bind(":Adder", p.adder).bind(":Order", order_).exec();
    } else {
      updateResult_.bind(":SetupID", quote_).bind(":QVarName", p.name).bind(":Adder", p.adder)
          .bind(":QVarType", stored(QuoteLineType::Result)).bind(":Order", order_).bind(":QuoteID", id).exec();
    }
  }

  // The total of the center of `p` (its last position); `last` for the model's last center.
  void total(const Position& p, bool last) {
    const std::int64_t id = matcher_.take(p.wc, -1, p.centerVariable, LineKind::Total);
    ++order_;
    if (id < 0) {
      Statement& st = last ? insertResult_ : insertTotal_;
      st.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", -1)
          .bind(":QVar", p.centerVariable).bind(":QVarName", p.centerName).bind(":QVarType", stored(QuoteLineType::CenterTotal))
          .bind(":Order", order_);
      if (last) st.bind(":Adder", false);
      st.exec();
    } else {
      Statement& st = last ? updateLastTotal_ : updateTotal_;
      st.bind(":SetupID", quote_).bind(":QVarName", p.centerName).bind(":QVarValue", nullptr)
          .bind(":QVarType", stored(QuoteLineType::CenterTotal)).bind(":Order", order_).bind(":QuoteID", id);
      if (last) st.bind(":Adder", false);
      st.exec();
    }
  }

  void price() {
    const std::int64_t id = matcher_.take(-1, -1, -1, LineKind::Price);
    ++order_;
    if (id < 0) {
      insertResult_.bind(":SetupID", quote_).bind(":WCID", -1).bind(":CEID", -1).bind(":QVar", -1)
          .bind(":QVarName", "Price").bind(":QVarType", stored(QuoteLineType::Price)).bind(":Adder", false)
          .bind(":Order", order_).exec();
    } else {
      updatePrice_.bind(":SetupID", quote_).bind(":QVarValue", nullptr).bind(":Adder", false)
          .bind(":Order", order_).bind(":QuoteID", id).exec();
    }
  }

 private:
  std::int64_t quote_;
  LineMatcher& matcher_;
  std::int32_t order_ = 0;
  Statement insertInput_, updateInput_, insertResult_, updateResult_, insertTotal_, updateTotal_,
      updateLastTotal_, updatePrice_;
};

// VariableID and VariableType by name, as the lookup by name answers them (the first
// row with that exact name), read in one pass instead of one query per token.
using VariableIndex = std::unordered_map<std::string, std::pair<std::int64_t, std::int32_t>>;

VariableIndex readVariables(Database& db) {
  VariableIndex index;
  for (const Row& r : db.query("SELECT VariableID, VariableName, VariableType FROM Variables "
                               "WHERE typeof(VariableName)='text' ORDER BY VariableID ASC"))
    index.try_emplace(r.at(1).toText(), r.at(0).toInt(), static_cast<std::int32_t>(r.at(2).toInt()));
  return index;
}

// The variable list of the given positions, and the position each entry belongs to.
struct VariableListing {
  std::vector<TVariables> list;
  std::vector<std::int64_t> positions;
};

VariableListing listVariables(Database& db, const std::vector<Position>& positions) {
  VariableListing out;
  std::optional<VariableIndex> variables;  // read on the first token
  std::set<std::pair<std::int64_t, std::string>> listed;  // (center, token), as checkDuplicate
  for (const Position& p : positions) {
    TFormulaDecode decoder(p.formula);
    if (!decoder.CheckFormula()) continue;
    for (std::string& token : decoder.GetTokens()) {
      if (token.front() != '[' && token.front() != '{') continue;
      if (!listed.emplace(p.wc, token).second) continue;
      if (!variables) variables = readVariables(db);
      TVariables v;
      if (auto it = variables->find(TFormulaDecode::StripBrackets(token)); it != variables->end()) {
        v.VariableID = it->second.first;
        v.VariableType = it->second.second;
      }
      v.Token = std::move(token);
      v.ModelID = p.model;
      v.WCID = p.wc;
      v.CEID = p.ce;
      out.list.push_back(std::move(v));
      out.positions.push_back(p.id);
    }
  }
  return out;
}

}  // namespace

void TQuoteCreator::Init(std::int64_t modelId) { ModelID = modelId; }

bool TQuoteCreator::checkQuoteModel(Database& db) {
  ErrorList.clear();
  const Rows rows = db.query(kModelQuery, {{":ModelID", ModelID}});
  bool complete = !rows.empty();
  for (const Row& r : rows) {
    TQuoteErrorList e;
    e.HasError = !TFormulaDecode(r.text("ModelWCFormula")).CheckFormula();
    e.ErrorKind = e.HasError ? 1 : 0;
    if (e.HasError) complete = false;
    e.WCID = r.integer("ModelSWCID");
    e.WCName = r.text("WC_Name");
    e.CEID = r.integer("ModelWCCostElement");
    e.CEName = r.text("CostElementName");
    ErrorList.push_back(std::move(e));
  }
  return complete;
}

void TQuoteCreator::getVariableList(Database& db) {
  VariableListing listing = listVariables(db, readModelPositions(db, ModelID));
  VariableList = std::move(listing.list);
  VariablePositions = std::move(listing.positions);
}

bool TQuoteCreator::checkDuplicate(std::int64_t wcId, const std::string& token) const {
  return std::any_of(VariableList.begin(), VariableList.end(),
                     [&](const TVariables& v) { return v.WCID == wcId && v.Token == token; });
}

std::int64_t TQuoteCreator::isLineExists(Database& db, std::int64_t quoteId, std::int64_t wcId,
                                         std::int64_t ceId, std::int64_t variableId) {
  const auto row = db.queryOne(
      kFindLine, {{":SetupID", quoteId}, {":WCID", wcId}, {":CEID", ceId}, {":QVar", variableId}});
  if (!row) return -1;
  const std::int64_t id = row->at(0).toInt();
  auto it = std::find(PendingLineIDs.begin(), PendingLineIDs.end(), id);
  if (it == PendingLineIDs.end()) return -1;
  PendingLineIDs.erase(it);
  return id;
}

bool TQuoteCreator::SaveQuoteVariables(Database& db, std::int64_t quoteId, std::int64_t modelId) {
  // Everything is read and materialised before the write starts.
  const std::vector<Position> positions = readPositions(db, modelId);
  // The line-generation query holds the same positions in the same order as the model
  // query, so for the model given to Init it serves the variable list too.
  VariableListing listing =
      listVariables(db, modelId == ModelID ? positions : readModelPositions(db, ModelID));
  VariableList = std::move(listing.list);
  VariablePositions = std::move(listing.positions);
  LineMatcher matcher(db.query(kExistingLines, {{":SetupID", quoteId}}));
  PendingLineIDs = matcher.ids();
  if (positions.empty()) return false;

  // Input lines of each position: the entries of the variable list first used there.
  std::unordered_map<std::int64_t, std::vector<std::size_t>> inputsAt;
  for (std::size_t i = 0; i < VariableList.size(); ++i)
    if (VariableList[i].VariableType != 2) inputsAt[VariablePositions[i]].push_back(i);

  Transaction transaction(db);
  {
    LineWriter writer(db, quoteId, matcher);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const Position& p = positions[i];
      if (auto it = inputsAt.find(p.id); it != inputsAt.end())
        for (std::size_t e : it->second) writer.input(p, VariableList[e]);
      writer.result(p);
      const bool lastPosition = i + 1 == positions.size();
      if (lastPosition || positions[i + 1].wc != p.wc) writer.total(p, lastPosition);
    }
    writer.price();

    Statement remove = db.prepare(kDeleteLine);
    for (std::int64_t id : matcher.pending()) remove.bind(":QuoteID", id).exec();
  }
  transaction.commit();
  PendingLineIDs = matcher.pending();
  return true;
}

}  // namespace orv
