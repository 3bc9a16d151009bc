#include "app/WindowOpeners.h"

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "quoting/setupvolumes.h"
#include "app/WorkCenters.h"
#include "app/variablelist.h"
#include "app/ratetables.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.setupVolumes = runModal<TVolumeSetup>;
    o.workCenters = runModal<TWorkCenterForm>;
    o.costElements = runModal<TCostElements>;
    o.variables = runModal<TVarsList>;
    o.rateTable = runModal<TRateForm>;
    return o;
  }();
  return openers;
}

}  // namespace orv
