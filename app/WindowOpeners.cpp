/*
 * Builds, on its first call, the one table of openers that the program uses, binding each menu
 * entry to its real window; every later call returns that same object, so a test that replaces an
 * entry changes it for all callers. Most entries are runModal of a form type. calcData builds a
 * non-modal formula editor, while modelTree and selectQuote run their own dialog and copy its
 * result and its choice fields out after exec returns.
 */
#include "app/WindowOpeners.h"

#include "app/CostElementSetup.h"
#include "app/DOptions.h"
#include "app/QMSetup.h"
#include "app/QuoteModelForm.h"
#include "app/Wformulas.h"
#include "quoting/setupvolumes.h"
#include "app/WorkCenters.h"
#include "app/formulatree.h"
#include "app/about.h"
#include "app/variablelist.h"
#include "app/ratetables.h"
#include "quoting/Packages.h"
#include "quoting/makequote.h"
#include "quoting/copyquote.h"
#include "quoting/selectquote.h"
#include "quoting/packselect.h"

namespace orv {

WindowOpeners& windowOpeners() {
  // A function-local static filled by an immediately called lambda, so the table is built once, on
  // first use, and C++ guarantees that initialisation happens only once.
  static WindowOpeners openers = [] {
    WindowOpeners o;
    o.options = runModal<TOptions>;
    o.setupVolumes = runModal<TVolumeSetup>;
    o.workCenters = runModal<TWorkCenterForm>;
    o.costElements = runModal<TCostElements>;
    o.variables = runModal<TVarsList>;
    o.rateTable = runModal<TRateForm>;
    o.quoteModels = runModal<TModelForm>;
    o.modelSetup = runModal<TQMSForm>;
    o.createQuote = runModal<TNewQuoteForm>;
    o.packages = runModal<TPackageForm>;
    o.selectPackage = runModal<Tselectpack>;
    o.calcData = [](QWidget* parent) -> QWidget* { return openNonModal<TFormulaWindow>(parent); };
    o.modelTree = [](QWidget* parent, const std::vector<TQuoteErrorList>& entries) {
      TModelTree tree(parent);
      // The last index is size minus one, so every entry is shown; an empty list passes -1 and the
      // tree holds only its root.
      tree.SetUpTree(entries, int(entries.size()) - 1);
      ModelTreeChoice choice;
      choice.result = tree.exec();
      // Read after exec: choosePosition sets them only just before closing with OK, so after
      // Cancel they keep their initial 0.
      choice.wcIndex = tree.SelectedWCIndex;
      choice.ceIndex = tree.SelectedCEIndex;
      return choice;
    };
    o.about = runModal<TAboutForm>;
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
