#include "app/WindowOpeners.h"

#include "app/DOptions.h"
#include "app/ratetables.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.rateTable = runModal<TRateForm>;
    return o;
  }();
  return openers;
}

}  // namespace orv
