/*
 * Opens one quote in the shared worksheet window with default rules. Init stores the quote id and
 * hands it to setQuotes. After the first load, the window warns when rate values came from a save
 * and could not be refreshed, and puts the cursor on the first editable value.
 */
#include "quoting/editquote.h"

#include "quoting/WorksheetView.h"
#include "ui/Dialogs.h"
#include "ui_editquote.h"

namespace orv {

TEditQuoteForm::TEditQuoteForm(QWidget* parent)
    : QuoteWorksheet(parent, WorksheetRules{}), ui(std::make_unique<Ui::TEditQuoteForm>()) {
  ui->setupUi(this);
  setUp(worksheetWidgets(*ui), kHelpKeyword);
}

TEditQuoteForm::~TEditQuoteForm() = default;

void TEditQuoteForm::Init(qint64 quoteId) {
  QSID = quoteId;
  setQuotes({quoteId});
}

void TEditQuoteForm::firstLoaded() {
  if (RatesFromSave() && !RefreshRates())
    Dialogs().message(this, QStringLiteral("Warning"),
                      QStringLiteral("Some table values loaded from save. You might want to refresh those to the "
                                     "related table data!"),
                      DialogIcon::Warning);
  // The cursor starts on the first value to type rather than on the title.
  if (blockCount() == 0) return;
  const auto& lines = calculation().lines();
  // Calculation line i sits on sheet row kFirstLineRow + i. The first line whose column 1
  // QuoteGridSelectEditor accepts becomes current.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = QuoteSheet::kFirstLineRow + static_cast<int>(i);
    if (QuoteGridSelectEditor(row, 1)) {
      WorksheetModel* model = ui->QuoteGrid->sheetModel();
      // The sheet row is converted to a view row, because the table's rows start after the frozen
      // title row.
      ui->QuoteGrid->setCurrentIndex(model->index(model->viewRow(row), 1));
      break;
    }
  }
}

}  // namespace orv
