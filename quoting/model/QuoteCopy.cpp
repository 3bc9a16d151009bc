/*
 * Copies a quote's header and lines into new rows, optionally first copying its model with its
 * centers, positions and calculated-variable links. Each public function opens a transaction,
 * reads the whole source through readSource and readModel, then writes through insertModel and
 * insertQuote, and commits only after the last insert; an early return for a missing quote or
 * model leaves the transaction uncommitted. The new model's id, taken right after its header
 * insert, is bound into every center, position and link row, and the new quote's id into every
 * line row. The column helpers decide how each source value is carried over.
 */
#include "quoting/model/QuoteCopy.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "core/Database.h"

namespace orv {
namespace {

using Status = QuoteCopyResult::Status;

// Column values as the copy writes them.
Value integerOf(const Row& r, std::string_view column) { return Value(r.integer(column)); }  // Null gives 0
Value textOf(const Row& r, std::string_view column) { return Value(r.text(column)); }
// Used for QuoteLine and QuoteOrder, so a NULL there stays NULL instead of becoming 0 as integerOf
// would make it.
Value integerOrNull(const Row& r, std::string_view column) {
  return r.isNull(column) ? Value() : integerOf(r, column);
}
// A stored number; NULL for anything that is none (NULL, a text such as "12,5", a blob).
Value numberOrNull(const Row& r, std::string_view column) {
  const std::optional<double> n = r.number(column);
  return n ? Value(*n) : Value();
}

// Everything a copy reads, read in full before its first write.
struct Source {
  Row header;
  Rows lines;  // in QuoteID order, the order the quote's lines were made in
};

struct SourceModel {
  Row model;
  Rows centers;                // in ModelSWCOrder
  std::vector<Rows> positions;  // per center, every position of that center
  Rows links;                  // calculated-variable links
};

// None only when the header row is missing; a quote with no lines still yields a Source, and the
// copy then writes a header alone.
std::optional<Source> readSource(Database& db, std::int64_t quoteId) {
  auto header = db.queryOne("SELECT * FROM QuoteSetup WHERE QS_ID=:ID", {{":ID", quoteId}});
  if (!header) return std::nullopt;
  Rows lines = db.query("SELECT * FROM Quote WHERE QuoteSetupID=:ID ORDER BY QuoteID", {{":ID", quoteId}});
  return Source{std::move(*header), std::move(lines)};
}

std::optional<SourceModel> readModel(Database& db, std::int64_t modelId) {
  auto model = db.queryOne("SELECT * FROM QuoteModel WHERE ModelID=:ID", {{":ID", modelId}});
  if (!model) return std::nullopt;
  SourceModel m{std::move(*model), {}, {}, {}};
  // Ties in ModelSWCOrder fall back to ModelSID, so the order is fixed; positions[i] is filled to
  // match centers[i], and insertModel relies on that pairing.
  m.centers = db.query("SELECT * FROM QuoteModelSetup WHERE ModelSModelID=:ID ORDER BY ModelSWCOrder ASC, ModelSID",
                       {{":ID", modelId}});
  // The model's positions in one pass, by center: a query per center would scan ModelWC,
  // every model of the file, once for each.
  std::unordered_map<std::int64_t, Rows> byCenter;
  // Positions whose ModelWCWCID is not an integer, NULL for one, go into no center and are not
  // copied. Within a center they keep ModelWCID order, since push_back follows the query's order.
  for (Row& p : db.query("SELECT * FROM ModelWC WHERE ModelWCModelID=:ID ORDER BY ModelWCID", {{":ID", modelId}}))
    if (const Value& wc = p["ModelWCWCID"]; wc.isInteger()) byCenter[wc.toInt()].push_back(std::move(p));
  for (const Row& center : m.centers) {
    const auto it = byCenter.find(center.integer("ModelSWCID"));
    // The center's rows are copied, not moved, so two centers with the same ModelSWCID each get
    // the full set of positions; a center without positions gets an empty list.
    m.positions.push_back(it == byCenter.end() ? Rows{} : it->second);
  }
  m.links = db.query("SELECT * FROM CalcVariable WHERE CalcVarModel=:ID ORDER BY CalcVarID", {{":ID", modelId}});
  return m;
}

std::int64_t insertModel(Database& db, const SourceModel& m, const std::string& prefix) {
  db.exec(
      "INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
      "VALUES (:ModelName, :ModelDesc, :ModelVer, :ModelCur)",
      {{":ModelName", prefix + m.model.text("ModelName")},
       {":ModelDesc", textOf(m.model, "ModelDescription")},
       {":ModelVer", 1},
       {":ModelCur", textOf(m.model, "ModelCurrency")}});
  // Must be read before the prepared inserts below run, since each of them makes a new row.
  const std::int64_t modelId = db.lastInsertId();

  Statement center = db.prepare(
      "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
      "VALUES (:ModelID, :ModelSWCID, :ModelSWCOrder)");
  Statement position = db.prepare(
      "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, ModelWCOrder, "
      "ModelWCisAdder) VALUES (:ModelWCModelID, :ModelWCWCID, :ModelWCCostElement, :ModelWCFormula, "
      ":ModelWCOrder, :ModelWCisAdder)");
  // The index pairs each center with positions[i], which readModel built in the same order.
  for (size_t i = 0; i < m.centers.size(); ++i) {
    const Row& c = m.centers[i];
    center.bind({{":ModelID", modelId},
                 {":ModelSWCID", integerOf(c, "ModelSWCID")},
                 {":ModelSWCOrder", integerOf(c, "ModelSWCOrder")}})
        .exec();
    for (const Row& p : m.positions[i])
      position
          .bind({{":ModelWCModelID", modelId},
                 {":ModelWCWCID", integerOf(p, "ModelWCWCID")},
                 {":ModelWCCostElement", integerOf(p, "ModelWCCostElement")},
                 {":ModelWCFormula", p.isNull("ModelWCFormula") ? Value() : textOf(p, "ModelWCFormula")},
                 {":ModelWCOrder", integerOf(p, "ModelWCOrder")},
                 {":ModelWCisAdder", integerOf(p, "ModelWCisAdder")}})
          .exec();
  }

  // The same calculated variables, now also named by the new model's positions.
  Statement link = db.prepare(
      "INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
      "VALUES (:CalcVarVarID, :CalcVarModel, :CalcVarWC, :CalcVarCE)");
  // Only the model id changes; the variable, center and cost element ids are written as stored.
  for (const Row& l : m.links)
    link.bind({{":CalcVarVarID", integerOf(l, "CalcVarVarID")},
               {":CalcVarModel", modelId},
               {":CalcVarWC", integerOf(l, "CalcVarWC")},
               {":CalcVarCE", integerOf(l, "CalcVarCE")}})
        .exec();
  return modelId;
}

std::int64_t insertQuote(Database& db, const Source& source, std::int64_t modelId, const std::string& name,
                         const std::string& description) {
  const Row& h = source.header;
  db.exec(
      "INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Model, QS_Date, QS_Package, QS_Currency, QS_Locked) "
      "VALUES (:QSName, :QSDesc, :QSModel, :QSDate, :QSPackage, :QSCurrency, :QSLocked)",
      {{":QSName", name},
       {":QSDesc", description},
       {":QSModel", modelId},
       {":QSDate", textOf(h, "QS_Date")},
       {":QSPackage", integerOf(h, "QS_Package")},
       {":QSCurrency", textOf(h, "QS_Currency")},
       {":QSLocked", h.integer("QS_Locked") != 0}});
  // Bound into every line below as its QuoteSetupID.
  const std::int64_t quoteId = db.lastInsertId();

  Statement line = db.prepare(
      "INSERT INTO Quote (QuoteSetupID, QuoteLine, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
      "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:QuoteSetupID, :QuoteLine, "
      ":QuoteWCID, :QuoteCEID, :QuoteVariable, :QuoteVarName, :QuoteVarValue, :QuoteVarType, :QuoteAdder, "
      ":QuoteOk, :QuoteOrder)");
  for (const Row& l : source.lines)
    line.bind({{":QuoteSetupID", quoteId},
               {":QuoteLine", integerOrNull(l, "QuoteLine")},
               {":QuoteWCID", integerOf(l, "QuoteWCID")},
               {":QuoteCEID", integerOf(l, "QuoteCEID")},
               {":QuoteVariable", integerOf(l, "QuoteVariable")},
               {":QuoteVarName", textOf(l, "QuoteVariableName")},
               {":QuoteVarValue", numberOrNull(l, "QuoteVariableValue")},
               {":QuoteVarType", integerOf(l, "QuoteVarType")},
               {":QuoteAdder", integerOf(l, "QuoteAdder")},
               {":QuoteOk", integerOf(l, "QuoteOk")},
               {":QuoteOrder", integerOrNull(l, "QuoteOrder")}})
        .exec();
  return quoteId;
}

// Nothing to copy: no quote chosen, or one deleted since it was chosen.
QuoteCopyResult noQuote(std::int64_t sourceQuoteId) {
  // An id of 0 or -1 means no quote was chosen and gives an empty reason; a positive id reaching
  // here was not found, so the user gets a message.
  if (sourceQuoteId < 1) return {Status::NoQuote, 0, 0, {}};
  return {Status::NoQuote, 0, 0, "The quote no longer exists: it has been deleted, perhaps in another window."};
}

}  // namespace

QuoteCopyResult CopyQuoteSameModel(Database& db, std::int64_t sourceQuoteId, const std::string& name,
                                   const std::string& description) {
  // Opened before the reads, so the rows read are the ones the writes build on; every early return
  // below leaves it uncommitted.
  Transaction transaction(db);
  const auto source = readSource(db, sourceQuoteId);
  if (!source) return noQuote(sourceQuoteId);
  // The source's model id is reused as it is, and no model rows are written.
  const std::int64_t modelId = source->header.integer("QS_Model");
  const std::int64_t quoteId = insertQuote(db, *source, modelId, name, description);
  transaction.commit();
  return {Status::Copied, quoteId, modelId, {}};
}

QuoteCopyResult CopyQuoteNewModel(Database& db, std::int64_t sourceQuoteId, const std::string& name,
                                  const std::string& description, const std::string& modelPrefix) {
  Transaction transaction(db);
  const auto source = readSource(db, sourceQuoteId);
  if (!source) return noQuote(sourceQuoteId);
  // Read before any write, so a missing model returns NoModel with nothing inserted.
  const auto model = readModel(db, source->header.integer("QS_Model"));
  if (!model)
    return {Status::NoModel, 0, 0,
            "The quote's model no longer exists: it has been deleted, perhaps in another window."};
  // The model goes in first because the new quote's QS_Model must hold its id.
  const std::int64_t modelId = insertModel(db, *model, modelPrefix);
  const std::int64_t quoteId = insertQuote(db, *source, modelId, name, description);
  transaction.commit();
  return {Status::Copied, quoteId, modelId, {}};
}

}  // namespace orv
