#include "app/WindowOpeners.h"

#include "app/DOptions.h"

namespace orv {

WindowOpeners& windowOpeners() {
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    return o;
  }();
  return openers;
}

}  // namespace orv
