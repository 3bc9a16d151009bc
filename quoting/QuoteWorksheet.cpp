#include "quoting/QuoteWorksheet.h"

#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/Database.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/model/CellTransfer.h"
#include "quoting/model/ChartData.h"
#include "quoting/SheetExport.h"
#include "quoting/WorksheetView.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"

namespace orv {
namespace {

bool hasPriceLine(const std::vector<TQRecord>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const TQRecord& l) { return l.QuoteVarType == QuoteLineType::Price; });
}

// The block of a sheet column among `blocks`, const or not; null right of the last one.
template <class Blocks>
auto blockIn(Blocks& blocks, int column) -> decltype(&blocks[0]) {
  const int q = QuoteSheet::blockOf(column);
  return column >= 0 && q < static_cast<int>(blocks.size()) ? &blocks[static_cast<std::size_t>(q)] : nullptr;
}

}  // namespace

QuoteWorksheet::QuoteWorksheet(QWidget* parent, const WorksheetRules& rules)
    : QDialog(parent), rules_(rules), databasePath_(GlobalSettings.DataBaseDir) {}

QuoteWorksheet::~QuoteWorksheet() = default;

void QuoteWorksheet::setUp(const WorksheetWidgets& widgets, const char* helpKeyword) {
  widgets_ = widgets;
  setHelpKeyword(this, helpKeyword);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  withoutDefaultButtons(this);

  WorksheetView* grid = widgets_.QuoteGrid;
  grid->setEditRule([this](int row, int column) { return QuoteGridSelectEditor(row, column); });
  grid->setEntryHandler([this](int row, int column, double value) { QuoteGridValidateEntry(row, column, value); });
  grid->setHintSource([this](int row, int column) { return ListMouseMove(row, column); });
  grid->setPasteHandler([this](int row, int column, const QString& text) { pasteValues(row, column, text); });
  // A changed value still in the cell editor is a change too: "Save & Close" takes it.
  // When the editor closes, its entry is on its way to the window (queued): the button
  // follows the saved state once the entry has arrived.
  connect(grid, &WorksheetView::pendingEntryChanged, this, [this](bool pending) {
    if (pending)
      widgets_.btn_Save->setEnabled(true);
    else
      QMetaObject::invokeMethod(this, [this] { widgets_.btn_Save->setEnabled(!Saved()); }, Qt::QueuedConnection);
  });

  connect(widgets_.btn_Calculate, &QPushButton::clicked, this, [this] { btn_CalculateClick(); });
  connect(widgets_.btn_RefreshRates, &QPushButton::clicked, this, [this] { btn_RefreshRatesClick(); });
  connect(widgets_.btn_hide, &QPushButton::clicked, this, [this] { btn_hideClick(); });
  connect(widgets_.btn_showhidden, &QPushButton::clicked, this, [this] { btn_showhiddenClick(); });
  connect(widgets_.btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(widgets_.btn_Save, &QPushButton::clicked, this, [this] { btn_SaveClick(); });
  connect(widgets_.btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
  connect(widgets_.btn_Chart, &QPushButton::clicked, this, [this] { btn_ChartClick(); });
  widgets_.btn_Chart->setEnabled(false);
  setSaved(true);
}

void QuoteWorksheet::setQuotes(std::vector<qint64> quoteIds) {
  assertSetUp();
  quoteIds_ = std::move(quoteIds);
  setSaved(true);
}

// ---- loading and calculating

void QuoteWorksheet::showEvent(QShowEvent* event) {
  if (!shown_) {
    placeWindow(this);
    // Loaded once the window stands, so that a message or an error report has a window
    // to sit on.
    QTimer::singleShot(0, this, [this] { load(); });
  }
  shown_ = true;
  QDialog::showEvent(event);
}

void QuoteWorksheet::load() {
  assertSetUp();
  if (loaded_) return;
  loaded_ = true;
  guarded([this] {
    Database db(databasePath_);
    LoadData(db);
    if (rules_.CalculateTwiceOnOpen) runCalculation(db);
  });
  showSheet();
  // No cell is chosen yet: the grid made its first cell, a title, current as it took the
  // focus. A window may choose one (firstLoaded).
  widgets_.QuoteGrid->setCurrentIndex(QModelIndex());
  firstLoaded();
}

void QuoteWorksheet::LoadData(Database& db) {
  blocks_.resize(quoteIds_.size());
  ratesFromSave_ = false;
  std::size_t longest = 0;
  for (std::size_t q = 0; q < quoteIds_.size(); ++q) {
    std::optional<LoadedQuote> loaded = loadQuote(db, quoteIds_[q], refreshRates_);
    blocks_[q].Exists = loaded.has_value();
    if (!loaded) {  // a header deleted meanwhile: an empty block
      loaded.emplace();
      loaded->Header.QSID = quoteIds_[q];
    }
    ratesFromSave_ = ratesFromSave_ || loaded->RatesFromSave;
    blocks_[q].Header = std::move(loaded->Header);
    blocks_[q].Calc.setLines(std::move(loaded->Lines));
    longest = std::max(longest, blocks_[q].Calc.lines().size());
  }
  pandLRow_ = rules_.PandLRowFor(longest);
  runCalculation(db);
  fitColumns();
}

void QuoteWorksheet::runCalculation(Database& db) {
  std::vector<QuoteCalculation*> withPandL;
  bool aPriceIsInvalid = false;
  for (Block& b : blocks_) {
    const bool priceOk = b.Calc.runCalculation();
    if (rules_.PandL == PandLRule::WhenItsPriceIsValid) {
      if (priceOk) withPandL.push_back(&b.Calc);
    } else {
      // A quote without lines has no price to be invalid.
      aPriceIsInvalid = aPriceIsInvalid || (!priceOk && hasPriceLine(b.Calc.lines()));
      withPandL.push_back(&b.Calc);
    }
  }
  if (aPriceIsInvalid) withPandL.clear();
  if (!withPandL.empty()) {
    const std::vector<CostElementName> costElements = readCostElements(db);
    for (QuoteCalculation* calc : withPandL) calc->GeneratePandL(costElements);
  }
  for (Block& b : blocks_)
    b.PandLWritten = std::find(withPandL.begin(), withPandL.end(), &b.Calc) != withPandL.end();
  writeSheet();
  enableChart();
}

void QuoteWorksheet::writeSheet() {
  // A sheet the view shows stays as it is: the cells go to a new one with its formats,
  // widths and frozen rows.
  if (sheet_.use_count() > 1) sheet_ = std::make_shared<Worksheet>(sheet_->withoutCells());
  else sheet_->clearCells();
  for (std::size_t q = 0; q < blocks_.size(); ++q)
    QuoteSheet(static_cast<int>(q)).write(*sheet_, blocks_[q].Header, blocks_[q].Calc, pandLRow_);
}

void QuoteWorksheet::showSheet() { widgets_.QuoteGrid->showSheet(sheet_); }

Worksheet& QuoteWorksheet::ownSheet() {
  if (sheet_.use_count() > 1) sheet_ = std::make_shared<Worksheet>(*sheet_);
  return *sheet_;
}

void QuoteWorksheet::fitColumns() {
  if (rules_.FitEveryColumn) {
    ownSheet().autoSizeColumns();
    return;
  }
  for (std::size_t q = 0; q < blocks_.size(); ++q) QuoteSheet(static_cast<int>(q)).autoSizeColumns(ownSheet());
}

// ---- the grid's rules

QuoteWorksheet::Block* QuoteWorksheet::blockAt(int column) { return blockIn(blocks_, column); }

const QuoteWorksheet::Block* QuoteWorksheet::blockAt(int column) const { return blockIn(blocks_, column); }

bool QuoteWorksheet::QuoteGridSelectEditor(int row, int column) const {
  const Block* b = blockAt(column);
  return b && QuoteSheet(QuoteSheet::blockOf(column)).isEditable(b->Calc.lines(), row, column);
}

// An entry changes the line only when it differs from the line's value (a line without a
// value takes any number, 0 included); nothing is calculated before "Calculate Quote".
void QuoteWorksheet::QuoteGridValidateEntry(int row, int column, double value) {
  guarded([&] {
    if (!QuoteGridSelectEditor(row, column)) return;
    if (blockAt(column)->Calc.setManualValue(static_cast<std::size_t>(QuoteSheet::lineOf(row)), value))
      setSaved(false);
    writeSheet();
    showSheet();
  });
}

void QuoteWorksheet::pasteValues(int row, int column, const QString& text) {
  guarded([&] {
    commitEntry();
    // The cells that take an entry, from the chosen one downward, in its block and in
    // every block to its right.
    std::vector<std::vector<int>> targets;
    if (QuoteGridSelectEditor(row, column)) {
      for (int c = column; blockAt(c); c += QuoteSheet::kColumns) {
        std::vector<int>& rows = targets.emplace_back();
        const int end = QuoteSheet::kFirstLineRow + static_cast<int>(blockAt(c)->Calc.lines().size());
        for (int r = row; r < end; ++r)
          if (QuoteGridSelectEditor(r, c)) rows.push_back(r);
      }
    }
    const PastePlan plan = planPaste(text.toStdString(), targets, tryParseFiniteNumber, "number");
    if (!plan.Refusal.empty()) {
      Dialogs().message(this, QStringLiteral("Paste"), QString::fromStdString(plan.Refusal), DialogIcon::Warning);
      return;
    }
    if (plan.Values.empty()) return;
    bool changed = false;
    for (const PastedValue& v : plan.Values) {
      Block* b = blockAt(column + static_cast<int>(v.Column) * QuoteSheet::kColumns);
      changed = b->Calc.setManualValue(static_cast<std::size_t>(QuoteSheet::lineOf(v.Target)), v.Value) || changed;
    }
    if (changed) setSaved(false);
    writeSheet();
    showSheet();
  });
}

std::optional<QString> QuoteWorksheet::ListMouseMove(int row, int column) const {
  const Block* b = blockAt(column);
  const int line = QuoteSheet::lineOf(row);
  if (!b || line < 0 || line >= static_cast<int>(b->Calc.lines().size())) return std::nullopt;
  return QString::fromStdString(b->Calc.lines()[static_cast<std::size_t>(line)].Formula);
}

// ---- buttons

void QuoteWorksheet::commitEntry() { widgets_.QuoteGrid->commitEntry(); }

void QuoteWorksheet::assertSetUp() const {
  Q_ASSERT_X(widgets_.QuoteGrid, "QuoteWorksheet", "the window's constructor has not called setUp");
}

void QuoteWorksheet::setSaved(bool saved) {
  saved_ = saved;
  widgets_.btn_Save->setEnabled(!saved);
}

void QuoteWorksheet::btn_CalculateClick() {
  guarded([this] {
    commitEntry();
    setSaved(false);
    Database db(databasePath_);
    runCalculation(db);
    showSheet();
  });
}

void QuoteWorksheet::btn_RefreshRatesClick() {
  guarded([this] {
    commitEntry();  // dropped by the reload, rather than applied after it
    setSaved(false);
    refreshRates_ = true;
    Database db(databasePath_);
    LoadData(db);
    showSheet();
  });
}

void QuoteWorksheet::btn_hideClick() {
  guarded([this] {
    commitEntry();
    QuoteSheet::setInfoColumnsVisible(ownSheet(), false);
    showSheet();
  });
}

void QuoteWorksheet::btn_showhiddenClick() {
  guarded([this] {
    commitEntry();
    QuoteSheet::setInfoColumnsVisible(ownSheet(), true);
    showSheet();
  });
}

void QuoteWorksheet::btn_ExportClick() {
  guarded([this] {
    commitEntry();
    exportSheet(this, *sheet_, rules_.ConfirmOverwrite);
  });
}

// A save that fails is reported and the window stays open with its values.
void QuoteWorksheet::btn_SaveClick() {
  guarded([this] {
    commitEntry();
    SaveQuote();
    done(mrOK);
  });
}

// Closes without saving and without asking.
void QuoteWorksheet::btn_cancelClick() {
  setSaved(true);
  done(mrCancel);
}

// ---- the chart

void QuoteWorksheet::enableChart() {
  const bool priced = std::any_of(blocks_.begin(), blocks_.end(), [](const Block& b) {
    const std::vector<TQRecord>& lines = b.Calc.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const TQRecord& l) { return l.QuoteVarType == QuoteLineType::Price && l.LineOk; });
  });
  widgets_.btn_Chart->setEnabled(priced);
}

void QuoteWorksheet::btn_ChartClick() {
  guarded([this] {
    commitEntry();
    if (blocks_.empty()) return;
    std::vector<QuoteChartData> quotes;
    for (const Block& b : blocks_)
      quotes.push_back(quoteChartData(b.Header, b.Calc, b.Exists,
                                      b.PandLWritten ? QuotePandL::Written : QuotePandL::NotWritten));
    const int column = widgets_.QuoteGrid->currentIndex().column();
    const auto current = static_cast<std::size_t>(blockAt(column) ? QuoteSheet::blockOf(column) : 0);
    if (const auto& open = quotingOpeners().quoteChart) open(this, quotes, current);
  });
}

// ---- saving and closing

void QuoteWorksheet::SaveQuote() {
  Database db(databasePath_);
  Transaction t(db);
  for (const Block& b : blocks_) saveQuoteValues(db, b.Header, b.Calc.lines());
  t.commit();
  setSaved(true);
}

bool QuoteWorksheet::FormCloseQuery() {
  commitEntry();  // a value still being typed is unsaved too
  if (saved_) return true;
  const int answer = Dialogs().question(
      this, QStringLiteral("Save Quote"), QStringLiteral("Quote edited, but not saved. Do you want to save it now?"),
      DialogIcon::Confirmation,
      {{mrCancel, QStringLiteral("Cancel")}, {mrNo, QStringLiteral("No")}, {mrYes, QStringLiteral("Yes"), true}});
  switch (answer) {
    case mrYes: return guarded([this] { SaveQuote(); });  // a failed save keeps the window open
    case mrNo: return true;
    default: return false;  // "Cancel", Esc or the question's close button
  }
}

// QDialog's closeEvent (the title-bar close) comes here too, so every way of closing but
// the two buttons asks the same question.
void QuoteWorksheet::reject() {
  bool close = false;
  guarded([&] { close = FormCloseQuery(); });
  if (close) done(mrCancel);
}

}  // namespace orv
