#pragma once
// How the main window opens its child windows. Each opener shows its window modally
// (the formula editor excepted) and returns the modal result; tests replace openers
// to script what a window does. An empty opener means the window is not built yet
// and its menu entry stays disabled.

#include <functional>

class QWidget;

namespace orv {

using WindowOpener = std::function<int(QWidget* parent)>;

struct WindowOpeners {
  WindowOpener options;        // "Open database"
  WindowOpener workCenters;    // "Calculation Centers"
  WindowOpener costElements;   // "Cost Elements"
  WindowOpener variables;      // "Variables"
  WindowOpener rateTable;      // "Rate Table Data"
  WindowOpener quoteModels;    // "Quote Models"
  WindowOpener modelSetup;     // "Quote Model Structure"
  WindowOpener calcData;       // "Quote Calculation" (not modal)
  WindowOpener createQuote;    // "Create Quote"
  WindowOpener editQuote;      // "Edit Quote or Header"
  WindowOpener editPackage;    // "Edit Quote Package"
  WindowOpener copyQuote;      // "Copy Quote"
  WindowOpener packages;       // "Manage Packages"
  WindowOpener setupVolumes;   // "Volumes && P&&L Simulation"
  WindowOpener about;          // "About"
};

// The openers in force; the real windows unless a test replaced some.
WindowOpeners& windowOpeners();

// Runs a modal window of type W and returns its result.
template <class W>
int runModal(QWidget* parent) {
  W window(parent);
  return window.exec();
}

}  // namespace orv
