#include "app/WindowOpeners.h"

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "app/QMSetup.h"
#include "app/QuoteModelForm.h"
#include "app/WorkCenters.h"
#include "app/variablelist.h"
#include "app/ratetables.h"
#include "quoting/Packages.h"
#include "quoting/makequote.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.workCenters = runModal<TWorkCenterForm>;
    o.costElements = runModal<TCostElements>;
    o.variables = runModal<TVarsList>;
    o.rateTable = runModal<TRateForm>;
    o.quoteModels = runModal<TModelForm>;
    o.modelSetup = runModal<TQMSForm>;
    o.createQuote = runModal<TNewQuoteForm>;
    o.packages = runModal<TPackageForm>;
    return o;
  }();
  return openers;
}

}  // namespace orv
