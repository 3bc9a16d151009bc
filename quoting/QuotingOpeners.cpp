#include "quoting/QuotingOpeners.h"

#include "quoting/Packages.h"
#include "quoting/makequote.h"
#include "quoting/packedit.h"
#include "ui/Openers.h"

namespace orv {

QuotingOpeners& quotingOpeners() {
  static QuotingOpeners openers = [] {
    QuotingOpeners o;
    o.packages = runModal<TPackageForm>;
    o.editHeader = [](QWidget* parent, qint64 quoteId) {
      TNewQuoteForm window(parent);
      window.FillUpValues(quoteId);
      return window.exec();
    };
    o.editPackage = [](QWidget* parent, qint64 packageId) {
      Teditpack window(parent);
      window.Init(packageId);
      window.exec();
    };
    return o;
  }();
  return openers;
}

}  // namespace orv
