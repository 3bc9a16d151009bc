/*
 * Builds the process-wide table of window openers that the quoting windows call to open one
 * another. The quote, header, package, package-edit and profit-and-loss openers construct their
 * dialog on the stack, initialise it and run it modally. The three chart openers only forward to a
 * second table, which a shared library fills in. Both tables are function-local statics built by
 * lambdas that run once. The chart table is built on the first chart call, not when the main table
 * is built, so a program whose chart library is absent fails only when a chart is opened.
 */
#include "quoting/QuotingOpeners.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "core/Errors.h"
#include "quoting/Packages.h"
#include "quoting/editquote.h"
#include "quoting/makequote.h"
#include "quoting/packedit.h"
#include "quoting/viewpnl.h"
#include "ui/Openers.h"

namespace orv {
namespace {

// The chart windows' openers, from the program's chart module, loaded on the first call
// (and kept). A module that cannot be loaded is an IoError, and the next call tries again.
const QuotingOpeners& chartModule() {
  static const QuotingOpeners charts = [] {
    const QString besideProgram =
        QDir::cleanPath(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/../" ORV_LIB_SUBDIR "/orvalstrand/plugins/orvalstrand-charts.so"));
    // Candidates are tried in order: the path beside the program's directory, then the installed
    // path; when neither file exists, the build-tree path is used unchanged.
    QString file = QStringLiteral(ORV_BUILD_CHARTS_MODULE);
    for (const QString& installed : {besideProgram, QStringLiteral(ORV_CHARTS_MODULE)})
      if (QFileInfo::exists(installed)) {
        file = installed;
        break;
      }
    // QLibrary's destructor does not unload the library, so the function pointers that install
    // copies into openers stay callable after `module` goes out of scope.
    QLibrary module(file);
    using Install = void (*)(QuotingOpeners&);
    // resolve loads the file on demand and returns null both for a file that cannot be loaded and
    // for a missing symbol; errorString names which.
    const auto install = reinterpret_cast<Install>(module.resolve("orvInstallChartOpeners"));
    if (!install) throw IoError("The chart windows could not be loaded: " + module.errorString().toStdString());
    QuotingOpeners openers;
    // The module assigns the chart fields; any field it leaves unset stays an empty std::function.
    install(openers);
    return openers;
  }();
  return charts;
}

}  // namespace

QuotingOpeners& quotingOpeners() {
  // Non-const and returned by reference, so callers can reassign single fields for the rest of the
  // process.
  static QuotingOpeners openers = [] {
    QuotingOpeners o;
    o.packages = runModal<TPackageForm>;
    o.editHeader = [](QWidget* parent, qint64 quoteId) {
      TNewQuoteForm window(parent);
      window.FillUpValues(quoteId);
      // Only this opener passes the dialog's exec result back; the others discard it.
      return window.exec();
    };
    o.viewPnL = [](QWidget* parent, qint64 volumeId, const QString& caption) {
      TViewPnLForm window(parent);
      window.Init(volumeId, caption);
      window.exec();
    };
    o.editQuote = [](QWidget* parent, qint64 quoteId) {
      TEditQuoteForm window(parent);
      window.Init(quoteId);
      window.exec();
    };
    o.editPackage = [](QWidget* parent, qint64 packageId) {
      Teditpack window(parent);
      window.Init(packageId);
      window.exec();
    };
    // The chart windows come with the chart module (see chartModule).
    o.quoteChart = [](QWidget* parent, const std::vector<QuoteChartData>& quotes, std::size_t current) {
      // chartModule() is resolved per call, so an IoError from loading leaves this opener and
      // reaches its caller.
      chartModule().quoteChart(parent, quotes, current);
    };
    o.scenarioChart = [](QWidget* parent, const StackedChartData& data) { chartModule().scenarioChart(parent, data); };
    o.compareScenarios = [](QWidget* parent, const QString& packageName, const std::vector<ScenarioRef>& scenarios) {
      chartModule().compareScenarios(parent, packageName, scenarios);
    };
    return o;
  }();
  return openers;
}

}  // namespace orv
