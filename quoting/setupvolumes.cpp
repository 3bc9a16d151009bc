#include "quoting/setupvolumes.h"

#include <optional>

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <vector>

#include "core/Database.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/model/VolumeScenarios.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_setupvolumes.h"

namespace orv {
namespace {

// What a dragged tab carries: nothing but its kind, so no other control takes the drop.
constexpr const char* kTabMime = "application/x-orvalstrand-scenario-tab";
// A press on a tab becomes a drag once the mouse has moved more than this.
constexpr int kDragDistance = 8;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TVolumeSetup::TVolumeSetup(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TVolumeSetup>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  placeWindow(this, CentreOn::Owner);
  keepOnlyCloseButton(this);
  setHelpKeyword(this, kHelpKeyword);

  {
    Database db(databasePath_);
    std::vector<std::pair<qint64, QString>> packages;
    for (const PackageEntry& p : VolumeScenarios(db).packages()) packages.emplace_back(p.PackID, qtext(p.Pack));
    ui->PackageSel->setEntries(packages);  // after the empty entry: no package
  }

  connect(ui->btn_AddVolume, &QPushButton::clicked, this, &TVolumeSetup::btn_AddVolumeClick);
  connect(ui->btn_DeleteVolume, &QPushButton::clicked, this, &TVolumeSetup::btn_DeleteVolumeClick);
  connect(ui->btn_ViewVolumePnL, &QPushButton::clicked, this, &TVolumeSetup::btn_ViewVolumePnLClick);
  connect(ui->btn_Close, &QPushButton::clicked, this, &TVolumeSetup::btn_CloseClick);
  connect(ui->btn_CompareScenarios, &QPushButton::clicked, this, &TVolumeSetup::btn_CompareScenariosClick);
  connect(ui->PackageSel, &LookupCombo::closedUp, this, &TVolumeSetup::PackageSelCloseUp);
  connect(ui->VolTabs, &QTabWidget::currentChanged, this, &TVolumeSetup::CheckButtons);

  // Stands in the place of the tabs when a package's scenarios cannot be read, so that
  // such a package does not look like one without scenarios.
  notOpened_ = new QLabel(QStringLiteral("The package could not be opened."), ui->VolTabs);
  notOpened_->setObjectName(QStringLiteral("PackageNotOpened"));
  notOpened_->setAlignment(Qt::AlignCenter);
  notOpened_->hide();

  ui->VolTabs->setAcceptDrops(true);
  ui->VolTabs->installEventFilter(this);
  ui->VolTabs->tabBar()->installEventFilter(this);

  PackageID = -1;
  CheckButtons();
}

TVolumeSetup::~TVolumeSetup() = default;

void TVolumeSetup::PackageSelCloseUp() {
  guarded([this] {
    PackageID = ui->PackageSel->key();
    CheckButtons();
    SetupTabs();
  });
}

void TVolumeSetup::SetupTabs() {
  while (ui->VolTabs->count() > 0) {
    QWidget* page = ui->VolTabs->widget(0);
    ui->VolTabs->removeTab(0);
    delete page;
  }
  // Nothing is offered for the package until its scenarios have been read: an "Add
  // Volume" would take an order after scenarios that no tab shows.
  ScenariosShown = false;
  notOpened_->hide();
  CheckButtons();
  if (PackageID == -1) return;
  std::optional<Database> db;
  QString renumberFailure;
  std::vector<ScenarioRecord> stored;
  try {
    db.emplace(databasePath_);
    renumberFailure = renumberScenarios(*db);
    stored = VolumeScenarios(*db).scenarios(PackageID);
  } catch (const std::exception& e) {
    notOpened_->show();
    reportError(notOpened_->text() + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    return;
  }
  for (const ScenarioRecord& s : stored) CreateTab(*db, s.VolumeID, qtext(s.VolumeName), s.VolumeGenVolume);
  ui->VolTabs->setCurrentIndex(0);
  ScenariosShown = true;
  CheckButtons();
  if (!renumberFailure.isEmpty())
    reportError(QStringLiteral("The order of the package's scenarios could not be stored.\n") + renumberFailure);
}

QString TVolumeSetup::renumberScenarios(Database& db) {
  // Tabs and stored orders must agree: a package whose orders have gaps or repeats is
  // numbered anew. When that fails (the file is locked, say), the scenarios are still
  // shown in their stored order, which is what the orders mean.
  try {
    VolumeScenarios(db).renumberScenarios(PackageID);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

TFrmVolume* TVolumeSetup::CreateTab(Database& db, qint64 volumeId, const QString& name, double defaultVolume) {
  auto* frame = new TFrmVolume;
  const int index = ui->VolTabs->addTab(frame, QString());
  // A frame's controls come after the tabs and before "Close", as they stand.
  orderTabs({frame, ui->btn_Close});
  SetTabCaption(name, index);
  frame->Init(db, this, volumeId, name, PackageID, index, defaultVolume);
  ui->VolTabs->setCurrentIndex(index);
  return frame;
}

TFrmVolume* TVolumeSetup::GetTabFrame(int index) const {
  return qobject_cast<TFrmVolume*>(ui->VolTabs->widget(index));
}

void TVolumeSetup::btn_AddVolumeClick() {
  guarded([this] {
    if (PackageID == -1 || !ScenariosShown) return;
    // Named by its place among the stored scenarios: the tab of an add that failed holds
    // none.
    int stored = 0;
    for (int i = 0; i < ui->VolTabs->count(); ++i)
      if (const TFrmVolume* frame = GetTabFrame(i); frame && frame->GetVolID() > 0) ++stored;
    Database db(databasePath_);
    CreateTab(db, -1, QStringLiteral("New Volume") + qtext(formatNumber(stored)), 0);
    CheckButtons();
  });
}

void TVolumeSetup::btn_DeleteVolumeClick() {
  guarded([this] {
    const int index = ui->VolTabs->currentIndex();
    if (index < 0) return;
    const int answer = Dialogs().question(
        this, QStringLiteral("Delete Scenario"),
        QStringLiteral("Do you really want to delete the scenario? You will loose all scenario data with it!"),
        DialogIcon::Warning,
        {{mrCancel, QStringLiteral("Cancel"), true}, {mrNo, QStringLiteral("No"), false}, {mrYes, QStringLiteral("Yes"), false}});
    if (answer != mrYes) return;
    TFrmVolume* frame = GetTabFrame(index);
    // The delete closes the gap in the stored orders in its own transaction, so the tabs
    // left only take their new positions.
    if (frame && frame->GetVolID() > 0) {
      Database db(databasePath_);
      VolumeScenarios(db).deleteScenario(frame->GetVolID());
    }
    QWidget* page = ui->VolTabs->widget(index);
    ui->VolTabs->removeTab(index);
    delete page;
    retitleTabs();
    CheckButtons();
  });
}

void TVolumeSetup::btn_ViewVolumePnLClick() {
  guarded([this] {
    const int index = ui->VolTabs->currentIndex();
    const TFrmVolume* frame = GetTabFrame(index);
    if (!frame || frame->GetVolID() < 1) return;
    if (const auto& open = quotingOpeners().viewPnL) open(this, frame->GetVolID(), tabCaption(index));
  });
}

void TVolumeSetup::btn_CompareScenariosClick() {
  guarded([this] {
    std::vector<ScenarioRef> scenarios;
    for (int i = 0; i < ui->VolTabs->count(); ++i)
      if (const TFrmVolume* frame = GetTabFrame(i); frame && frame->GetVolID() > 0)
        scenarios.push_back({frame->GetVolID(), tabCaption(i).toStdString()});
    if (scenarios.empty()) return;
    if (const auto& open = quotingOpeners().compareScenarios) open(this, ui->PackageSel->currentText(), scenarios);
  });
}

void TVolumeSetup::btn_CloseClick() { done(mrCancel); }

void TVolumeSetup::reject() { done(mrCancel); }

void TVolumeSetup::done(int result) {
  // A name or default volume still in edit is stored before the window goes.
  if (TFrmVolume* frame = GetTabFrame(ui->VolTabs->currentIndex())) guarded([frame] { frame->finishEditing(); });
  QDialog::done(result);
}

void TVolumeSetup::retitleTabs() {
  for (int i = 0; i < ui->VolTabs->count(); ++i)
    if (TFrmVolume* frame = GetTabFrame(i)) frame->UpdateScenarioNumber(i);
}

void TVolumeSetup::RefreshScenarios() {
  retitleTabs();
  std::vector<std::int64_t> ids;
  for (int i = 0; i < ui->VolTabs->count(); ++i)
    if (const TFrmVolume* frame = GetTabFrame(i); frame && frame->GetVolID() > 0) ids.push_back(frame->GetVolID());
  Database db(databasePath_);
  VolumeScenarios(db).setScenarioOrders(ids);
}

void TVolumeSetup::CheckButtons() {
  guarded([this] {
    const bool package = PackageID != -1 && ScenariosShown;
    ui->btn_AddVolume->setEnabled(package);
    ui->btn_DeleteVolume->setEnabled(package && ui->VolTabs->count() > 0);
    // The view needs a stored scenario, and a view to open.
    const TFrmVolume* frame = GetTabFrame(ui->VolTabs->currentIndex());
    ui->btn_ViewVolumePnL->setEnabled(frame && frame->GetVolID() > 0 && quotingOpeners().viewPnL);
    // An empty tab row would take the focus and show no mark of it.
    ui->VolTabs->tabBar()->setFocusPolicy(ui->VolTabs->count() > 0 ? Qt::TabFocus : Qt::NoFocus);
    // The comparison needs a stored scenario of the package.
    bool stored = false;
    for (int i = 0; i < ui->VolTabs->count() && !stored; ++i)
      if (const TFrmVolume* tab = GetTabFrame(i)) stored = tab->GetVolID() > 0;
    ui->btn_CompareScenarios->setEnabled(stored && quotingOpeners().compareScenarios);
  });
}

void TVolumeSetup::SetTabCaption(const QString& text, int tabIndex) {
  QString caption = text;
  ui->VolTabs->setTabText(tabIndex, caption.replace(QLatin1Char('&'), QLatin1String("&&")));
}

QString TVolumeSetup::tabCaption(int index) const {
  return ui->VolTabs->tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}

void TVolumeSetup::VolTabsMouseDown(Qt::MouseButton button, const QPoint& pos) {
  QTabBar* bar = ui->VolTabs->tabBar();
  if (button != Qt::LeftButton || bar->tabAt(bar->mapFrom(ui->VolTabs, pos)) < 0) return;
  DragStart = pos;
  TabPressed = true;
}

void TVolumeSetup::VolTabsMouseMove(Qt::MouseButtons buttons, const QPoint& pos) {
  if (!TabPressed || !(buttons & Qt::LeftButton)) return;
  if (qAbs(pos.x() - DragStart.x()) <= kDragDistance && qAbs(pos.y() - DragStart.y()) <= kDragDistance) return;
  TabPressed = false;
  startDrag();
}

void TVolumeSetup::VolTabsMouseUp() { TabPressed = false; }

bool TVolumeSetup::VolTabsDragOver(const QObject* source) const { return source == ui->VolTabs; }

void TVolumeSetup::VolTabsDragDrop(const QObject* source, const QPoint& pos) {
  guarded([&] {
    if (source != ui->VolTabs) return;
    QTabBar* bar = ui->VolTabs->tabBar();
    const int from = ui->VolTabs->currentIndex();
    if (from < 0) return;
    int to = bar->tabAt(bar->mapFrom(ui->VolTabs, pos));
    if (to < 0) to = ui->VolTabs->count() - 1;
    bar->moveTab(from, to);
    try {
      RefreshScenarios();
    } catch (...) {
      // The tabs keep showing the stored order.
      bar->moveTab(to, from);
      retitleTabs();
      throw;
    }
  });
}

void TVolumeSetup::startDrag() {
  QTabBar* bar = ui->VolTabs->tabBar();
  auto* drag = new QDrag(ui->VolTabs);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kTabMime), QByteArray());
  drag->setMimeData(mime);
  const int index = bar->currentIndex();
  if (index >= 0) drag->setPixmap(bar->grab(bar->tabRect(index)));
  drag->exec(Qt::MoveAction);
}

bool TVolumeSetup::eventFilter(QObject* watched, QEvent* event) {
  bool used = false;
  guarded([&] {
    QTabBar* bar = ui->VolTabs->tabBar();
    if (watched == bar) {
      switch (event->type()) {
        case QEvent::MouseButtonPress: {
          const auto* e = static_cast<QMouseEvent*>(event);
          VolTabsMouseDown(e->button(), bar->mapTo(ui->VolTabs, e->position().toPoint()));
          break;
        }
        case QEvent::MouseMove: {
          const auto* e = static_cast<QMouseEvent*>(event);
          VolTabsMouseMove(e->buttons(), bar->mapTo(ui->VolTabs, e->position().toPoint()));
          break;
        }
        case QEvent::MouseButtonRelease:
          VolTabsMouseUp();
          break;
        default:
          break;
      }
      return;
    }
    if (watched != ui->VolTabs) return;
    switch (event->type()) {
      case QEvent::Resize:
        notOpened_->setGeometry(ui->VolTabs->rect());
        break;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (VolTabsDragOver(e->source())) e->acceptProposedAction();
        else e->ignore();
        used = true;
        break;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        used = true;
        if (!VolTabsDragOver(e->source())) {
          e->ignore();
          break;
        }
        e->acceptProposedAction();
        VolTabsDragDrop(e->source(), e->position().toPoint());
        break;
      }
      default:
        break;
    }
  });
  return used || QDialog::eventFilter(watched, event);
}

void TVolumeSetup::keyPressEvent(QKeyEvent* event) {
  if (!keepOpenOnEscAndEnter(event)) QDialog::keyPressEvent(event);
}

}  // namespace orv
