#include "quoting/editquote.h"

#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/SheetExport.h"
#include "quoting/model/QuoteSheet.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_editquote.h"

namespace orv {

TEditQuoteForm::TEditQuoteForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TEditQuoteForm>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setHelpKeyword(this, kHelpKeyword);
  withoutDefaultButtons(this);
  ui->btn_Save->setEnabled(false);

  WorksheetView* grid = ui->QuoteGrid;
  grid->setEditRule([this](int row, int column) { return QuoteGridSelectEditor(row, column); });
  grid->setEntryHandler([this](int row, int column, double value) { QuoteGridValidateEntry(row, column, value); });
  grid->setHintSource([this](int row, int) { return ListMouseMove(row); });

  connect(ui->btn_Calculate, &QPushButton::clicked, this, [this] { btn_CalculateClick(); });
  connect(ui->btn_RefreshRates, &QPushButton::clicked, this, [this] { btn_RefreshRatesClick(); });
  connect(ui->btn_hide, &QPushButton::clicked, this, [this] { btn_hideClick(); });
  connect(ui->btn_showhidden, &QPushButton::clicked, this, [this] { btn_showhiddenClick(); });
  connect(ui->btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(ui->btn_Save, &QPushButton::clicked, this, [this] { btn_SaveClick(); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
}

TEditQuoteForm::~TEditQuoteForm() = default;

Database TEditQuoteForm::openDatabase() const { return Database(databasePath_); }

void TEditQuoteForm::Init(qint64 quoteId) {
  QSID = quoteId;
  Saved = true;
  ui->btn_Save->setEnabled(false);
  RatesFromSave = false;
}

// ---- loading

void TEditQuoteForm::showEvent(QShowEvent* event) {
  if (!shown_) {
    placeWindow(this);
    QTimer::singleShot(0, this, [this] { load(); });
  }
  shown_ = true;
  QDialog::showEvent(event);
}

void TEditQuoteForm::load() {
  if (Loaded) return;
  Loaded = true;
  guarded([this] { LoadData(); });
  // The cursor starts on the first value to type rather than on the title.
  const auto& lines = calc_.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = QuoteSheet::kFirstLineRow + static_cast<int>(i);
    if (QuoteGridSelectEditor(row, 1)) {
      WorksheetModel* model = ui->QuoteGrid->sheetModel();
      ui->QuoteGrid->setCurrentIndex(model->index(model->viewRow(row), 1));
      break;
    }
  }
}

// Every load refills the lines from the database: values typed since the last save are
// replaced by the stored ones, and the sheet is written anew, so nothing of an earlier
// state survives on screen.
void TEditQuoteForm::LoadData() {
  Database db = openDatabase();
  std::optional<LoadedQuote> quote = loadQuote(db, QSID, RefreshRates);
  if (!quote) {
    header_ = {};
    calc_.setLines({});
    sheet_.clearCells();
    QuoteSheet().writeHeaderRow(sheet_);
    ui->QuoteGrid->showSheet(sheet_);
    return;
  }
  header_ = quote->Header;
  if (quote->RatesFromSave) RatesFromSave = true;
  calc_.setLines(std::move(quote->Lines));
  calculate(db);
  QuoteSheet().autoSizeColumns(sheet_);
  ui->QuoteGrid->showSheet(sheet_);
  if (RatesFromSave && !RefreshRates)
    Dialogs().message(this, QStringLiteral("Warning"),
                      QStringLiteral("Some table values loaded from save. You might want to refresh those to the "
                                     "related table data!"),
                      DialogIcon::Warning);
}

void TEditQuoteForm::calculate(Database& db) {
  if (calc_.runCalculation()) calc_.GeneratePandL(readCostElements(db));
  showSheet();
}

void TEditQuoteForm::showSheet() {
  sheet_.clearCells();
  QuoteSheet().write(sheet_, header_, calc_, QuoteSheet::pandlRowBelow(calc_.lines().size()));
  ui->QuoteGrid->showSheet(sheet_);
}

// ---- the worksheet's rules

bool TEditQuoteForm::QuoteGridSelectEditor(int row, int column) const {
  return QuoteSheet().isEditable(calc_.lines(), row, column);
}

// An entry changes the line only when it differs from the line's value (a line without a
// value takes any number, 0 included); the sheet then shows the line's value.
void TEditQuoteForm::QuoteGridValidateEntry(int row, int column, double value) {
  guarded([&] {
    if (!QuoteGridSelectEditor(row, column)) return;
    if (calc_.setManualValue(static_cast<std::size_t>(QuoteSheet::lineOf(row)), value)) markUnsaved();
    showSheet();
  });
}

std::optional<QString> TEditQuoteForm::ListMouseMove(int row) const {
  const int line = QuoteSheet::lineOf(row);
  if (line < 0 || line >= static_cast<int>(calc_.lines().size())) return std::nullopt;
  return QString::fromStdString(calc_.lines()[static_cast<std::size_t>(line)].Formula);
}

// ---- buttons

void TEditQuoteForm::markUnsaved() {
  Saved = false;
  ui->btn_Save->setEnabled(true);
}

void TEditQuoteForm::btn_CalculateClick() {
  guarded([this] {
    ui->QuoteGrid->commitEntry();
    markUnsaved();
    Database db = openDatabase();
    calculate(db);
  });
}

void TEditQuoteForm::btn_RefreshRatesClick() {
  guarded([this] {
    ui->QuoteGrid->commitEntry();  // dropped by the reload, rather than applied after it
    markUnsaved();
    RefreshRates = true;
    LoadData();
  });
}

void TEditQuoteForm::btn_hideClick() {
  guarded([this] {
    ui->QuoteGrid->commitEntry();
    QuoteSheet::setInfoColumnsVisible(sheet_, false);
    ui->QuoteGrid->showSheet(sheet_);
  });
}

void TEditQuoteForm::btn_showhiddenClick() {
  guarded([this] {
    ui->QuoteGrid->commitEntry();
    QuoteSheet::setInfoColumnsVisible(sheet_, true);
    ui->QuoteGrid->showSheet(sheet_);
  });
}

void TEditQuoteForm::btn_ExportClick() {
  guarded([this] {
    ui->QuoteGrid->commitEntry();
    exportSheet(this, sheet_, /*confirmOverwrite=*/true);
  });
}

void TEditQuoteForm::btn_SaveClick() {
  // A save that fails is reported and the window stays open with its values.
  guarded([this] {
    ui->QuoteGrid->commitEntry();
    SaveQuote();
    done(mrOK);
  });
}

void TEditQuoteForm::btn_cancelClick() {
  Saved = true;
  done(mrCancel);
}

// ---- saving and closing

void TEditQuoteForm::SaveQuote() {
  Database db = openDatabase();
  saveQuoteValues(db, calc_.lines());
  Saved = true;
  ui->btn_Save->setEnabled(false);
}

bool TEditQuoteForm::FormCloseQuery() {
  ui->QuoteGrid->commitEntry();  // a value still being typed is unsaved too
  if (Saved) return true;
  const int answer = Dialogs().question(
      this, QStringLiteral("Save Quote"), QStringLiteral("Quote edited, but not saved. Do you want to save it now?"),
      DialogIcon::Confirmation,
      {{mrCancel, QStringLiteral("Cancel")}, {mrNo, QStringLiteral("No")}, {mrYes, QStringLiteral("Yes"), true}});
  switch (answer) {
    case mrYes:
      return guarded([this] { SaveQuote(); });  // a failed save keeps the window open
    case mrNo:
      return true;
    default:
      return false;  // "Cancel", Esc or the question's close button
  }
}

// QDialog's closeEvent (the title-bar close) comes here too, so every way of closing but
// the two buttons asks the same question.
void TEditQuoteForm::reject() {
  bool close = false;
  guarded([&] { close = FormCloseQuery(); });
  if (close) done(mrCancel);
}

}  // namespace orv
