/*
 * Builds the read-only profit and loss window of one volume scenario. Init stores the scenario and
 * reads its quote numbers. On the first show, and only if that read worked, buildSheet loads and
 * calculates the scenario, writes it into sheet_ and hands sheet_ to the grid. The hide and show
 * buttons change the info columns of that same sheet_ and show it again; export and chart also
 * work from sheet_ and pnl_. Every database access opens its own Database on databasePath_, and
 * every handler runs inside guarded.
 */
#include "quoting/viewpnl.h"

#include "quoting/SheetExport.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "core/Database.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/WorksheetView.h"
#include "core/Globals.h"
#include "quoting/model/ChartData.h"
#include "quoting/model/QuoteSheet.h"
#include "quoting/model/XlsxExport.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/Openers.h"
#include "ui_viewpnl.h"

namespace orv {

TViewPnLForm::TViewPnLForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TViewPnLForm>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setHelpKeyword(this, kHelpKeyword);
  withoutDefaultButtons(this);
  // Nothing in the view can be edited or chosen: no cell is ever current, the keys scroll.
  ui->QuoteGrid->makeReadOnly();

  connect(ui->btn_hide, &QPushButton::clicked, this, [this] { btn_hideClick(); });
  connect(ui->btn_showhidden, &QPushButton::clicked, this, [this] { btn_showhiddenClick(); });
  connect(ui->btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
  connect(ui->btn_Chart, &QPushButton::clicked, this, [this] { btn_ChartClick(); });
}

TViewPnLForm::~TViewPnLForm() = default;

void TViewPnLForm::Init(qint64 volumeId, const QString& scenarioName) {
  VolumeID = volumeId;
  ScenarioName = scenarioName;
  // The result of guarded becomes scenarioRead_, which decides both whether Chart is enabled and
  // whether the first show builds the sheet at all.
  scenarioRead_ = guarded([this] {
    Database db(databasePath_);
    pnl_.GetQuoteNumbers(db, VolumeID);
  });
  ui->btn_Chart->setEnabled(scenarioRead_);
}

void TViewPnLForm::showEvent(QShowEvent* event) {
  // Only the first show places the window; later shows leave it where it is.
  if (!shown_) placeWindow(this);
  shown_ = true;
  QDialog::showEvent(event);
  // A scenario that could not be read is not shown as an empty one.
  if (!Loaded && scenarioRead_) buildSheet();
}

void TViewPnLForm::buildSheet() {
  guarded([this] {
    Database db(databasePath_);
    // The calculation runs only after a successful load; Loaded then takes the model's own state,
    // so a failed load leaves it false and the next show tries again.
    if (pnl_.load(db)) pnl_.runCalculation(db);
    Loaded = pnl_.loaded();
    // The cells are cleared before writing so that a rebuild on a later show does not keep cells
    // from the earlier build.
    sheet_.clearCells();
    pnl_.write(sheet_, ScenarioName.toStdString());
    showSheet();
  });
}

void TViewPnLForm::showSheet() { ui->QuoteGrid->showSheet(sheet_); }

void TViewPnLForm::btn_hideClick() {
  guarded([this] {
    QuoteSheet::setInfoColumnsVisible(sheet_, false);
    showSheet();
  });
}

void TViewPnLForm::btn_showhiddenClick() {
  guarded([this] {
    QuoteSheet::setInfoColumnsVisible(sheet_, true);
    showSheet();
  });
}

void TViewPnLForm::btn_ExportClick() {
  // An existing file is replaced without a question.
  guarded([this] { exportSheet(this, sheet_, /*confirmOverwrite=*/false); });
}

void TViewPnLForm::btn_cancelClick() { reject(); }

void TViewPnLForm::btn_ChartClick() {
  guarded([this] {
    // No chart opener may be registered; then the click does nothing.
    if (const auto& open = quotingOpeners().scenarioChart) open(this, scenarioChartData(pnl_, ScenarioName.toStdString()));
  });
}

}  // namespace orv
