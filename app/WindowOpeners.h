#pragma once
// How the main window opens its child windows; tests replace openers to script what a
// window does. An empty opener means the window is not built yet and its menu entry
// stays disabled.

#include <QtGlobal>
#include <functional>
#include <vector>

#include "ui/ModalResult.h"
#include "ui/Openers.h"

class QWidget;

namespace orv {

struct TQuoteErrorList;

using ModalOpener = std::function<int(QWidget* parent)>;
using NonModalOpener = std::function<QWidget*(QWidget* parent)>;

// What "Select Quote" hands back: its modal result and the chosen quote.
struct QuoteChoice {
  int result = mrCancel;
  qint64 quoteId = -1;
};

// What the model tree hands back to the formula editor: its modal result and, after OK,
// the chosen position's center and element numbers (from 1, in model order).
struct ModelTreeChoice {
  int result = mrCancel;
  int wcIndex = 0;
  int ceIndex = 0;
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
  // "Model Tree", opened by the formula editor's "Check Model" with the model check's entries.
  std::function<ModelTreeChoice(QWidget*, const std::vector<TQuoteErrorList>&)> modelTree;
};

// The openers in force; the real windows unless a test replaced some.
WindowOpeners& windowOpeners();

}  // namespace orv
