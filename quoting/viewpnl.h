#pragma once
// "Volume Scenarios": the profit and loss of one volume scenario, read-only. Every quote
// of the scenario is calculated from its stored values as the quote worksheet does and
// shown as a block with its volume, price, revenue and amounts; a Total block follows.
// The sheet is built once, on the first show; it can be exported as an .xlsx workbook.

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "quoting/model/ScenarioPandL.h"
#include "quoting/model/Worksheet.h"

namespace Ui {
class TViewPnLForm;
}

namespace orv {

class TViewPnLForm : public QDialog {
  Q_OBJECT
 public:
  explicit TViewPnLForm(QWidget* parent = nullptr);
  ~TViewPnLForm() override;

  // The scenario and its caption (the title of the Total block); reads its quotes.
  void Init(qint64 volumeId, const QString& scenarioName);

  // The handlers; each runs guarded.
  void btn_hideClick();
  void btn_showhiddenClick();
  void btn_ExportClick();
  void btn_cancelClick();
  // "Chart": the "Scenario Chart" of the figures on the sheet.
  void btn_ChartClick();

  qint64 VolumeID = -1;
  QString ScenarioName;
  // The sheet has been built. It stays false when a quote of the scenario no longer
  // exists, so that the next show builds it again.
  bool Loaded = false;

  const Worksheet& sheet() const { return sheet_; }

  static constexpr const char* kHelpKeyword = "html/VolumesAndPnLs.html";

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildSheet();
  void showSheet();

  std::unique_ptr<Ui::TViewPnLForm> ui;
  std::string databasePath_;  // the file the window was opened on
  ScenarioPandL pnl_;
  Worksheet sheet_;
  bool scenarioRead_ = false;  // Init read the scenario's quotes
  bool shown_ = false;
};

}  // namespace orv
