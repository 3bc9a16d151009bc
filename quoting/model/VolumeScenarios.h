#pragma once
// The volume scenarios of a package and the quotes of each scenario: what the scenario
// windows read and every write they make. A scenario is addressed by its VolumeID in
// reads and writes alike, so a scenario's lists never depend on its stored position.
// Scenario orders (Volumes.VolumeOrder, per package) and quote orders
// (VolumeQuotes.VQ_QuoteOrder, per scenario) stay 0..n-1: every write is one
// transaction over core/OrderedRows, and nothing is ever written for VolumeID -1, the
// id of a scenario that has no row. Each write for a scenario checks in its transaction
// that the scenario's row is still there (another window may have deleted it): one that
// is gone, or a write that changes no row it names, is a DbError and writes nothing. So
// is a new scenario for a package that is gone, and an add of a quote that is gone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Database;

// One entry of the package picker.
struct PackageEntry {
  std::int64_t PackID = 0;
  std::string Pack;  // Pack_Name " : " Pack_Description
};

// One stored scenario.
struct ScenarioRecord {
  std::int64_t VolumeID = 0;
  std::string VolumeName;
  double VolumeGenVolume = 0;  // the default volume of quotes added to it
  std::int64_t VolumeOrder = 0;
};

// One quote of the two scenario lists.
struct TQuotesData {
  std::int64_t QuoteID = 0;
  std::string QuoteName;  // QS_Name " : " QS_Description
  double Volume = 0;      // the quote's volume in the scenario; scenario quotes only
};

enum class QuoteMove { ToTop, Up, Down, ToBottom };

class VolumeScenarios {
 public:
  explicit VolumeScenarios(Database& db) : db_(db) {}

  // Every package, sorted by its picker text.
  std::vector<PackageEntry> packages();
  // The package's scenarios in their order.
  std::vector<ScenarioRecord> scenarios(std::int64_t packageId);
  // The package's quotes that are not in the scenario, in the order of their ids.
  std::vector<TQuotesData> quotesNotIn(std::int64_t volumeId, std::int64_t packageId);
  // The scenario's quotes in their order: entry k holds order k. A row whose quote no
  // longer exists is listed with an empty name, so that entries and orders agree.
  std::vector<TQuotesData> quotesIn(std::int64_t volumeId);

  // Numbers the package's scenarios 0..n-1 in their stored order; true when one changed.
  bool renumberScenarios(std::int64_t packageId);
  // Appends a scenario to the package; returns its VolumeID.
  std::int64_t insertScenario(std::int64_t packageId, const std::string& name, double defaultVolume);
  void updateScenario(std::int64_t volumeId, const std::string& name, double defaultVolume);
  // Gives each scenario its position in `volumeIds` as its order.
  void setScenarioOrders(const std::vector<std::int64_t>& volumeIds);
  // Deletes the scenario with its quotes and closes the gap in its package's order, all
  // in one transaction.
  void deleteScenario(std::int64_t volumeId);

  // Appends quotes with the given volume, in the given order; a quote the scenario holds
  // already (another program added it meanwhile) keeps its place and volume.
  void addQuote(std::int64_t volumeId, std::int64_t quoteId, double volume);
  void addQuotes(std::int64_t volumeId, const std::vector<std::int64_t>& quoteIds, double volume);
  // Takes the quote at `order` out and closes the gap; false, writing nothing, without one.
  bool removeQuote(std::int64_t volumeId, std::int64_t order);
  void removeAllQuotes(std::int64_t volumeId);
  // Moves the quote at `order`, parking it at -1 meanwhile; returns its new order, or
  // nothing (and writes nothing) when it cannot move that way.
  std::optional<std::int64_t> moveQuote(std::int64_t volumeId, std::int64_t order, QuoteMove move);
  // Sets the volumes of the quotes from `firstOrder` on, one after the other, all or
  // none (a typed volume, or a paste of several).
  void setQuoteVolumes(std::int64_t volumeId, std::int64_t firstOrder, const std::vector<double>& volumes);

 private:
  Database& db_;
};

// A volume as typed: a finite number, not below 0, in the locale's format.
std::optional<double> volumeValue(std::string_view text);
// The default volume as typed: a volume, where an empty text or the decimal separator
// alone stand for 0.
std::optional<double> defaultVolumeValue(std::string_view text);

}  // namespace orv
