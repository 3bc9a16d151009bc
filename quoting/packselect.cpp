/*
 * Lists the packages of the database file in a two-column table keyed by package id and lets the
 * user open one. A click, Enter and "Edit Package" all lead to ListSelected, which brings the
 * package's quotes in line with their models and calls the editPackage opener only when none is
 * incomplete; the dialog stays open either way. Cancel, Esc and the close button end it with
 * mrCancel and SelectedPackageID -1.
 */
#include "quoting/packselect.h"

#include <QHeaderView>
#include <QPushButton>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/model/PackageList.h"
#include "quoting/model/PackageQuotes.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui/TableModel.h"
#include "ui_packselect.h"

namespace orv {

Tselectpack::Tselectpack(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::Tselectpack>()),
      packs_(new TableModel(this)),
      databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  keepOnlyCloseButton(this);
  setFixedSize(size());
  setHelpKeyword(this, kHelpKeyword);

  packs_->setColumns({{}, {}});
  ui->QuoteGrid->setModel(packs_);
  ui->QuoteGrid->horizontalHeader()->resizeSection(0, 250);
  ui->QuoteGrid->horizontalHeader()->resizeSection(1, 350);

  // A click opens a package, and Enter opens the current one, as a double click would:
  // moving the current row with the keys does not. A double click is no second opening,
  // since its first click has opened the package.
  connect(ui->QuoteGrid, &QAbstractItemView::clicked, this, [this] { QuoteGridCellClick(); });
  onEnterOnRow(ui->QuoteGrid, [this](const QModelIndex&) { btn_openClick(); });
  connect(ui->btn_open, &QPushButton::clicked, this, [this] { btn_openClick(); });
  connect(ui->btn_Cancel, &QPushButton::clicked, this, [this] { btn_CancelClick(); });

  guarded([this] {
    Database db(databasePath_);
    std::vector<QStringList> rows;
    std::vector<qint64> keys;
    // Keys run parallel to rows, so key(row) in ListSelected gives the package id shown on that
    // row.
    for (const TListEntry& p : readPackageList(db)) {
      rows.push_back({QString::fromStdString(p.Name), QString::fromStdString(p.Description)});
      keys.push_back(p.ID);
    }
    packs_->setRows(std::move(rows), std::move(keys));
    // Like any list of records, it starts on its first one.
    if (packs_->rowCount() > 0) ui->QuoteGrid->setCurrentIndex(packs_->index(0, 0));
  });
}

Tselectpack::~Tselectpack() = default;

void Tselectpack::QuoteGridCellClick() { ListSelected(); }

void Tselectpack::btn_openClick() { ListSelected(); }

void Tselectpack::ListSelected() {
  guarded([this] {
    const QModelIndex current = ui->QuoteGrid->currentIndex();
    if (!current.isValid()) return;
    // Set before the check, so a refused package still leaves its id in SelectedPackageID.
    SelectedPackageID = packs_->key(current.row());
    std::vector<std::int64_t> incomplete;
    {
      Database db(databasePath_);
      incomplete = syncPackageQuotes(db, SelectedPackageID);
    }
    if (!incomplete.empty()) {
      Dialogs().message(this, QStringLiteral("Package issue"),
                        QStringLiteral("Package is not ready for bulk edit. Check individual models for completeness!"),
                        DialogIcon::Error);
      return;
    }
    // Without a registered opener nothing opens and nothing is reported.
    if (auto& open = quotingOpeners().editPackage) open(this, SelectedPackageID);
  });
}

void Tselectpack::btn_CancelClick() { reject(); }

void Tselectpack::reject() {
  SelectedPackageID = -1;
  done(mrCancel);
}

void Tselectpack::showEvent(QShowEvent* event) {
  // Placement and the Cancel focus happen on the first show only, so a later show does not place
  // the dialog anew.
  if (!shown_) {
    placeWindow(this);
    ui->btn_Cancel->setFocus();
  }
  shown_ = true;
  QDialog::showEvent(event);
}

}  // namespace orv
