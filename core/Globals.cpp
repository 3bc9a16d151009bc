/*
 * Implements the process settings object. ReadIni and WriteIni move the two location keys between
 * the object's fields and section "Locations" of the file named by iniPath(), so ConfigDir must be
 * set before either runs. The three lookups each run one query on the connection the caller passes
 * in. configFolder builds the per-user folder path from the environment values it is given.
 */
#include "core/Globals.h"

#include <filesystem>

#include "core/IniFile.h"

namespace orv {

TGlobals GlobalSettings;

namespace {
constexpr const char* kSection = "Locations";

std::string withSlash(std::string folder) {
  // An empty folder becomes "/", so a null or empty home gives "/.config/<app>/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

void TGlobals::ReadIni() {
  IniFile ini(iniPath());
  DataBaseDir = ini.readString(kSection, "DataBaseDir");
  QuoteDir = ini.readString(kSection, "QuoteDir");
}

void TGlobals::WriteIni() const {
  IniFile ini(iniPath());
  ini.writeString(kSection, "DataBaseDir", DataBaseDir);
  ini.writeString(kSection, "QuoteDir", QuoteDir);
  // Both keys are set before the single save, so the file is replaced only once.
  ini.save();
}

bool TGlobals::hasDatabaseFile() const {
  std::error_code ec;
  // The error_code overload makes an unreachable or missing path give false instead of throwing.
  return !DataBaseDir.empty() && std::filesystem::is_regular_file(DataBaseDir, ec);
}

bool TGlobals::IsModelUsedInQuotes(Database& db, std::int64_t modelId) {
  // Only whether a row exists matters, so LIMIT 1 stops at the first matching quote.
  return db.queryOne("SELECT * FROM Quote LEFT JOIN QuoteSetup ON QuoteSetupID=QS_ID WHERE QS_Model=:ModelID LIMIT 1",
                {{":ModelID", modelId}})
      .has_value();
}

std::string TGlobals::GetFirstRateDate(Database& db, std::int64_t variableId) {
  auto row = db.queryOne(
      "SELECT Min(VariableTableDateFrom) AS MinDate FROM VariableTable WHERE VariableTableVarID=:VarID",
      {{":VarID", variableId}});
  return row ? row->text("MinDate") : std::string();
}

std::string TGlobals::GetModelCurrency(Database& db, std::int64_t modelId) {
  auto row = db.queryOne("SELECT ModelCurrency FROM QuoteModel WHERE ModelID=:ModelID",
                                     {{":ModelID", modelId}});
  return row ? row->text("ModelCurrency") : std::string();
}

std::string configFolder(const char* xdgConfigHome, const char* home, const std::string& appName) {
  std::string base;
  if (xdgConfigHome && *xdgConfigHome) base = withSlash(xdgConfigHome);
  else base = withSlash(home ? home : "") + ".config/";
  // For example, with no XDG value, home "/home/u" and app "App", the result is
  // "/home/u/.config/App/".
  return base + appName + "/";
}

}  // namespace orv
