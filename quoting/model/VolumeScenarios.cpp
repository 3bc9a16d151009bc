/*
 * Reads and writes the package, scenario and scenario-quote rows behind the scenario windows, and
 * parses typed volumes. Every write for an existing scenario goes through writeScenario, which
 * rejects an unstored id, opens a transaction, checks that the Volumes row still exists and
 * commits only after the given step returns; a throw anywhere before that commit leaves the
 * transaction uncommitted. Scenario and quote positions go through OrderedRows, built per call by
 * scenarioOrder or quoteOrder, so appends, removals and moves keep the stored orders contiguous.
 * The existence checks raise DbError with a message for the user.
 */
#include "quoting/model/VolumeScenarios.h"

#include <stdexcept>
#include <type_traits>
#include <unordered_set>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/OrderedRows.h"

namespace orv {
namespace {

// -1 is the id of a scenario whose row was never written: its quotes would belong to
// no scenario.
void requireStored(std::int64_t volumeId) {
  // Rejects 0 as well as -1, so only positive ids reach a query.
  if (volumeId < 1) throw std::invalid_argument("The scenario is not stored, so nothing can be written for it.");
}

// Marked noreturn so callers can use it as the else branch of a check without a following return.
[[noreturn]] void scenarioGone() {
  throw DbError("The scenario no longer exists: it has been deleted, perhaps in another window. Choose the package "
                "again to see its scenarios.");
}

// A package or quote chosen in a window may have been deleted in another one since:
// a row written for it would belong to nothing.
void requirePackage(Database& db, std::int64_t packageId) {
  // Called inside the caller's transaction, so the check and the insert that follows see the same
  // state.
  if (!db.queryOne("SELECT 1 FROM Package WHERE Pack_ID=:Package", {{":Package", packageId}}))
    throw DbError("The package no longer exists: it has been deleted, perhaps in another window.");
}

// Checks each id in turn and stops at the first missing one; an empty list passes.
void requireQuotes(Database& db, const std::vector<std::int64_t>& quoteIds) {
  for (std::int64_t quoteId : quoteIds)
    if (!db.queryOne("SELECT 1 FROM QuoteSetup WHERE QS_ID=:Quote", {{":Quote", quoteId}}))
      throw DbError("A quote to be added no longer exists: it has been deleted, perhaps in another window. Choose "
                    "the package again to see its quotes.");
}

// A scenario's tab may outlive its row (another window can delete it), so every write
// for a scenario runs in one transaction that first makes sure the row is there.
template <class Write>
auto writeScenario(Database& db, std::int64_t volumeId, Write&& write) {
  // Checked before the transaction opens, so an unstored id never starts one.
  requireStored(volumeId);
  Transaction t(db);
  if (!db.queryOne("SELECT 1 FROM Volumes WHERE VolumeID=:VolID", {{":VolID", volumeId}})) scenarioGone();
  // A void step such as removeAllQuotes's delete takes this branch; removeQuote's bool or
  // moveQuote's optional order is returned after the commit, so the caller sees it only when the
  // write is kept.
  if constexpr (std::is_void_v<decltype(write())>) {
    write();
    t.commit();
  } else {
    auto result = write();
    t.commit();
    return result;
  }
}

// The quotes in the scenario, each once.
std::unordered_set<std::int64_t> quotesOf(Database& db, std::int64_t volumeId) {
  // A set rather than a vector, so lookups in quotesNotIn and addQuotes are constant time.
  std::unordered_set<std::int64_t> quotes;
  db.forEachRow("SELECT VQ_QuoteSetupID FROM VolumeQuotes WHERE VQ_VolumeID=:Volume", {{":Volume", volumeId}},
                [&](const RowView& r) {
                  // Rows whose quote id is not an integer are skipped rather than read as some
                  // number.
                  if (r.isInteger(0)) quotes.insert(r.integer(0));
                });
  return quotes;
}

OrderedRows quoteOrder(Database& db, std::int64_t volumeId) {
  // Guards callers that reach this without writeScenario.
  requireStored(volumeId);
  return OrderedRows(db, OrderedList::ScenarioQuotes, {{":Volume", volumeId}});
}

OrderedRows scenarioOrder(Database& db, std::int64_t packageId) {
  return OrderedRows(db, OrderedList::Scenarios, {{":Package", packageId}});
}

// Moves the quote at `order`; its new order, or nothing when it cannot move that way.
std::optional<std::int64_t> moveIn(OrderedRows rows, std::int64_t order, QuoteMove move) {
  // Each case returns the quote's order after the move; a move OrderedRows refuses, such as Up at
  // the first place, falls through to nullopt.
  switch (move) {
    case QuoteMove::ToTop:
      if (rows.toTop(order)) return rows.first();
      break;
    case QuoteMove::Up:
      if (rows.swap(order, -1)) return order - 1;
      break;
    case QuoteMove::Down:
      if (rows.swap(order, +1)) return order + 1;
      break;
    case QuoteMove::ToBottom: {
      // Read before the move: once the quote is at the bottom, the last order is the one it now
      // holds.
      const std::int64_t last = rows.maxOrder();
      if (rows.toBottom(order)) return last;
      break;
    }
  }
  return std::nullopt;
}

// The :Order parameter is absent from the bindings given with this statement, so
// OrderedRows::append supplies it.
constexpr const char* kInsertQuote =
    "INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID, VQ_QuoteVolume) "
    "VALUES (:Volume, :Order, :SetupID, :QuoteVolume)";

}  // namespace

std::vector<PackageEntry> VolumeScenarios::packages() {
  std::vector<PackageEntry> out;
  for (const Row& r :
       db_.query("SELECT Pack_ID, Pack_Name || ' : ' || Pack_Description as Pack FROM Package ORDER BY Pack ASC"))
    out.push_back({r.integer("Pack_ID"), r.text("Pack")});
  return out;
}

std::vector<ScenarioRecord> VolumeScenarios::scenarios(std::int64_t packageId) {
  std::vector<ScenarioRecord> out;
  for (const Row& r : db_.query("SELECT VolumeID, VolumeName, VolumeGenVolume, VolumeOrder FROM Volumes "
                                "WHERE VolumePackage=:Package ORDER BY VolumeOrder, VolumeID",
                                {{":Package", packageId}}))
    out.push_back({r.integer("VolumeID"), r.text("VolumeName"), r.number("VolumeGenVolume").value_or(0.0),
                   r.integer("VolumeOrder")});
  return out;
}

std::vector<TQuotesData> VolumeScenarios::quotesNotIn(std::int64_t volumeId, std::int64_t packageId) {
  // The scenario's quotes are read once and looked up in memory: a NOT EXISTS over
  // VolumeQuotes would scan that table once per quote of the package.
  const std::unordered_set<std::int64_t> inScenario = quotesOf(db_, volumeId);
  std::vector<TQuotesData> out;
  for (const Row& r : db_.query("SELECT QS_ID, QS_Name || ' : ' || QS_Description as QuoteName FROM QuoteSetup "
                                "WHERE QS_Package=:Package ORDER BY QS_ID",
                                {{":Package", packageId}}))
    if (!inScenario.count(r.integer("QS_ID"))) out.push_back({r.integer("QS_ID"), r.text("QuoteName"), 0});
  return out;
}

std::vector<TQuotesData> VolumeScenarios::quotesIn(std::int64_t volumeId) {
  std::vector<TQuotesData> out;
  for (const Row& r : db_.query("SELECT VQ_QuoteSetupID, VQ_QuoteVolume, QS_Name || ' : ' || QS_Description as "
                                "QuoteName FROM VolumeQuotes LEFT JOIN QuoteSetup ON QS_ID=VQ_QuoteSetupID "
                                "WHERE VQ_VolumeID=:Volume ORDER BY VQ_QuoteOrder, VQ_ID",
                                {{":Volume", volumeId}}))
    out.push_back({r.integer("VQ_QuoteSetupID"), r.text("QuoteName"), r.number("VQ_QuoteVolume").value_or(0.0)});
  return out;
}

bool VolumeScenarios::renumberScenarios(std::int64_t packageId) { return scenarioOrder(db_, packageId).renumber(); }

std::int64_t VolumeScenarios::insertScenario(std::int64_t packageId, const std::string& name, double defaultVolume) {
  // Only a negative id is rejected here; a package id that matches no row is caught by
  // requirePackage.
  if (packageId < 0) throw std::invalid_argument("A scenario needs a package.");
  Transaction t(db_);
  requirePackage(db_, packageId);
  const std::int64_t volumeId =
      scenarioOrder(db_, packageId)
          .append("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder) "
                  "VALUES (:Name, :Package, :Volume, :Order)",
                  {{":Name", name}, {":Package", packageId}, {":Volume", defaultVolume}});
  t.commit();
  return volumeId;
}

void VolumeScenarios::updateScenario(std::int64_t volumeId, const std::string& name, double defaultVolume) {
  requireStored(volumeId);
  // No transaction: the single UPDATE reports the affected rows, and 0 means the scenario's row is
  // gone.
  if (db_.exec("UPDATE Volumes SET VolumeName=:Name, VolumeGenVolume=:Volume WHERE VolumeID=:VolID",
               {{":Name", name}, {":Volume", defaultVolume}, {":VolID", volumeId}}) == 0)
    scenarioGone();
}

void VolumeScenarios::setScenarioOrders(const std::vector<std::int64_t>& volumeIds) {
  Transaction t(db_);
  Statement update = db_.prepare("UPDATE Volumes SET VolumeOrder=:Order WHERE VolumeID=:VolID");
  // Example: ids {12, 7, 30} get orders 0, 1, 2; a missing or unstored id throws mid-loop and the
  // uncommitted transaction keeps none of them.
  for (std::size_t i = 0; i < volumeIds.size(); ++i) {
    requireStored(volumeIds[i]);
    if (update.bind(":Order", static_cast<std::int64_t>(i)).bind(":VolID", volumeIds[i]).exec() == 0) scenarioGone();
  }
  t.commit();
}

void VolumeScenarios::deleteScenario(std::int64_t volumeId) {
  requireStored(volumeId);
  Transaction t(db_);
  // The package is read before the delete, since the renumbering afterwards needs it and the row
  // will be gone.
  const auto package = db_.queryOne("SELECT VolumePackage FROM Volumes WHERE VolumeID=:VolID", {{":VolID", volumeId}});
  if (!package) scenarioGone();
  // The scenario's quote rows go first, so none is left pointing at a deleted scenario.
  db_.exec("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:VolID", {{":VolID", volumeId}});
  db_.exec("DELETE FROM Volumes WHERE VolumeID=:VolID", {{":VolID", volumeId}});
  scenarioOrder(db_, package->integer("VolumePackage")).renumber();
  t.commit();
}

void VolumeScenarios::addQuote(std::int64_t volumeId, std::int64_t quoteId, double volume) {
  addQuotes(volumeId, {quoteId}, volume);
}

void VolumeScenarios::addQuotes(std::int64_t volumeId, const std::vector<std::int64_t>& quoteIds, double volume) {
  writeScenario(db_, volumeId, [&] {
    requireQuotes(db_, quoteIds);
    // A quote that another program has added meanwhile stays in the scenario once.
    std::unordered_set<std::int64_t> in = quotesOf(db_, volumeId);
    OrderedRows rows = quoteOrder(db_, volumeId);
    for (std::int64_t quoteId : quoteIds)
      if (in.insert(quoteId).second)
        rows.append(kInsertQuote, {{":Volume", volumeId}, {":SetupID", quoteId}, {":QuoteVolume", volume}});
  });
}

bool VolumeScenarios::removeQuote(std::int64_t volumeId, std::int64_t order) {
  return writeScenario(db_, volumeId, [&] { return quoteOrder(db_, volumeId).removeAt(order); });
}

void VolumeScenarios::removeAllQuotes(std::int64_t volumeId) {
  writeScenario(db_, volumeId,
                [&] { db_.exec("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:Volume", {{":Volume", volumeId}}); });
}

std::optional<std::int64_t> VolumeScenarios::moveQuote(std::int64_t volumeId, std::int64_t order, QuoteMove move) {
  return writeScenario(db_, volumeId, [&] { return moveIn(quoteOrder(db_, volumeId), order, move); });
}

void VolumeScenarios::setQuoteVolumes(std::int64_t volumeId, std::int64_t firstOrder, const std::vector<double>& volumes) {
  writeScenario(db_, volumeId, [&] {
    std::int64_t order = firstOrder;
    for (double volume : volumes) {
      // Rows are matched by position, not by quote id. Example: firstOrder 2 and volumes {5, 7}
      // update orders 2 and 3; if no row holds order 3, the throw discards the update of order 2
      // as well.
      if (db_.exec("UPDATE VolumeQuotes SET VQ_QuoteVolume=:QuoteVolume WHERE VQ_VolumeID=:Volume AND "
                   "VQ_QuoteOrder=:Order",
                   {{":QuoteVolume", volume}, {":Volume", volumeId}, {":Order", order++}}) == 0)
        throw DbError("The quote is no longer in the scenario at this place: the scenario has been changed, perhaps "
                      "in another window.");
    }
  });
}

std::optional<double> volumeValue(std::string_view text) {
  const auto v = tryParseFiniteNumber(text);
  if (!v || *v < 0) return std::nullopt;
  // Negative zero passes the check above because -0 < 0 is false; adding +0.0 turns -0.0 into
  // +0.0.
  return *v + 0.0;  // no "-0"
}

std::optional<double> defaultVolumeValue(std::string_view text) {
  // An empty field or a lone separator such as "." counts as 0 here; volumeValue would reject
  // both.
  if (text.empty() || (text.size() == 1 && text.front() == decimalSeparator())) return 0.0;
  return volumeValue(text);
}

}  // namespace orv
