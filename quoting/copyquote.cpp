#include "quoting/copyquote.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/QuoteGrid.h"
#include "quoting/model/QuoteCopy.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_copyquote.h"

namespace orv {
namespace {

const QString kNotCopied = QStringLiteral("Quote Not Copied");
const QString kQuoteNotCopied = QStringLiteral("The quote could not be copied.");

// The message of a copy not made, with its reason on the next line when there is one.
QString withReason(const QString& text, const std::string& reason) {
  return reason.empty() ? text : text + QLatin1Char('\n') + QString::fromStdString(reason);
}

}  // namespace

TQuoteCopy::TQuoteCopy(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TQuoteCopy>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setFixedSize(size());
  keepOnlyCloseButton(this);
  placeWindow(this);
  setHelpKeyword(this, kHelpKeyword);

  grid_ = new QuoteGrid(ui->QuoteGrid);
  // Only a click chooses the source, so the marked row is always the source: moving
  // through the list moves the focus frame, not the mark.
  ui->QuoteGrid->setSelectionMode(QAbstractItemView::NoSelection);
  ui->ed_prefix->setEnabled(false);

  connect(ui->QuoteGrid, &QTableView::clicked, this,
          [this](const QModelIndex& index) { QuoteGridCellClick(index.row()); });
  onEnterOnRow(ui->QuoteGrid, [this](const QModelIndex& index) { QuoteGridCellClick(index.row()); });
  connect(ui->chk_keepmodel, &QCheckBox::toggled, this, &TQuoteCopy::chk_keepmodelChange);
  connect(ui->btn_copy, &QPushButton::clicked, this, &TQuoteCopy::btn_copyClick);
  connect(ui->btn_Close, &QPushButton::clicked, this, &TQuoteCopy::btn_CloseClick);

  // A read failure is reported; the dialog opens with an empty list.
  guarded([this] {
    Database db(databasePath_);
    grid_->load(db);
  });
}

TQuoteCopy::~TQuoteCopy() = default;

void TQuoteCopy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->ed_copyas->setFocus();
}

void TQuoteCopy::QuoteGridCellClick(int row) {
  guarded([this, row] {
    const QuoteListEntry* quote = grid_->entry(row);
    if (!quote) return;
    grid_->markRow(row);
    ui->ed_copyas->setText(QString::fromStdString(quote->QS_Name));
    ui->ed_description->setText(QString::fromStdString(quote->QS_Description));
    SelectedQuoteID = quote->QS_ID;
  });
}

void TQuoteCopy::chk_keepmodelChange() {
  guarded([this] {
    const bool sameModel = ui->chk_keepmodel->isChecked();
    ui->ed_prefix->setEnabled(!sameModel);
    if (sameModel) ui->ed_prefix->clear();
  });
}

void TQuoteCopy::btn_copyClick() {
  guarded([this] {
    const bool sameModel = ui->chk_keepmodel->isChecked();
    const std::string name = ui->ed_copyas->text().toStdString();
    const std::string description = ui->ed_description->text().toStdString();
    // A file that cannot be opened goes to the error report.
    Database db(databasePath_);
    QuoteCopyResult copied;
    try {
      copied = sameModel ? CopyQuoteSameModel(db, SelectedQuoteID, name, description)
                         : CopyQuoteNewModel(db, SelectedQuoteID, name, description, ui->ed_prefix->text().toStdString());
    } catch (const std::exception& e) {
      // Rolled back: not one row of the copy remains. The reason tells a file that is
      // busy for a moment from one that can never be written.
      notCopied(withReason(kQuoteNotCopied, e.what()));
      return;
    }
    switch (copied.status) {
      case QuoteCopyResult::Status::Copied:
        Dialogs().message(this, QStringLiteral("Quote Copied"), QStringLiteral("The quote is copied successfully."),
                          DialogIcon::Information);
        done(mrOK);
        return;
      case QuoteCopyResult::Status::NoQuote:
        notCopied(withReason(sameModel ? kQuoteNotCopied : QStringLiteral("Model could not be copied."),
                             copied.reason));
        return;
      case QuoteCopyResult::Status::NoModel:
        notCopied(withReason(kQuoteNotCopied, copied.reason));
        return;
    }
  });
}

void TQuoteCopy::notCopied(const QString& text) { Dialogs().message(this, kNotCopied, text, DialogIcon::Information); }

void TQuoteCopy::btn_CloseClick() {
  SelectedQuoteID = -1;
  done(mrCancel);
}

void TQuoteCopy::reject() { done(mrCancel); }


}  // namespace orv
