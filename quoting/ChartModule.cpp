// The chart windows as a module of the program, loaded with the first chart. It links Qt
// Charts and Qt SVG; everything of the program's own it takes from the program.

#include <QtGlobal>

#include "quoting/ChartOpeners.h"

extern "C" Q_DECL_EXPORT void orvInstallChartOpeners(orv::QuotingOpeners& openers) {
  orv::installChartOpeners(openers);
}
