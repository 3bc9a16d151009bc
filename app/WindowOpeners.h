#pragma once
// How the main window opens its child windows; tests replace openers to script what a
// window does. An empty opener means the window is not built yet and its menu entry
// stays disabled.

#include <QtGlobal>
#include <functional>

#include "ui/ModalResult.h"
#include "ui/Openers.h"

class QWidget;

namespace orv {

using ModalOpener = std::function<int(QWidget* parent)>;
using NonModalOpener = std::function<QWidget*(QWidget* parent)>;

// What "Select Quote" hands back: its modal result and the chosen quote.
struct QuoteChoice {
  int result = mrCancel;
  qint64 quoteId = -1;
};

struct WindowOpeners {
  ModalOpener options;          // "Open database"
  ModalOpener workCenters;      // "Calculation Centers"
  ModalOpener costElements;     // "Cost Elements"
  ModalOpener variables;        // "Variables"
  ModalOpener rateTable;        // "Rate Table Data"
  ModalOpener quoteModels;      // "Quote Models"
  ModalOpener modelSetup;       // "Quote Model Setup"
  NonModalOpener calcData;      // "Quote Calculation": not modal, one more per call
  ModalOpener createQuote;      // "Create New Quote"
  std::function<QuoteChoice(QWidget*)> selectQuote;  // "Select Quote", behind "Edit Quote or Header"
  ModalOpener selectPackage;    // "Select Package", behind "Edit Quote Package"
  ModalOpener copyQuote;        // "Copy Quote"
  ModalOpener packages;         // "Packages", behind "Manage Packages"
  ModalOpener setupVolumes;     // "Setup Volumes"
  ModalOpener about;            // "About"
};

// The openers in force; the real windows unless a test replaced some.
WindowOpeners& windowOpeners();

}  // namespace orv
