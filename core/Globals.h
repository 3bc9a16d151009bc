#pragma once
// The settings object of the process: where the database file is, the quote folder
// setting and the configuration folder; the settings file; three small lookups.

#include <cstdint>
#include <string>

#include "core/Database.h"

namespace orv {

class TGlobals {
 public:
  std::string DataBaseDir;  // full path of the database file (a file, despite the name)
  std::string QuoteDir;     // read and written back unchanged
  std::string ConfigDir;    // the per-user configuration folder, ending with "/"

  // Reads section "Locations" of the settings file; a missing file leaves both empty.
  // Throws IoError "Could not read the settings file "<path>"" when the file exists but
  // cannot be read.
  void ReadIni();
  // Writes both keys, keeping everything else in the file; creates the folder.
  // Throws IoError "Could not create directory "<folder>"", the read error above, or
  // "Could not write the settings file "<path>"" with the system's reason on the next
  // line; in each case the file stays as it is.
  void WriteIni() const;

  // The three lookups run on the connection the caller hands down.
  static bool IsModelUsedInQuotes(Database& db, std::int64_t modelId);
  static std::string GetFirstRateDate(Database& db, std::int64_t variableId);
  static std::string GetModelCurrency(Database& db, std::int64_t modelId);

  std::string iniPath() const { return ConfigDir + "Orvalstrand.ini"; }
  // Opens the database file named by DataBaseDir (never creating it). Windows call this
  // at their edge, once per user action, and hand the connection down.
  Database openDatabase() const { return Database(DataBaseDir); }
  // True when DataBaseDir names an existing file (a symbolic link is followed).
  bool hasDatabaseFile() const;
};

// The one settings object of the process.
extern TGlobals GlobalSettings;

// The configuration folder: $XDG_CONFIG_HOME, else $HOME + "/.config/"; then the
// application name and "/". `xdgConfigHome` and `home` may be null.
std::string configFolder(const char* xdgConfigHome, const char* home, const std::string& appName);

}  // namespace orv
