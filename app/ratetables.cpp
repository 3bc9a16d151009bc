/*
 * Drives the rate-table dialog. On construction and on every date change, ReadRateTable loads the
 * rates valid on the chosen date into Rates, and FillRateTable mirrors them into the grid model,
 * resetting SelectedRate and the edit. A double-click or Enter on a row loads that rate's value
 * into the value edit. The key filter and RateValueChange keep the edit's text to a number or the
 * start of one, and enable saving only for a value that parses. Saving writes the value from the
 * chosen date on and then reloads the grid from the database.
 */
#include "app/ratetables.h"

#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <string>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "ui/CalendarDate.h"
#include "ui/ErrorReport.h"
#include "ui/GridHints.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/NumberKeys.h"
#include "ui/Openers.h"
#include "ui/TableModel.h"
#include "ui_ratetables.h"

namespace orv {
namespace {

// The name column is capped after being sized to its contents: a name 500 pixels wide gets 360,
// one of 200 keeps 200.
constexpr int kNameColumnMaxWidth = 360;


// A null value shows as an empty cell, otherwise as the number in the program's text format. The
// grid and the loaded edit both use this text, so they show the same thing.
QString valueText(const TRateData& r) {
  return r.ValueIsNull ? QString() : QString::fromStdString(formatNumber(r.Value));
}

}  // namespace

TRateForm::TRateForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TRateForm>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setHelpKeyword(this, kHelpKeyword);

  // Centred on the screen, not over the main window.
  placeWindow(this);

  model_ = new TableModel(this);
  const Qt::Alignment centred = Qt::AlignCenter;
  model_->setColumns({{QStringLiteral("Rate name")},
                      {QStringLiteral("Rate Value"), centred},
                      {QStringLiteral("Valid From"), centred},
                      {QStringLiteral("Valid Until"), centred}});
  ui->RateGrid->setModel(model_);
  // A long rate name is cut off (see FillRateTable) and shows whole as its hint.
  new GridHints(ui->RateGrid, ui->RateGrid->toolTip(), /*cellHints=*/true);
  QHeaderView* titles = ui->RateGrid->horizontalHeader();
  titles->setDefaultAlignment(Qt::AlignCenter);
  titles->setStretchLastSection(true);
  // The value and the two date columns get a fixed width; column 0 is sized again on every load.
  for (int c = 1; c < 4; ++c) ui->RateGrid->setColumnWidth(c, 160);

  ui->RateDate->setDate(QDate::currentDate());
  keepToCalendar(ui->RateDate);
  // Typed keys of the value edit pass through eventFilter before the edit receives them.
  ui->RateValue->installEventFilter(this);

  connect(ui->RateDate, &QDateEdit::dateChanged, this, &TRateForm::RateDateChange);
  connect(ui->RateValue, &QLineEdit::textChanged, this, &TRateForm::RateValueChange);
  connect(ui->btn_SaveValue, &QPushButton::clicked, this, &TRateForm::btn_SaveValueClick);
  actOn({ui->btn_SaveValue}, {ui->RateGrid});
  connect(ui->btn_Close, &QPushButton::clicked, this, &TRateForm::btn_CloseClick);
  // Moving the current row only records the selection and clears the edit; loading a value needs a
  // double-click or Enter.
  connect(ui->RateGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { RateGridSelection(current.row()); });
  // A double-click on a rate, or Enter on the current one, loads it for editing.
  onRowChosen(ui->RateGrid, [this](const QModelIndex&) { RateGridDblClick(); });

  ui->btn_SaveValue->setEnabled(false);
  ReadRateTable();
}

TRateForm::~TRateForm() = default;

QString TRateForm::rateDateText() const { return ui->RateDate->date().toString(QStringLiteral("yyyy-MM-dd")); }

void TRateForm::ReadRateTable() {
  try {
    Database db(databasePath_);
    Rates = ratesValidOn(db, rateDateText().toStdString());
  } catch (...) {
    // No rows of another date may stay on screen under the new one.
    Rates.clear();
    FillRateTable();
    ui->RateValue->setEnabled(false);
    // The grid is emptied before the failure goes on to the caller.
    throw;
  }
  FillRateTable();
  // The edit stays disabled until a rate is loaded by double-click.
  ui->RateValue->setEnabled(false);
}

// Rows are built from Rates in the same order, so a grid row index is an index into Rates. The old
// selection and edit are dropped, since the rows may differ.
void TRateForm::FillRateTable() {
  std::vector<QStringList> rows;
  rows.reserve(Rates.size());
  for (const TRateData& r : Rates)
    rows.push_back({QString::fromStdString(r.Name), valueText(r), QString::fromStdString(r.DateFrom),
                    QString::fromStdString(r.DateTo)});
  model_->setRows(std::move(rows));
  // On an empty list the name column keeps its last width.
  if (!Rates.empty()) {
    // A long name must not push the values out of sight; the cell's tooltip shows it whole.
    ui->RateGrid->resizeColumnToContents(0);
    ui->RateGrid->setColumnWidth(0, qMin(ui->RateGrid->columnWidth(0), kNameColumnMaxWidth));
  }
  SelectedRate = -1;
  clearEdit();
}

void TRateForm::clearEdit() {
  ui->RateName->clear();
  ui->RateValue->clear();
  ui->btn_SaveValue->setEnabled(false);
}

void TRateForm::RateDateChange() {
  guarded([this] { ReadRateTable(); });
}

void TRateForm::RateGridSelection(int row) {
  guarded([this, row] {
    // A row outside Rates, such as -1 when no index is current, records no selection.
    SelectedRate = row >= 0 && row < int(Rates.size()) ? row : -1;
    clearEdit();
    ui->RateValue->setEnabled(false);
  });
}

void TRateForm::RateGridDblClick() {
  guarded([this] {
    const int row = ui->RateGrid->currentIndex().row();
    // Nothing is loaded while no valid row is current.
    if (row < 0 || row >= int(Rates.size())) return;
    SelectedRate = row;
    const TRateData& r = Rates[size_t(row)];
    ui->RateName->setText(QString::fromStdString(r.Name));
    // LastValidValue starts as the loaded text, so RateValueChange can fall back to it.
    LastValidValue = valueText(r);
    ui->RateValue->setText(LastValidValue);
    // The setText above already ran RateValueChange, which enables saving for a number that
    // parses. Disabling here keeps the unchanged loaded value from being offered for saving.
    ui->btn_SaveValue->setEnabled(false);
    ui->RateValue->setEnabled(true);
    ui->RateValue->setFocus();
    ui->RateValue->selectAll();  // typing replaces the loaded value
  });
}

bool TRateForm::RateValueKeyPress(QChar key) const { return numberKeyPasses(*ui->RateValue, key, true); }

void TRateForm::RateValueChange(const QString& text) {
  guarded([&] {
    // Every change starts with saving off; only a complete number turns it back on.
    ui->btn_SaveValue->setEnabled(false);
    // With one character, a minus or the decimal separator is kept but cannot be saved, and a
    // digit can. Anything else empties the edit: "7" enables saving, "-" only becomes
    // LastValidValue.
    if (text.size() == 1) {
      const QChar c = text.front();
      if (c != QLatin1Char('-') && c != separatorChar() && !isAsciiDigit(c)) {
        ui->RateValue->clear();
        return;
      }
      LastValidValue = text;
      ui->btn_SaveValue->setEnabled(isAsciiDigit(c));
    } else if (text.size() > 1) {
      // A longer text that is a finite number is accepted and can be saved. The start of a number
      // is kept without saving. Anything else puts back the last valid text.
      if (tryParseFiniteNumber(text.toStdString())) {
        LastValidValue = text;
        ui->btn_SaveValue->setEnabled(true);
      } else if (isNumberStart(text)) {
        LastValidValue = text;  // "-,": the digits follow
      } else if (text != LastValidValue) {
        ui->RateValue->setText(LastValidValue);
      }
    }
  });
}

void TRateForm::btn_SaveValueClick() {
  guarded([this] {
    // Nothing is saved unless a rate is loaded.
    if (SelectedRate < 0 || SelectedRate >= int(Rates.size())) return;
    const TRateData r = Rates[size_t(SelectedRate)];
    const QString typed = ui->RateValue->text();
    const auto v = tryParseFiniteNumber(typed.toStdString());
    // Text that does not parse as a finite number raises ConvertError instead of being saved.
    if (!v) throw ConvertError("\"" + typed.toStdString() + "\" is an invalid float");
    {
      // The connection closes at the end of this block, before ReadRateTable opens its own.
      Database db(databasePath_);
      setRateFrom(db, r, rateDateText().toStdString(), *v);
    }
    // The reload shows the new value and drops the selection and the edit.
    ReadRateTable();
  });
}

void TRateForm::btn_CloseClick() { done(mrOK); }

// The title-bar close ends with mrCancel; the Close button ends with mrOK.
void TRateForm::reject() { done(mrCancel); }

void TRateForm::keyPressEvent(QKeyEvent* event) {
  // When keepOpenOnEscAndEnter returns true, the key never reaches QDialog.
  if (!keepOpenOnEscAndEnter(event)) QDialog::keyPressEvent(event);
}

bool TRateForm::eventFilter(QObject* watched, QEvent* event) {
  bool drop = false;
  guarded([&] {
    if (watched == ui->RateValue) {
      if (event->type() != QEvent::KeyPress) return;
      drop = filterNumberKey(*ui->RateValue, *static_cast<QKeyEvent*>(event),
                             [this](QChar c) { return RateValueKeyPress(c); });
      return;
    }
  });
  // Only key presses on the value edit can be swallowed; every other event goes on to QDialog.
  return drop || QDialog::eventFilter(watched, event);
}

}  // namespace orv
