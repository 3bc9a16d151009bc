#include "core/buildquote.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

// A model is read one table at a time, each filtered by the model, and joined in memory.
// In SQL, the joins of ModelWC with QuoteModelSetup and of positions with CalcVariable are
// on columns no index covers: without an index of SQLite's own making they scan the whole
// table, every model of the file, once per row of the other side. WC, CostElement and
// Variables are joined on their keys, which needs no index.

// The centers of the model in model order (its QuoteModelSetup rows).
constexpr const char* kCentersQuery =
    "SELECT ModelSWCID, ModelSWCOrder, WC_Name FROM QuoteModelSetup LEFT JOIN WC ON ModelSWCID=WC_ID "
    "WHERE ModelSModelID=:ModelID ORDER BY ModelSWCOrder ASC, ModelSID ASC";

// The positions of the model in their order within a center.
constexpr const char* kPositionsQuery =
    "SELECT ModelWCID, ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, ModelWCisAdder, "
    "WC_ID, WC_Name, CostElementID, CostElementName FROM ModelWC "
    "LEFT JOIN WC ON ModelWCWCID=WC_ID LEFT JOIN CostElement ON ModelWCCostElement=CostElementID "
    "WHERE ModelWCModelID=:ModelID ORDER BY ModelWCOrder ASC, ModelWCID ASC";

// The calculated variables naming the model's results (CalcVarCE a cost element) and
// totals (CalcVarCE -1), with their names.
constexpr const char* kLinksQuery =
    "SELECT CalcVarWC, CalcVarCE, CalcVarVarID, VariableName FROM CalcVariable "
    "LEFT JOIN Variables ON CalcVarVarID=VariableID WHERE CalcVarModel=:ModelID ORDER BY CalcVarID ASC";

// With what an update may set, so that a line that already reads as the model wants it
// is left alone.
constexpr const char* kExistingLines =
    "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVarType, QuoteSetupID, QuoteVariableName, "
    "QuoteVariableValue IS NULL, QuoteAdder, QuoteOrder FROM Quote WHERE QuoteSetupID=:SetupID ORDER BY QuoteID ASC";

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

// What an update of a matched line sets, as bound; a column it leaves is none.
struct LineUpdate {
  std::optional<Value> name, type, adder;
  bool clearsValue = false;  // sets QuoteVariableValue to NULL
  std::int64_t order = 0;
};

// A line of the quote as it was before the refresh.
struct StoredLine {
  std::int64_t id = 0;
  Value setup, name, type, adder, order;
  bool valueIsNull = false;

  // True when `update` would leave the line as it is: every column it sets holds the
  // bound value already, of the same storage class.
  bool holds(std::int64_t quote, const LineUpdate& update) const {
    auto same = [](const Value& stored, const Value& bound) { return stored.variant() == bound.variant(); };
    return same(setup, Value(quote)) && same(order, Value(update.order)) && (!update.name || same(name, *update.name)) &&
           (!update.type || same(type, *update.type)) && (!update.adder || same(adder, *update.adder)) &&
           (!update.clearsValue || valueIsNull);
  }
};

// The quote's lines as they were before the refresh, matched in memory. A line matches
// an existing line of the same center, cost element and variable and of the same kind
// (input, result, total, price). Where several existing lines share all four, the n-th
// line written takes the n-th of them in QuoteID order, so a refresh keeps every row.
class LineMatcher {
 public:
  LineMatcher(Database& db, std::int64_t quoteId) {
    db.forEachRow(kExistingLines, {{":SetupID", quoteId}}, [&](const RowView& r) {
      // A name stored other than as text (a blob, say) is rewritten, even with the same bytes.
      lines_.push_back({r.integer(0), r.value(5), r.isText(6) ? r.value(6) : Value(), r.value(4), r.value(8),
                        r.value(9), r.integer(7) != 0});
      keys_.push_back(keyOf(r));
    });
    matched_.assign(lines_.size(), false);
    next_.assign(lines_.size(), kNone);
    // Backwards, so that each chain of free lines runs in QuoteID order.
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (!keys_[i]) continue;
      auto [it, added] = free_.try_emplace(*keys_[i], i);
      if (!added) next_[i] = std::exchange(it->second, i);
    }
  }

  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> ids;
    ids.reserve(lines_.size());
    for (const StoredLine& l : lines_) ids.push_back(l.id);
    return ids;
  }

  // The first free matching line, now taken; none when no line is free.
  const StoredLine* take(std::int64_t wc, std::int64_t ce, std::int64_t var, LineKind kind) {
    auto it = free_.find(Key{wc, ce, var, kind});
    if (it == free_.end() || it->second == kNone) return nullptr;
    const std::size_t index = it->second;
    it->second = next_[index];
    matched_[index] = true;
    return &lines_[index];
  }

  // The ids never taken, in QuoteID order.
  std::vector<std::int64_t> pending() const {
    std::vector<std::int64_t> left;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (!matched_[i]) left.push_back(lines_[i].id);
    return left;
  }

 private:
  struct Key {
    std::int64_t wc, ce, var;
    LineKind kind;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<std::int64_t>()(k.wc);
      for (std::int64_t v : {k.ce, k.var, static_cast<std::int64_t>(k.kind)})
        h = h * 1000003 ^ std::hash<std::int64_t>()(v);
      return h;
    }
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The identity of a stored line; none when some part of it can equal no id.
  static std::optional<Key> keyOf(const RowView& r) {
    const auto wc = idOf(r.value(1)), ce = idOf(r.value(2)), var = idOf(r.value(3)), type = idOf(r.value(4));
    if (!wc || !ce || !var || !type || kindOf(*type) == LineKind::Other) return std::nullopt;
    return Key{*wc, *ce, *var, kindOf(*type)};
  }

  std::vector<StoredLine> lines_;
  std::vector<std::optional<Key>> keys_;
  std::vector<bool> matched_;
  // The first free line of each identity and kind, and after each line the next line of
  // the same (kNone at the end): a chain per identity, in QuoteID order.
  std::unordered_map<Key, std::size_t, KeyHash> free_;
  std::vector<std::size_t> next_;
};

// One cost element position of the model.
struct Position {
  std::int64_t id = 0;     // ModelWCID
  std::int64_t model = 0;  // ModelWCModelID
  std::int64_t wc = 0;
  std::int64_t ce = 0;
  std::string formula;
  std::string ceName;         // CostElementName
  bool adder = false;
  std::string name;           // its calculated variable's name, else the cost element's
  std::int64_t variable = -1; // its calculated variable, or -1
  std::string centerName;     // the center's calculated variable's name, else WC_Name + " Total"
  std::int64_t centerVariable = -1;
};

// One row of the model check: a position under one of the model's centers, or a center
// of the model without positions (no position). It points into the ModelTables it came
// from.
struct ModelRow {
  std::int64_t wc = 0;  // ModelSWCID
  const std::string* wcName = nullptr;
  const Position* position = nullptr;
};

// A calculated variable linked to a result or a total: its id and name, none when the
// variable's row (or its name) is gone.
struct Link {
  std::int64_t variable = 0;
  std::optional<std::string> name;
};

// The centers, positions and calculated-variable links of one model, each table read
// once. Both views list rows in the order of "ORDER BY ModelSWCOrder, ModelWCOrder,
// ModelWCID" over the joined rows, centers of equal order included.
class ModelTables {
 public:
  ModelTables(Database& db, std::int64_t modelId) {
    readCenters(db, modelId);
    readPositions(db, modelId);
    readLinks(db, modelId);
  }

  // One row per position under each QuoteModelSetup row of its center, and one row for
  // each such row without positions.
  std::vector<ModelRow> modelRows() const {
    std::vector<ModelRow> rows;
    std::vector<Ranked> ranks;
    for (const Center& c : centers_) {
      const auto it = c.id ? positionsOf_.find(*c.id) : positionsOf_.end();
      if (it == positionsOf_.end()) {
        ranks.push_back({c.rank, 0, rows.size()});
        rows.push_back({c.storedId, &c.name, nullptr});
        continue;
      }
      for (std::size_t i : it->second) {
        ranks.push_back({c.rank, i + 1, rows.size()});
        rows.push_back({c.storedId, &c.name, &positions_[i]});
      }
    }
    std::vector<ModelRow> out;
    out.reserve(rows.size());
    for (std::size_t i : inOrder(std::move(ranks))) out.push_back(rows[i]);
    return out;
  }

  // Every position whose center the model holds, once, with the names of its result and
  // of its center's total. Takes the positions out of the tables.
  std::vector<Position> linePositions() && {
    std::unordered_map<std::int64_t, std::size_t> centerRank;  // the first row of each center
    for (const Center& c : centers_)
      if (c.id) centerRank.try_emplace(*c.id, c.rank);
    std::vector<Ranked> ranks;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      const auto rank = joins_[i].wc ? centerRank.find(*joins_[i].wc) : centerRank.end();
      if (rank != centerRank.end()) ranks.push_back({rank->second, i, i});
    }
    std::vector<Position> out;
    out.reserve(ranks.size());
    for (std::size_t i : inOrder(std::move(ranks))) out.push_back(named(i));
    return out;
  }

 private:
  struct Center {
    std::optional<std::int64_t> id;  // none when ModelSWCID matches no center id
    std::int64_t storedId = 0;       // as read, NULL as 0
    std::string name;
    std::size_t rank = 0;            // place by ModelSWCOrder; equal orders share one
  };

  // What a position's row joins with.
  struct Join {
    std::optional<std::int64_t> wc;  // ModelWCWCID, when it can match a center
    bool centerRow = false;          // the center's WC row exists
    bool costElementRow = false;     // the cost element's row exists
    std::string centerName;          // WC_Name
  };

  struct Ranked {
    std::size_t center;    // rank of the center row
    std::size_t position;  // place by ModelWCOrder, ModelWCID; 0 before every position
    std::size_t row;       // the row it stands for
  };

  // The rows by center rank, then position.
  static std::vector<std::size_t> inOrder(std::vector<Ranked> ranks) {
    std::stable_sort(ranks.begin(), ranks.end(), [](const Ranked& a, const Ranked& b) {
      return std::tie(a.center, a.position) < std::tie(b.center, b.position);
    });
    std::vector<std::size_t> rows;
    rows.reserve(ranks.size());
    for (const Ranked& r : ranks) rows.push_back(r.row);
    return rows;
  }

  void readCenters(Database& db, std::int64_t modelId) {
    Value previousOrder;
    db.forEachRow(kCentersQuery, {{":ModelID", modelId}}, [&](const RowView& r) {
      Value order = r.value(1);
      const bool tie = !centers_.empty() && order.variant() == previousOrder.variant();
      const std::size_t rank = centers_.empty() ? 0 : centers_.back().rank + (tie ? 0 : 1);
      centers_.push_back({idOf(r.value(0)), r.integer(0), r.text(2), rank});
      previousOrder = std::move(order);
    });
  }

  void readPositions(Database& db, std::int64_t modelId) {
    db.forEachRow(kPositionsQuery, {{":ModelID", modelId}}, [&](const RowView& r) {
      Position p;
      p.id = r.integer(0);
      p.model = r.integer(1);
      p.wc = r.integer(2);
      p.ce = r.integer(3);
      p.formula = r.text(4);
      p.ceName = r.text(9);
      p.adder = r.integer(5) != 0;
      Join j{idOf(r.value(2)), !r.isNull(6), !r.isNull(8), r.text(7)};
      if (j.wc) positionsOf_[*j.wc].push_back(positions_.size());
      positions_.push_back(std::move(p));
      joins_.push_back(std::move(j));
    });
  }

  // The first link (by CalcVarID) of each result and of each total.
  void readLinks(Database& db, std::int64_t modelId) {
    db.forEachRow(kLinksQuery, {{":ModelID", modelId}}, [&](const RowView& r) {
      const auto wc = idOf(r.value(0)), ce = idOf(r.value(1));
      if (!wc || !ce) return;
      Link link{r.integer(2), std::nullopt};
      if (!r.isNull(3)) link.name = r.text(3);
      if (*ce == -1) totalLinks_.try_emplace(*wc, link);
      resultLinks_.try_emplace({*wc, *ce}, std::move(link));
    });
  }

  // Position i, taken out, with the names of its result and its center's total. A link
  // counts only where the center's and the cost element's rows exist, as it is matched
  // with their ids.
  Position named(std::size_t i) {
    Position p = std::move(positions_[i]);
    Join& j = joins_[i];
    const Link* result = nullptr;
    const Link* total = nullptr;
    if (j.centerRow && j.costElementRow)
      if (auto it = resultLinks_.find({p.wc, p.ce}); it != resultLinks_.end()) result = &it->second;
    if (j.centerRow)
      if (auto it = totalLinks_.find(p.wc); it != totalLinks_.end()) total = &it->second;
    if (result && result->name) {
      p.name = *result->name;
      p.variable = result->variable;
    } else {
      p.name = p.ceName;
    }
    if (total && total->name) {
      p.centerName = *total->name;
      p.centerVariable = total->variable;
    } else {
      p.centerName = std::move(j.centerName) + " Total";
    }
    return p;
  }

  std::vector<Center> centers_;      // in ModelSWCOrder
  std::vector<Position> positions_;  // in ModelWCOrder, ModelWCID
  std::vector<Join> joins_;          // of each position
  std::unordered_map<std::int64_t, std::vector<std::size_t>> positionsOf_;  // center -> positions
  std::map<std::pair<std::int64_t, std::int64_t>, Link> resultLinks_;       // (center, cost element)
  std::unordered_map<std::int64_t, Link> totalLinks_;                       // center
};

// The positions of the model rows (a center without positions has none).
std::vector<Position> modelPositions(const std::vector<ModelRow>& rows) {
  std::vector<Position> positions;
  positions.reserve(rows.size());
  for (const ModelRow& r : rows)
    if (r.position) positions.push_back(*r.position);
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
    const StoredLine* line = matcher_.take(p.wc, p.ce, v.VariableID, LineKind::Input);
    const std::string name = TFormulaDecode::StripBrackets(v.Token);
    const std::int64_t type = stored(inputLineType(v.VariableType));
    ++order_;
    if (!line) {
      insertInput_.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", p.ce)
          .bind(":QVar", v.VariableID).bind(":QVarName", name).bind(":VarValue", nullptr)
          .bind(":QVarType", type).bind(":Order", order_).exec();
    } else if (!line->holds(quote_, {name, type, false, false, order_})) {
      updateInput_.bind(":SetupID", quote_).bind(":QVarName", name).bind(":QVarType", type).bind(":Adder", false)
          .bind(":Order", order_).bind(":QuoteID", line->id).exec();
    }
  }

  void result(const Position& p) {
    const StoredLine* line = matcher_.take(p.wc, p.ce, p.variable, LineKind::Result);
    const std::int64_t type = stored(QuoteLineType::Result);
    ++order_;
    if (!line) {
      insertResult_.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", p.ce)
          .bind(":QVar", p.variable).bind(":QVarName", p.name).bind(":QVarType", type)
          .bind(":Adder", p.adder).bind(":Order", order_).exec();
    } else if (!line->holds(quote_, {p.name, type, p.adder, false, order_})) {
      updateResult_.bind(":SetupID", quote_).bind(":QVarName", p.name).bind(":Adder", p.adder)
          .bind(":QVarType", type).bind(":Order", order_).bind(":QuoteID", line->id).exec();
    }
  }

  // The total of the center of `p` (its last position); `last` for the model's last center.
  void total(const Position& p, bool last) {
    const StoredLine* line = matcher_.take(p.wc, -1, p.centerVariable, LineKind::Total);
    const std::int64_t type = stored(QuoteLineType::CenterTotal);
    ++order_;
    if (!line) {
      Statement& st = last ? insertResult_ : insertTotal_;
      st.bind(":SetupID", quote_).bind(":WCID", p.wc).bind(":CEID", -1)
          .bind(":QVar", p.centerVariable).bind(":QVarName", p.centerName).bind(":QVarType", type)
          .bind(":Order", order_);
      if (last) st.bind(":Adder", false);
      st.exec();
    } else if (!line->holds(quote_, {p.centerName, type, last ? std::optional<Value>(false) : std::nullopt, true,
                                     order_})) {
      Statement& st = last ? updateLastTotal_ : updateTotal_;
      st.bind(":SetupID", quote_).bind(":QVarName", p.centerName).bind(":QVarValue", nullptr)
          .bind(":QVarType", type).bind(":Order", order_).bind(":QuoteID", line->id);
      if (last) st.bind(":Adder", false);
      st.exec();
    }
  }

  void price() {
    const StoredLine* line = matcher_.take(-1, -1, -1, LineKind::Price);
    ++order_;
    if (!line) {
      insertResult_.bind(":SetupID", quote_).bind(":WCID", -1).bind(":CEID", -1).bind(":QVar", -1)
          .bind(":QVarName", "Price").bind(":QVarType", stored(QuoteLineType::Price)).bind(":Adder", false)
          .bind(":Order", order_).exec();
    } else if (!line->holds(quote_, {std::nullopt, std::nullopt, false, true, order_})) {
      updatePrice_.bind(":SetupID", quote_).bind(":QVarValue", nullptr).bind(":Adder", false)
          .bind(":Order", order_).bind(":QuoteID", line->id).exec();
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
using VariableIndex = std::unordered_map<std::string, std::pair<std::int64_t, VariableType>>;

VariableIndex readVariables(Database& db) {
  VariableIndex index;
  for (const Row& r : db.query("SELECT VariableID, VariableName, VariableType FROM Variables "
                               "WHERE typeof(VariableName)='text' ORDER BY VariableID ASC"))
    index.try_emplace(r.at(1).toText(), r.at(0).toInt(), variableTypeOf(r.at(2).toInt()));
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
    // GetTokens, with the tokens the check has split already.
    TFormulaDecode::TraceNewCalc();
    for (std::string& token : decoder.Tokens) {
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

// checkQuoteModel on a model's tables.
bool checkModel(const ModelTables& model, std::vector<TQuoteErrorList>& errors) {
  errors.clear();
  const std::vector<ModelRow> rows = model.modelRows();
  bool complete = !rows.empty();
  for (const ModelRow& r : rows) {
    TQuoteErrorList e;
    e.HasError = !TFormulaDecode(r.position ? r.position->formula : std::string()).CheckFormula();
    e.ErrorKind = e.HasError ? 1 : 0;
    if (e.HasError) complete = false;
    e.WCID = r.wc;
    e.WCName = *r.wcName;
    if (r.position) {
      e.CEID = r.position->ce;
      e.CEName = r.position->ceName;
    }
    errors.push_back(std::move(e));
  }
  return complete;
}

// SaveQuoteVariables with the model read: the lines of the positions, with the input
// lines of `listing`. Leaves the variable list, its positions and the pending line ids in
// the creator's fields. Runs inside the caller's transaction, which took the write lock
// before the model was read.
bool writeQuoteLines(Database& db, std::int64_t quoteId, const std::vector<Position>& positions,
                     VariableListing listing, std::vector<TVariables>& variableList,
                     std::vector<std::int64_t>& variablePositions, std::vector<std::int64_t>& pendingLineIDs) {
  variableList = std::move(listing.list);
  variablePositions = std::move(listing.positions);
  LineMatcher matcher(db, quoteId);
  pendingLineIDs = matcher.ids();
  if (positions.empty()) return false;

  // Input lines of each position: the entries of the variable list first used there.
  std::unordered_map<std::int64_t, std::vector<std::size_t>> inputsAt;
  for (std::size_t i = 0; i < variableList.size(); ++i)
    if (variableList[i].VariableType != VariableType::Calculated) inputsAt[variablePositions[i]].push_back(i);

  {
    LineWriter writer(db, quoteId, matcher);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const Position& p = positions[i];
      if (auto it = inputsAt.find(p.id); it != inputsAt.end())
        for (std::size_t e : it->second) writer.input(p, variableList[e]);
      writer.result(p);
      const bool lastPosition = i + 1 == positions.size();
      if (lastPosition || positions[i + 1].wc != p.wc) writer.total(p, lastPosition);
    }
    writer.price();

    Statement remove = db.prepare(kDeleteLine);
    for (std::int64_t id : matcher.pending()) remove.bind(":QuoteID", id).exec();
  }
  pendingLineIDs = matcher.pending();
  return true;
}

}  // namespace

void TQuoteCreator::Init(std::int64_t modelId) { ModelID = modelId; }

bool TQuoteCreator::checkQuoteModel(Database& db) { return checkModel(ModelTables(db, ModelID), ErrorList); }

void TQuoteCreator::getVariableList(Database& db) {
  VariableListing listing = listVariables(db, modelPositions(ModelTables(db, ModelID).modelRows()));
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
  // The lines written follow from the model and the lines read here: the write lock comes
  // first, so that another program's lines are either read here or wait for the commit.
  // Everything is read and materialised before the first write.
  Transaction transaction(db);
  const std::vector<Position> positions = ModelTables(db, modelId).linePositions();
  // The line positions are the model rows' positions in the same order, so for the model
  // given to Init they serve the variable list too.
  VariableListing listing =
      listVariables(db, modelId == ModelID ? positions : modelPositions(ModelTables(db, ModelID).modelRows()));
  if (!writeQuoteLines(db, quoteId, positions, std::move(listing), VariableList, VariablePositions, PendingLineIDs))
    return false;  // nothing written
  transaction.commit();
  return true;
}

bool TQuoteCreator::prepareQuote(Database& db, std::int64_t quoteId) {
  Transaction transaction(db);  // before the reads, as in SaveQuoteVariables
  ModelTables model(db, ModelID);
  if (!checkModel(model, ErrorList)) return false;
  const std::vector<Position> positions = std::move(model).linePositions();
  writeQuoteLines(db, quoteId, positions, listVariables(db, positions), VariableList, VariablePositions, PendingLineIDs);
  transaction.commit();
  return true;
}

}  // namespace orv
