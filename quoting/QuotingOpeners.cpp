#include "quoting/QuotingOpeners.h"

#include "quoting/Packages.h"
#include "quoting/QuoteChart.h"
#include "quoting/ScenarioChart.h"
#include "quoting/ScenarioComparison.h"
#include "quoting/editquote.h"
#include "quoting/makequote.h"
#include "quoting/packedit.h"
#include "quoting/viewpnl.h"
#include "ui/Openers.h"

namespace orv {

QuotingOpeners& quotingOpeners() {
  static QuotingOpeners openers = [] {
    QuotingOpeners o;
    o.packages = runModal<TPackageForm>;
    o.editHeader = [](QWidget* parent, qint64 quoteId) {
      TNewQuoteForm window(parent);
      window.FillUpValues(quoteId);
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
    o.quoteChart = [](QWidget* parent, const std::vector<QuoteChartData>& quotes, std::size_t current) {
      QuoteChart window(parent);
      window.Init(quotes, current);
      window.exec();
    };
    o.scenarioChart = [](QWidget* parent, const StackedChartData& data) {
      ScenarioChart window(parent);
      window.Init(data);
      window.exec();
    };
    o.compareScenarios = [](QWidget* parent, const QString& packageName, const std::vector<ScenarioRef>& scenarios) {
      ScenarioComparison window(parent);
      window.Init(packageName, scenarios);
      window.exec();
    };
    return o;
  }();
  return openers;
}

}  // namespace orv
