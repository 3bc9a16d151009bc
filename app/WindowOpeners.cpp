#include "app/WindowOpeners.h"

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "app/WorkCenters.h"
#include "app/about.h"
#include "app/variablelist.h"
#include "app/ratetables.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.workCenters = runModal<TWorkCenterForm>;
    o.costElements = runModal<TCostElements>;
    o.variables = runModal<TVarsList>;
    o.rateTable = runModal<TRateForm>;
    o.about = runModal<TAboutForm>;
    return o;
  }();
  return openers;
}

}  // namespace orv
