#include "app/WindowOpeners.h"

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "app/WorkCenters.h"
#include "app/variablelist.h"
#include "app/ratetables.h"
#include "quoting/copyquote.h"
#include "quoting/selectquote.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.workCenters = runModal<TWorkCenterForm>;
    o.costElements = runModal<TCostElements>;
    o.variables = runModal<TVarsList>;
    o.rateTable = runModal<TRateForm>;
    o.selectQuote = [](QWidget* parent) {
      TQuoteSelect window(parent);
      const int result = window.exec();
      return QuoteChoice{result, window.SelectedQuoteID};
    };
    o.copyQuote = runModal<TQuoteCopy>;
    return o;
  }();
  return openers;
}

}  // namespace orv
