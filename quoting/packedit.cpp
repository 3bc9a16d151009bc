/*
 * Shows every quote of one package on one worksheet: the constructor fixes the QuoteWorksheet
 * rules and widgets, and Init hands the package's quote ids, as readPackageQuotes orders them, to
 * setQuotes.
 */
#include "quoting/packedit.h"

#include "core/Database.h"
#include "quoting/WorksheetView.h"
#include "quoting/model/PackageQuotes.h"
#include "ui/ErrorReport.h"
#include "ui_packedit.h"

namespace orv {

Teditpack::Teditpack(QWidget* parent)
    : QuoteWorksheet(parent, {.PandLRowFor = QuoteSheet::pandlRowBelowLongest,
                              .PandL = PandLRule::UnlessAPriceIsInvalid,
                              .FitEveryColumn = true,
                              .CalculateTwiceOnOpen = true,
                              .ConfirmOverwrite = false}),
      ui(std::make_unique<Ui::Teditpack>()) {
  ui->setupUi(this);
  setUp(worksheetWidgets(*ui), kHelpKeyword);
}

Teditpack::~Teditpack() = default;

void Teditpack::Init(qint64 packageId) {
  PackageID = packageId;
  QuoteIDs.clear();
  // A failed read is caught here, so setQuotes still runs, with whatever ids were gathered before
  // the failure.
  guarded([this] {
    Database db(databasePath());
    for (const PackageQuote& q : readPackageQuotes(db, PackageID)) QuoteIDs.push_back(q.QSID);
  });
  setQuotes(QuoteIDs);
}

}  // namespace orv
