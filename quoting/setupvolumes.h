#pragma once
// "Setup Volumes": the volume scenarios of a package, one tab each, every tab holding
// the frame that edits its scenario. The window adds and deletes scenarios, reorders
// them by dragging their tabs (the stored orders follow the tabs) and opens the profit
// and loss of the active one.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <memory>
#include <string>

#include "quoting/VolumeFrame.h"

class QLabel;

namespace Ui {
class TVolumeSetup;
}

namespace orv {

class Database;

class TVolumeSetup : public QDialog, public TFrmDelegate {
  Q_OBJECT
 public:
  explicit TVolumeSetup(QWidget* parent = nullptr);
  ~TVolumeSetup() override;

  // The handlers; each runs its body guarded.
  //
  // The picker's choice was made (also the same one again): the tabs are built anew.
  void PackageSelCloseUp();
  void btn_AddVolumeClick();
  void btn_DeleteVolumeClick();
  void btn_ViewVolumePnLClick();
  // "Compare Scenarios": the "Scenario Comparison" of the package's stored scenarios, in
  // the order of their tabs.
  void btn_CompareScenariosClick();
  void btn_CloseClick();

  // Dragging a tab; points are in VolTabs' coordinates.
  void VolTabsMouseDown(Qt::MouseButton button, const QPoint& pos);
  void VolTabsMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
  void VolTabsMouseUp();
  bool VolTabsDragOver(const QObject* source) const;
  // Moves the active tab to the tab under `pos` (the last place when there is none),
  // then stores every scenario's new order.
  void VolTabsDragDrop(const QObject* source, const QPoint& pos);

  void SetupTabs();
  TFrmVolume* CreateTab(Database& db, qint64 volumeId, const QString& name, double defaultVolume);
  TFrmVolume* GetTabFrame(int index) const;
  // Gives every frame its tab's position and stores the scenarios' orders in tab order.
  void RefreshScenarios();
  // Enables the buttons that apply; also the handler of a change of the active tab.
  void CheckButtons();
  void SetTabCaption(const QString& text, int tabIndex) override;
  // A tab's caption as it reads (a "&" in a name is not a shortcut mark).
  QString tabCaption(int index) const;

  qint64 PackageID = -1;
  bool ScenariosShown = false;  // the chosen package's scenarios could be read
  bool TabPressed = false;  // the left button went down on a tab and no drag has started
  QPoint DragStart;

  static constexpr const char* kHelpKeyword = "html/VolumesAndPnLs.html";

 public slots:
  void done(int result) override;
  void reject() override;  // the window's close button

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void retitleTabs();
  // Numbers the chosen package's scenarios 0..n-1; the reason when that failed.
  QString renumberScenarios(Database& db);
  void startDrag();

  std::unique_ptr<Ui::TVolumeSetup> ui;
  std::string databasePath_;  // the file the window was opened on
  QLabel* notOpened_;         // "The package could not be opened."
};

}  // namespace orv
