// Start-up time: the program from its start to its main window shown and the first
// show's work done (offscreen, a settings file naming a valid database, standard output a
// pipe that a thread drains), against a bare QMainWindow program started the same way.
// The two start alternately, bare then program, 20 times; startup_vs_bare is the median
// of the 20 pairs' ratios, so that a machine that slows down or speeds up meanwhile
// weighs on both sides alike, and has the goal at most 1.5. The times are the medians
// of each side.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/NumberText.h"
#include "core/Schema.h"

extern char** environ;

namespace {

constexpr int kRuns = 20;

double runOnce(const std::string& program) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::cerr << "bench_startup: cannot start " << program << "\n";
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "bench_startup: " << program << " failed\n";
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  orv::bench::TracePipe trace;  // the programs started inherit it
  std::string folder = (fs::temp_directory_path() / "bench_startup_XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  const std::string database = folder + "/bench.db";
  orv::createBaseTables(database);
  fs::create_directories(folder + "/config/Orvalstrand");
  std::ofstream(folder + "/config/Orvalstrand/Orvalstrand.ini") << "[Locations]\nDataBaseDir=" << database
                                                                << "\nQuoteDir=\n";
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ORV_QUIT_AFTER_FIRST_SHOW", "1", 1);

  runOnce(ORV_PROGRAM);  // warm the file cache
  runOnce(ORV_BARE_PROGRAM);
  std::vector<double> programs, bares;
  const double ratio = orv::bench::pairedRatio(
      kRuns, [&] { return bares.emplace_back(runOnce(ORV_BARE_PROGRAM)); },
      [&] { return programs.emplace_back(runOnce(ORV_PROGRAM)); });
  fs::remove_all(folder);
  std::cout << "startup_ms: " << orv::formatAmount(orv::bench::median(programs)) << "\n";
  std::cout << "bare_startup_ms: " << orv::formatAmount(orv::bench::median(bares)) << "\n";
  orv::bench::printFigure("startup_vs_bare", ratio, 1.5);
  return 0;
}
