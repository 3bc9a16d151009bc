/*
 * Lists every quote header in a QuoteGrid read once from the database file taken at construction.
 * Choosing a quote ends the dialog with mrOK when it has lines; a quote without them gets a
 * warning, the header editor and mrHeaderEditorShown. The result and SelectedQuoteID are what the
 * caller reads.
 */
#include "quoting/selectquote.h"

#include <QPushButton>
#include <QTableView>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/QuoteGrid.h"
#include "quoting/QuotingOpeners.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_selectquote.h"

namespace orv {

TQuoteSelect::TQuoteSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TQuoteSelect>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setFixedSize(size());
  keepOnlyCloseButton(this);
  placeWindow(this);
  setHelpKeyword(this, kHelpKeyword);

  grid_ = new QuoteGrid(ui->QuoteGrid);
  onRowChosen(ui->QuoteGrid, [this](const QModelIndex&) { ListSelected(); });
  connect(ui->btn_open, &QPushButton::clicked, this, &TQuoteSelect::ListSelected);
  connect(ui->lb_editquoteheader, &QPushButton::clicked, this, &TQuoteSelect::lb_editquoteheaderClick);
  connect(ui->btn_Cancel, &QPushButton::clicked, this, &TQuoteSelect::btn_CancelClick);

  // A read failure is reported; the dialog opens with an empty list.
  guarded([this] {
    Database db(databasePath_);
    grid_->load(db);
    grid_->markRow(0);
  });
}

TQuoteSelect::~TQuoteSelect() = default;

bool TQuoteSelect::takeCurrentQuote() {
  // A null entry, no quote at the current row, returns false and leaves SelectedQuoteID as it was.
  const QuoteListEntry* quote = grid_->entry(grid_->currentRow());
  if (!quote) return false;
  SelectedQuoteID = quote->QS_ID;
  return true;
}

void TQuoteSelect::ListSelected() {
  guarded([this] {
    if (!takeCurrentQuote()) return;
    bool hasLines = false;
    {
      Database db(databasePath_);
      hasLines = quoteHasLines(db, SelectedQuoteID);
    }
    if (hasLines) {
      done(mrOK);
      return;
    }
    Dialogs().message(this, QStringLiteral("Quote missing"), QStringLiteral("Quote data is missing. Recreate the quote!"),
                      DialogIcon::Warning);
    // The header editor's "Create Quote" makes the lines again. The dialog ends with
    // mrHeaderEditorShown also when the editor fails.
    guarded([this] { showHeaderEditor(); });
    done(mrHeaderEditorShown);
  });
}

void TQuoteSelect::lb_editquoteheaderClick() {
  guarded([this] {
    // An empty list has no quote whose header could be edited.
    if (!takeCurrentQuote()) return;
    showHeaderEditor();
  });
}

void TQuoteSelect::showHeaderEditor() {
  // With no editHeader opener registered nothing shows, yet ListSelected still ends with
  // mrHeaderEditorShown.
  if (auto& editHeader = quotingOpeners().editHeader) editHeader(this, SelectedQuoteID);
}

void TQuoteSelect::btn_CancelClick() {
  SelectedQuoteID = -1;
  done(mrCancel);
}

// Unlike btn_CancelClick, leaves SelectedQuoteID as it was.
void TQuoteSelect::reject() { done(mrCancel); }


}  // namespace orv
