#include "quoting/packedit.h"

#include "quoting/SheetExport.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/Database.h"
#include "core/Globals.h"
#include "quoting/WorksheetView.h"
#include "quoting/model/PackageQuotes.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/XlsxExport.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_packedit.h"

namespace orv {
namespace {

bool hasPriceLine(const std::vector<TQRecord>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const TQRecord& l) { return l.QuoteVarType == 5; });
}

}  // namespace

Teditpack::Teditpack(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Teditpack>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setHelpKeyword(this, kHelpKeyword);
  withoutDefaultButtons(this);

  ui->QuoteGrid->setEditRule([this](int row, int column) { return isEditable(row, column); });
  ui->QuoteGrid->setEntryHandler([this](int row, int column, double value) { enterValue(row, column, value); });
  ui->QuoteGrid->setHintSource([this](int row, int column) { return hint(row, column); });

  connect(ui->btn_Calculate, &QPushButton::clicked, this, [this] { btn_CalculateClick(); });
  connect(ui->btn_RefreshRates, &QPushButton::clicked, this, [this] { btn_RefreshRatesClick(); });
  connect(ui->btn_hide, &QPushButton::clicked, this, [this] { btn_hideClick(); });
  connect(ui->btn_showhidden, &QPushButton::clicked, this, [this] { btn_showhiddenClick(); });
  connect(ui->btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(ui->btn_Save, &QPushButton::clicked, this, [this] { btn_SaveClick(); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
  setSaved(true);
}

Teditpack::~Teditpack() = default;

void Teditpack::Init(qint64 packageId) {
  PackageID = packageId;
  QuoteIDs.clear();
  guarded([this] {
    Database db(databasePath_);
    for (const PackageQuote& q : readPackageQuotes(db, PackageID)) QuoteIDs.push_back(q.QSID);
  });
  setSaved(true);
}

void Teditpack::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  placeWindow(this);
  // Loaded once the window stands, so that an error report has a window to sit on.
  QTimer::singleShot(0, this, [this] { load(); });
}

void Teditpack::load() {
  if (Loaded) return;
  Loaded = true;
  guarded([this] {
    Database db(databasePath_);
    LoadData(db);
    runCalculation(db);
  });
}

// ---- loading and calculating

void Teditpack::LoadData(Database& db) {
  // The blocks keep their calculations: the profit-and-loss block of the last valid run
  // stays until a run with valid prices replaces it.
  blocks_.resize(QuoteIDs.size());
  std::size_t longest = 0;
  for (std::size_t q = 0; q < QuoteIDs.size(); ++q) {
    Block& b = blocks_[q];
    std::optional<LoadedQuote> loaded = loadQuote(db, QuoteIDs[q], RefreshRates);
    if (!loaded) {  // a header deleted meanwhile: an empty block
      loaded.emplace();
      loaded->Header.QSID = QuoteIDs[q];
    }
    b.Header = loaded->Header;
    b.Calc.setLines(std::move(loaded->Lines));
    longest = std::max(longest, b.Calc.lines().size());
  }
  // Three empty rows below the longest quote, counted from its lines rather than from the
  // rows the sheet holds, which include the blocks written before.
  PandLRow = QuoteSheet::kFirstLineRow + static_cast<int>(longest) + 3;
  runCalculation(db);
  sheet_.autoSizeColumns();
  ui->QuoteGrid->showSheet(sheet_);
}

void Teditpack::runCalculation(Database& db) {
  // Only a price line that came out invalid holds the blocks back; a quote without lines
  // has no price to be invalid.
  bool allPricesOk = true;
  for (Block& b : blocks_)
    if (!b.Calc.runCalculation() && hasPriceLine(b.Calc.lines())) allPricesOk = false;
  if (allPricesOk && !blocks_.empty()) {
    const std::vector<CostElementName> costElements = readCostElements(db);
    for (Block& b : blocks_) b.Calc.GeneratePandL(costElements);
  }
  writeSheet();
}

void Teditpack::writeSheet() {
  sheet_.clearCells();
  for (std::size_t q = 0; q < blocks_.size(); ++q)
    QuoteSheet(static_cast<int>(q)).write(sheet_, blocks_[q].Header, blocks_[q].Calc, PandLRow);
  ui->QuoteGrid->showSheet(sheet_);
}

// ---- editing

Teditpack::Block* Teditpack::blockAt(int column) {
  const int q = QuoteSheet::blockOf(column);
  return column >= 0 && q < static_cast<int>(blocks_.size()) ? &blocks_[static_cast<std::size_t>(q)] : nullptr;
}

const Teditpack::Block* Teditpack::blockAt(int column) const { return const_cast<Teditpack*>(this)->blockAt(column); }

bool Teditpack::isEditable(int row, int column) const {
  const Block* b = blockAt(column);
  return b && QuoteSheet(QuoteSheet::blockOf(column)).isEditable(b->Calc.lines(), row, column);
}

void Teditpack::enterValue(int row, int column, double value) {
  if (!isEditable(row, column)) return;
  if (blockAt(column)->Calc.setManualValue(static_cast<std::size_t>(QuoteSheet::lineOf(row)), value)) setSaved(false);
  // Nothing is calculated before "Calculate Quote"; the cell shows the value as taken.
  writeSheet();
}

std::optional<QString> Teditpack::hint(int row, int column) const {
  const Block* b = blockAt(column);
  const int line = QuoteSheet::lineOf(row);
  if (!b || line < 0 || line >= static_cast<int>(b->Calc.lines().size())) return std::nullopt;
  return QString::fromStdString(b->Calc.lines()[static_cast<std::size_t>(line)].Formula);
}

// ---- buttons

void Teditpack::setSaved(bool saved) {
  Saved = saved;
  ui->btn_Save->setEnabled(!saved);
}

void Teditpack::btn_CalculateClick() {
  guarded([this] {
    setSaved(false);
    Database db(databasePath_);
    runCalculation(db);
  });
}

void Teditpack::btn_RefreshRatesClick() {
  guarded([this] {
    setSaved(false);
    RefreshRates = true;
    Database db(databasePath_);
    LoadData(db);
  });
}

void Teditpack::btn_hideClick() {
  guarded([this] {
    QuoteSheet::setInfoColumnsVisible(sheet_, false);
    ui->QuoteGrid->showSheet(sheet_);
  });
}

void Teditpack::btn_showhiddenClick() {
  guarded([this] {
    QuoteSheet::setInfoColumnsVisible(sheet_, true);
    ui->QuoteGrid->showSheet(sheet_);
  });
}

void Teditpack::btn_ExportClick() {
  // An existing file is replaced without a question.
  guarded([this] { exportSheet(this, sheet_, /*confirmOverwrite=*/false); });
}

void Teditpack::SaveQuote() {
  Database db(databasePath_);
  Transaction t(db);
  for (const Block& b : blocks_) saveQuoteValues(db, b.Calc.lines());
  t.commit();
  setSaved(true);
}

void Teditpack::btn_SaveClick() {
  if (guarded([this] { SaveQuote(); })) done(mrOK);
}

// Closes without saving and without asking.
void Teditpack::btn_cancelClick() {
  setSaved(true);
  done(mrCancel);
}

// ---- closing

bool Teditpack::FormCloseQuery() {
  if (Saved) return true;
  const int answer = Dialogs().question(
      this, QStringLiteral("Save Quote"), QStringLiteral("Quote edited, but not saved. Do you want to save it now?"),
      DialogIcon::Confirmation,
      {{mrCancel, QStringLiteral("Cancel")}, {mrNo, QStringLiteral("No")}, {mrYes, QStringLiteral("Yes"), true}});
  switch (answer) {
    case mrYes: return guarded([this] { SaveQuote(); });  // a failed save keeps the window open
    case mrNo: return true;
    default: return false;  // "Cancel", or the question closed without an answer
  }
}

void Teditpack::reject() {
  bool mayClose = false;
  guarded([&] { mayClose = FormCloseQuery(); });
  if (mayClose) done(mrCancel);
}

}  // namespace orv
