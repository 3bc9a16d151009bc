/*
 * Edits a quote model's structure: its ordered work centers and each center's positions. Choosing
 * a model in ModelCombo sets EditedModelID and ModelLocked. ReFreshData reads the model through
 * TQuoteCreator, and SetUpTree rebuilds both the tree and StructureItems, with each node carrying
 * its index into StructureItems. A selection copies one item's ids and positions into the Sel*
 * fields and enables only the controls that apply to it. Each list choice, button or Delete key
 * runs through act, which opens the database, and through writeStructure, which rebuilds the tree
 * afterwards and selects the item named by ReselectCenterPos and ReselectElementPos.
 */
#include "app/QMSetup.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <optional>

#include "core/Globals.h"
#include "core/ModelPositions.h"
#include "core/ModelStructure.h"
#include "core/OrderedRows.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"
#include "ui/WindowPlacement.h"
#include "ui_QMSetup.h"

namespace orv {
namespace {

// Both roles are Qt::UserRole. They do not clash, because kItemIndex is used only on tree nodes
// and kKey only on list entries.
constexpr int kItemIndex = Qt::UserRole;  // a tree node's index in StructureItems
constexpr int kKey = Qt::UserRole;        // a list entry's WC_ID or CostElementID

void fillList(QListWidget* list, const std::vector<TListEntry>& entries) {
  list->clear();
  for (const TListEntry& e : entries) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.Name), list);
    // The ID is stored as a qint64, and currentKey reads it back with toLongLong.
    item->setData(kKey, qint64(e.ID));
    item->setToolTip(item->text());
  }
}

std::optional<std::int64_t> currentKey(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  // With no current entry the result is empty, and each handler then does nothing.
  if (!item) return std::nullopt;
  return item->data(kKey).toLongLong();
}

}  // namespace

template <class F>
void TQMSForm::act(F&& step) {
  // Each step gets a newly opened database. An exception from opening it or from the step ends in
  // guarded.
  guarded([&] {
    Database db = openDatabase();
    step(db);
  });
}

TQMSForm::TQMSForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TQMSForm>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setHelpKeyword(this, kHelpKeyword);
  ui->btn_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ui->btn_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  ui->btn_delete->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  // Centred on the screen, not over the main window.
  placeWindow(this);

  connect(ui->ModelCombo, &LookupCombo::closedUp, this, [this] { ModelComboCloseUp(); });
  connect(ui->ModTree, &QTreeWidget::itemSelectionChanged, this, &TQMSForm::ModTreeSelectionChanged);
  // Tabbing into the tree makes its first item current without selecting it, and the
  // arrow keys cannot select an item that is already current: the current item is the
  // selection.
  connect(ui->ModTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current && ui->ModTree->hasFocus() && !current->isSelected()) current->setSelected(true);
  });
  // A double-click on an entry, or Enter on the current one, adds it to the model.
  onRowChosen(ui->wclist, [this](const QModelIndex&) { wclistDblClick(); });
  onRowChosen(ui->celist, [this](const QModelIndex&) { celistDblClick(); });
  connect(ui->btn_up, &QToolButton::clicked, this, [this] { btn_upClick(); });
  connect(ui->btn_down, &QToolButton::clicked, this, [this] { btn_downClick(); });
  connect(ui->btn_delete, &QToolButton::clicked, this, [this] { btn_deleteClick(); });
  actOn({ui->btn_up, ui->btn_down, ui->btn_delete}, {ui->ModTree});
  connect(ui->Button1, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The filter turns the Delete key in the tree into the delete button.
  ui->ModTree->installEventFilter(this);

  // Every item control stays off until a model is chosen and one of its items is selected.
  disableItemControls();
  // Fills the model combo, the centers that can be inserted, and the cost elements sorted by name.
  act([this](Database& db) {
    std::vector<std::pair<qint64, QString>> models;
    for (const TListEntry& m : modelRevisions(db)) models.emplace_back(m.ID, QString::fromStdString(m.Name));
    ui->ModelCombo->setEntries(models);
    ReReadWCs(db);
    fillList(ui->celist, costElementsByName(db));
  });
}

TQMSForm::~TQMSForm() = default;

// ---- choosing a model

void TQMSForm::ModelComboCloseUp() {
  act([this](Database& db) {
    // The earlier selection's ids belong to the previous model, so they are cleared.
    SelCenterID = 0;
    SelElementID = 0;
    if (const auto key = ui->ModelCombo->currentKey()) {
      // The empty entry clears the tree and sets the id to -1. No key at all leaves the model as
      // it was, but the lists and the lock are still read again.
      if (*key == LookupCombo::kEmptyKey) {
        EditedModelID = -1;
        clearTree();
      } else {
        EditedModelID = *key;
        ReFreshData(db);
      }
    }
    ReReadWCs(db);
    // The lock is worked out for the new id, including -1.
    ModelLocked = TGlobals::IsModelUsedInQuotes(db, EditedModelID);
    if (ModelLocked)
      Dialogs().message(this, QStringLiteral("Model used"),
                        QStringLiteral("This model is already used in a quote, so model structure cannot be edited!"),
                        DialogIcon::Information);
    // This comes after ReFreshData's own selection pass, so all item controls are off until the
    // user selects a tree item.
    disableItemControls();
  });
}

// The centers offered depend on the edited model, so the list is read again after each model
// change, insert and delete.
void TQMSForm::ReReadWCs(Database& db) { fillList(ui->wclist, centersToInsert(db, EditedModelID)); }

// ---- the tree

void TQMSForm::ReFreshData(Database& db) {
  TQuoteCreator creator;
  creator.Init(EditedModelID);
  creator.checkQuoteModel(db);  // only its entries are used here, not whether it passes
  // ErrorList provides the ordered center and position entries that the tree is built from.
  SetUpTree(db, creator.ErrorList);
}

void TQMSForm::clearTree() {
  // Blocked, so clearing sends no selection change while StructureItems still holds the old items.
  const QSignalBlocker block(ui->ModTree);
  ui->ModTree->clear();
  StructureItems.clear();
  MaxCenterPos = 0;
}

void TQMSForm::SetUpTree(Database& db, const std::vector<TQuoteErrorList>& entries) {
  {
    // This blocker's scope ends before ModTreeSelectionChanged is called below, so the selection
    // is evaluated once, for the finished tree.
    const QSignalBlocker block(ui->ModTree);
    clearTree();
    // MaxCenterPos comes from the stored order, and it decides whether the down button is offered
    // for a center.
    MaxCenterPos = OrderedRows(db, OrderedList::ModelCenters, {{":Model", EditedModelID}}).maxOrder();

    int reselect = -1;
    auto add = [&](QTreeWidgetItem* parent, const QString& text, const TStructureItem& item) {
      auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(ui->ModTree, {text});
      node->setToolTip(0, text);
      // The index is taken before push_back, so it is exactly the position the item gets in
      // StructureItems.
      node->setData(0, kItemIndex, int(StructureItems.size()));
      // Every item is a candidate, a center with positions as well.
      if (parent && item.CenterPos == ReselectCenterPos && item.ElementPos == ReselectElementPos)
        reselect = int(StructureItems.size());
      StructureItems.push_back(item);
      // Node is set on the stored copy, because the item passed in is const.
      StructureItems.back().Node = node;
      return node;
    };
    // The root is always index 0, with zero ids and zero positions.
    QTreeWidgetItem* root = add(nullptr, QStringLiteral("Quote Model Structure"), {});
    QTreeWidgetItem* centerNode = nullptr;
    std::int64_t centerPos = 0, elementPos = 0, previousCenter = 0;
    for (const TQuoteErrorList& e : entries) {
      // Consecutive entries with the same WCID share one center node. A new WCID starts the next
      // centerPos and restarts element numbering. Example: entries with WCIDs 5, 5, 7, all with
      // cost elements, give center positions 1, 1, 2 and element positions 1, 2, 1. The
      // !centerNode check makes sure the first entry always starts a center.
      if (e.WCID != previousCenter || !centerNode) {
        ++centerPos;
        elementPos = 0;
        centerNode = add(root, QString::fromStdString(e.WCName) + "..", {nullptr, e.WCID, 0, centerPos, 0});
        previousCenter = e.WCID;
      }
      // A position is known by its cost element, whatever its name (even an empty one).
      if (e.CEID != 0)
        add(centerNode, QString::fromStdString(e.CEName), {nullptr, e.WCID, e.CEID, centerPos, ++elementPos});
    }
    ui->ModTree->expandAll();
    // Only a matching item is made current. The reselect positions are reset whether one matched
    // or not, so a later rebuild does not reuse them.
    if (reselect >= 0) ui->ModTree->setCurrentItem(StructureItems[size_t(reselect)].Node);
    ReselectCenterPos = -1;
    ReselectElementPos = -1;
  }
  // This runs outside the blocker, so the Sel* fields and the controls follow the rebuilt tree
  // even when nothing matched.
  ModTreeSelectionChanged();
}

void TQMSForm::disableItemControls() { setItemControls(false, false, false, false, false); }

// Each control is set once: disabling a list that has the focus, only to enable it again,
// would send the focus elsewhere after every insert.
void TQMSForm::setItemControls(bool up, bool down, bool remove, bool centers, bool elements) {
  ui->btn_up->setEnabled(up);
  ui->btn_down->setEnabled(down);
  ui->btn_delete->setEnabled(remove);
  ui->wclist->setEnabled(centers);
  ui->celist->setEnabled(elements);
}

void TQMSForm::ModTreeSelectionChanged() {
  guarded([this] {
    const QList<QTreeWidgetItem*> selected = ui->ModTree->selectedItems();
    const int i = selected.isEmpty() ? -1 : selected.first()->data(0, kItemIndex).toInt();
    // A selection with no valid index, or one past the end of StructureItems, is treated as no
    // selection.
    if (i < 0 || i >= int(StructureItems.size())) {
      // Nothing selected: no insert, move or delete can apply to a stale position.
      SelCenterID = SelElementID = SelCenterPos = SelElementPos = 0;
      disableItemControls();
      return;
    }
    const TStructureItem& item = StructureItems[size_t(i)];
    SelCenterID = item.CenterID;
    SelElementID = item.ElementID;
    SelCenterPos = item.CenterPos;
    SelElementPos = item.ElementPos;
    // A locked model still records the selection, but no control is offered.
    if (ModelLocked) {
      disableItemControls();
      return;
    }
    const bool isElement = item.ElementPos != 0;
    const bool isLast = i == int(StructureItems.size()) - 1;
    // An element moves down only if the next item is an element too, which is always one of the
    // same center's. A center moves down unless it is the root (CenterPos 0) or the highest
    // center, MaxCenterPos.
    const bool down = !isLast && (isElement ? StructureItems[size_t(i) + 1].ElementPos != 0
                                            : item.CenterPos != 0 && item.CenterPos != MaxCenterPos);
    // Index 0 is the root and index 1 is always the first center, so neither moves up. An element
    // moves up only if the item before it is another element, not its own center.
    const bool up = i >= 2 && (!isElement || StructureItems[size_t(i) - 1].ElementPos != 0);
    // Delete needs a real center, so not the root. Centers can be inserted after the root or after
    // a center. Cost elements can be inserted under any item except the root.
    setItemControls(up, down, SelCenterID != 0, !isElement, SelCenterID != 0);
  });
}

std::int64_t TQMSForm::centerAt(std::int64_t centerPos) const {
  for (const TStructureItem& item : StructureItems)
    if (item.CenterPos == centerPos && item.ElementPos == 0) return item.CenterID;
  return 0;
}

bool TQMSForm::canEdit() const {
  // Checked again when each action runs, because list choices and the Delete key reach the
  // handlers whatever the buttons show.
  return !ModelLocked && EditedModelID > 0 && !ui->ModTree->selectedItems().isEmpty();
}

// ---- handlers of the lists and buttons

void TQMSForm::wclistDblClick() {
  act([this](Database& db) {
    const auto center = currentKey(ui->wclist);
    // A center goes in after the selected center, or first when the root is selected; when an
    // element is selected nothing is inserted. Example: with center 2 selected, the new center
    // becomes position 3.
    if (!center || !canEdit() || SelElementPos != 0) return;
    InsertWC(db, SelCenterPos, *center);
    ReReadWCs(db);
  });
}

void TQMSForm::celistDblClick() {
  act([this](Database& db) {
    const auto element = currentKey(ui->celist);
    if (!element || !canEdit() || SelCenterID == 0) return;
    // The position goes in after the selected one, or first under the center when the center
    // itself is selected.
    InsertCE(db, SelElementPos, *element);
  });
}

void TQMSForm::btn_upClick() {
  act([this](Database& db) {
    if (canEdit()) MoveUpItem(db, SelCenterPos, SelElementPos);
  });
}

void TQMSForm::btn_downClick() {
  act([this](Database& db) {
    if (canEdit()) MoveDownItem(db, SelCenterPos, SelElementPos);
  });
}

void TQMSForm::btn_deleteClick() {
  act([this](Database& db) {
    if (!canEdit() || SelCenterID == 0) return;
    if (askNoYes(this, QStringLiteral("Warning!"),
                 QStringLiteral("Are you sure to delete this structure item? This is not a reversible action!"),
                 DialogIcon::Confirmation) != mrYes)
      return;
    DeleteStructure(db, SelCenterPos, SelElementPos);
    // The list is read again after the tree rebuild.
    ReReadWCs(db);  // a deleted center is offered again
  });
}

bool TQMSForm::eventFilter(QObject* watched, QEvent* event) {
  // Delete in the tree deletes the selected item.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete && watched == ui->ModTree) {
      // The key is consumed even while delete is disabled, so the tree never handles Delete
      // itself.
      if (ui->btn_delete->isEnabled()) btn_deleteClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the writes

template <class F>
void TQMSForm::writeStructure(Database& db, F&& write) {
  try {
    write();
  } catch (...) {
    // Rolled back: show the table as it is, with the same item selected.
    ReselectCenterPos = SelCenterPos;
    ReselectElementPos = SelElementPos;
    try {
      // A failure of this refresh is swallowed, so the original exception is the one rethrown to
      // guarded.
      ReFreshData(db);
    } catch (...) {
    }
    throw;
  }
  // On success the rebuild selects whatever the write set in the Reselect fields; a move sets
  // none, so nothing is selected.
  ReFreshData(db);
}

void TQMSForm::InsertWC(Database& db, std::int64_t centerPos, std::int64_t centerId) {
  writeStructure(db, [&] {
    ModelStructure(db, EditedModelID).insertCenter(centerPos, centerId);
    // The new center sits at centerPos + 1, and that is the item selected after the rebuild.
    ReselectCenterPos = centerPos + 1;
    ReselectElementPos = 0;
  });
}

// A refused insert writes nothing; the tree is read again with the same item selected.
void TQMSForm::InsertCE(Database& db, std::int64_t elementPos, std::int64_t costElementId) {
  bool exists = false;
  writeStructure(db, [&] {
    exists = ModelStructure(db, EditedModelID).insertPosition(SelCenterID, elementPos, costElementId) ==
             PositionInsert::CostElementExists;
    ReselectCenterPos = SelCenterPos;
    // After a refused insert the selection stays on the same item; otherwise the new position,
    // elementPos + 1, is selected.
    ReselectElementPos = exists ? SelElementPos : elementPos + 1;
  });
  // The message comes after the tree has been rebuilt, so it shows over the unchanged structure.
  if (exists)
    Dialogs().message(this, QStringLiteral("Cost Element Exists"),
                      QStringLiteral("This cost element is already used in this calculation center!"),
                      DialogIcon::Error);
}

void TQMSForm::MoveUpItem(Database& db, std::int64_t centerPos, std::int64_t elementPos) {
  moveItem(db, centerPos, elementPos, -1);
}

void TQMSForm::MoveDownItem(Database& db, std::int64_t centerPos, std::int64_t elementPos) {
  moveItem(db, centerPos, elementPos, +1);
}

// Without a neighbour nothing moves. The tree is rebuilt with nothing selected.
void TQMSForm::moveItem(Database& db, std::int64_t centerPos, std::int64_t elementPos, int step) {
  writeStructure(db, [&] {
    ModelStructure structure(db, EditedModelID);
    // An element position of 0 means the selection is a center, so the whole center moves with its
    // positions.
    if (elementPos == 0)
      structure.moveCenter(centerPos, step);
    else
      structure.movePosition(centerAt(centerPos), elementPos, step);
  });
}

// The item that takes the deleted one's place is selected.
void TQMSForm::DeleteStructure(Database& db, std::int64_t centerPos, std::int64_t elementPos) {
  writeStructure(db, [&] {
    ModelStructure structure(db, EditedModelID);
    if (elementPos != 0)
      structure.deletePosition(SelCenterID, elementPos);
    else
      structure.deleteCenter(centerPos);
    // The same positions are selected again, which after the delete is the item that moved into
    // the deleted one's place.
    ReselectCenterPos = centerPos;
    ReselectElementPos = elementPos;
  });
}

}  // namespace orv
