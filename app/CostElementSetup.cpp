/*
 * Sets up the cost element list on the shared BaseDataList machinery. The constructor describes
 * the SQL, the columns and the messages. SaveNew and Delete are overridden to go through
 * OrderedRows, so CostElementOrder stays gap-free. The up and down buttons run moveElement, which
 * swaps neighbours in a transaction and reloads with the moved element's id. currentRowChanged and
 * CheckMoveButtons enable delete, up and down only where they apply. fitToColumns sizes the window
 * once, after setup.
 */
#include "app/CostElementSetup.h"

#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <optional>

#include "core/InUse.h"
#include "core/OrderedRows.h"
#include "ui/ErrorReport.h"
#include "ui/KeyboardRules.h"
#include "ui_CostElementSetup.h"

namespace orv {

TCostElements::TCostElements(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TCostElements>()) {
  ui->setupUi(this);
  ui->btn_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ui->btn_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  connect(ui->btn_up, &QToolButton::clicked, this, [this] { btn_upClick(); });
  connect(ui->btn_down, &QToolButton::clicked, this, [this] { btn_downClick(); });
  actOn({ui->btn_up, ui->btn_down}, {ui->CostGrid});

  BaseDataSetup s;
  s.listSql = "SELECT * FROM CostElement ORDER BY CostElementOrder";
  s.keyField = "CostElementID";
  s.nameField = "CostElementName";
  s.columns = {
      {.title = "No.", .field = "CostElementOrder", .width = 48, .alignment = Qt::AlignCenter,
       .sortSql = "select * from CostElement order by CostElementOrder ASC"},
      {.title = "Cost Element", .field = "CostElementName", .width = 520,
       .sortSql = "select * from CostElement order by CostElementName COLLATE NOCASE ASC"},
  };
  s.selection = GridSelection::CurrentRow;

  // The insert and the delete keep the order and are SaveNew and Delete below.
  s.nameExistsSql = "SELECT 1 FROM CostElement WHERE CostElementName=:name LIMIT 1";
  s.updateSql = "UPDATE CostElement SET CostElementName=:name WHERE CostElementID=:id";
  s.inUse = isCostExists;

  s.existsCaption = "Cost Name Exists";
  s.existsText = "This cost element name already exists!";
  s.overwriteText =
      "Do you realy want to owerwrite this cost name? The action is not reversible and will change all effected "
      "quote models and quotes.";
  s.deleteText = "Do you realy want to delete the selected cost element(s)? Data cannot be restored!";

  s.closeIsDefaultAndCancel = true;
  s.centerOnScreen = false;
  s.helpKeyword = kHelpKeyword;
  setUp({ui->ed_name, nullptr, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close, ui->CostGrid},
        std::move(s));
  // It reads the grid's column widths, so it comes after setUp, which was given them (48 and 520).
  fitToColumns();
}

// The window takes the width its two columns need (between its minimum and maximum
// width), and the name column fills the grid, so no horizontal scroll bar ever appears.
void TCostElements::fitToColumns() {
  QTableView* grid = ui->CostGrid;
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical bar is always shown, so its width, counted in `needed` below, is always really
  // taken. The horizontal bar is never shown, and the stretched last section takes up any spare
  // width.
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->horizontalHeader()->setStretchLastSection(true);
  const QMargins margins = layout()->contentsMargins();
  const int columns = grid->columnWidth(0) + grid->columnWidth(1);
  // Example: 48 + 520 = 568 for the columns, plus the scroll bar's hinted width, the frame on both
  // sides, and the layout's left and right margins.
  const int needed = columns + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth() +
                     margins.left() + margins.right();
  // qBound keeps the width within the form's minimum and maximum; the height is left as it is.
  resize(qBound(minimumWidth(), needed, maximumWidth()), height());
}

TCostElements::~TCostElements() = default;

void TCostElements::currentRowChanged(int) {
  // Delete needs at least one element to act on, and the move buttons then follow the current
  // row's position.
  ui->btn_delete->setEnabled(!rows().empty());
  CheckMoveButtons();
}

void TCostElements::CheckMoveButtons() {
  const int row = currentRow();
  if (row < 0) {
    ui->btn_up->setEnabled(false);
    ui->btn_down->setEnabled(false);
    return;
  }
  // The list holds every element, so its largest order is the table's.
  qint64 maxOrder = 0;
  // Example: orders 1, 2, 3 give maxOrder 3. The first row then disables up, the third disables
  // down, and a single element at order 1 disables both.
  for (const Row& r : rows()) maxOrder = std::max(maxOrder, qint64(r.integer("CostElementOrder")));
  // currentRow indexes rows() directly, so the row shown and the row read are the same one.
  const qint64 order = rows()[size_t(row)].integer("CostElementOrder");
  ui->btn_up->setEnabled(order != 1);
  ui->btn_down->setEnabled(order != maxOrder);
}

void TCostElements::SaveNew(Database& db) {
  const std::string name = ui->ed_name->text().toStdString();
  // Only :element is bound here. :Order is left to append, which the header says puts the element
  // at the highest order + 1.
  writeAndReload(db, [&] {
    OrderedRows(db, OrderedList::CostElements)
        .append("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:Order, :element)",
                {{":element", name}});
  });
  resetAfterChange(ResetAfter::Add);
}

void TCostElements::Delete(Database& db, qint64 id) {
  OrderedRows elements(db, OrderedList::CostElements);
  // An id for which orderOf finds no order removes nothing here.
  if (const auto order = elements.orderOf(id)) elements.removeAt(*order);
}

void TCostElements::btn_upClick() {
  act([this](Database& db) { moveElement(db, -1); });
}

void TCostElements::btn_downClick() {
  act([this](Database& db) { moveElement(db, +1); });
}

// Exchanges the current element with its neighbour `step` positions away (-1 up, +1
// down). Without such a neighbour nothing changes, so the order stays 1..N.
void TCostElements::moveElement(Database& db, int step) {
  const int row = currentRow();
  if (row < 0) return;
  // The id is read before the write, because the reload replaces rows(). It is also passed to
  // writeAndReload along with the write.
  const qint64 id = rows()[size_t(row)].integer("CostElementID");
  writeAndReload(
      db,
      [&] {
        // The swap commits only if it finishes. If it throws, commit is skipped and nothing is
        // stored.
        Transaction t(db);
        OrderedRows elements(db, OrderedList::CostElements);
        if (const auto order = elements.orderOf(id)) elements.swap(*order, step);
        t.commit();
      },
      id);
}

}  // namespace orv
