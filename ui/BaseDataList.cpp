/*
 * A dialog listing database rows in a grid, with name and description fields for adding,
 * overwriting and deleting them. setUp must run first, because every handler reads the widgets in
 * w_, the grid and setup_, whose SQL, columns and callbacks decide the behaviour. reload fills a
 * TableModel with cell texts and keys and keeps the raw rows in rows_ in the same order, so model
 * row i is rows_[i]. Buttons run their step through act, which hands it a Database, while grid
 * events run under guarded. EditedID holds the key of the row loaded for editing, or -1 when none
 * is loaded.
 */
#include "ui/BaseDataList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <set>

#include "core/Globals.h"
#include "core/NumberText.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/GridHints.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/Openers.h"
#include "ui/TableModel.h"

namespace orv {
namespace {

// QString::toStdString gives UTF-8, the form every SQL string and parameter here is passed in.
std::string utf8(const QString& text) { return text.toStdString(); }

// True when the query yields at least one row.
bool returnsRow(Database& db, const QString& sql, const Params& params) {
  return db.queryOne(utf8(sql), params).has_value();
}

}  // namespace

BaseDataList::BaseDataList(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

BaseDataList::~BaseDataList() = default;

// w_ and setup_ are stored before the buttons and grid are set up, since those read them. listSql_
// is a copy so a sort can replace it while setup_ keeps the original.
void BaseDataList::setUp(const BaseDataWidgets& widgets, BaseDataSetup setup) {
  w_ = widgets;
  grid_ = widgets.grid;
  setup_ = std::move(setup);
  listSql_ = setup_.listSql;
  databasePath_ = GlobalSettings.DataBaseDir;
  setUpButtons();
  setUpGrid();
  if (!setup_.helpKeyword.isEmpty()) setHelpKeyword(this, setup_.helpKeyword);

  // Nothing is loaded for editing yet. Whether "Save Edited" starts enabled is left to the setup.
  EditedID = -1;
  w_.saveEdited->setEnabled(setup_.saveEditedEnabledAtOpen);
  act([this](Database& db) { reload(db); });
}

void BaseDataList::setUpButtons() {
  // Only the Close button named as default may react to Enter.
  withoutDefaultButtons(this);
  // After withoutDefaultButtons, Close is the only button that may become default.
  if (setup_.closeIsDefaultAndCancel) w_.close->setDefault(true);

  connect(w_.add, &QPushButton::clicked, this, [this] { btn_addClick(); });
  connect(w_.saveEdited, &QPushButton::clicked, this, [this] { btn_saveditedClick(); });
  actOn({w_.saveEdited}, {grid_});
  connect(w_.deleteSelected, &QPushButton::clicked, this, [this] { btn_deleteClick(); });
  // Close ends with the same closeResult as reject, so Esc and Close give one result.
  connect(w_.close, &QPushButton::clicked, this, [this] { done(setup_.closeResult); });
}

void BaseDataList::setUpGrid() {
  model_ = new TableModel(this);
  std::vector<TableModel::Column> columns;
  // The model's columns follow setup_.columns in order, so header section i is setup_.columns[i]
  // throughout.
  for (const auto& c : setup_.columns) columns.push_back({c.title, c.alignment});
  model_->setColumns(std::move(columns));

  QTableView* grid = grid_;
  grid->setModel(model_);
  // The grid is read-only; editing happens in the name and description fields.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(setup_.selection == GridSelection::MultiRow ? QAbstractItemView::ExtendedSelection
                                                                     : QAbstractItemView::SingleSelection);
  grid->setTabKeyNavigation(setup_.tabWithinGrid);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
  grid->verticalHeader()->hide();
  new GridHints(grid, setup_.gridHint, setup_.cellHints);

  QHeaderView* header = grid->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(false);
  header->setHighlightSections(false);
  // Titles are clickable only when some column has sort SQL. GridTitleClick still checks each
  // column on its own.
  bool sortable = false;
  for (size_t i = 0; i < setup_.columns.size(); ++i) {
    header->resizeSection(int(i), setup_.columns[i].width);
    grid->setColumnHidden(int(i), setup_.columns[i].hidden);
    sortable = sortable || !setup_.columns[i].sortSql.isEmpty();
  }
  header->setSectionsClickable(sortable);

  // A double-click on a row, or Enter on the current one, loads it for editing.
  onRowChosen(grid, [this](const QModelIndex&) { GridDblClick(); });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { GridTitleClick(column); });
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { guarded([&] { currentRowChanged(current.row()); }); });
  if (setup_.selection == GridSelection::CurrentRow)
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { markCurrentRow(); });
}

// Where "Delete Selected" works on the current row, the row stays marked (a Ctrl-click
// would unmark it).
void BaseDataList::markCurrentRow() {
  QItemSelectionModel* sel = grid_->selectionModel();
  const QModelIndex current = sel->currentIndex();
  // Selecting only an unselected row means the selectionChanged that this raises finds the row
  // marked and stops.
  if (current.isValid() && !sel->isRowSelected(current.row()))
    sel->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- the list

void BaseDataList::reload(Database& db, qint64 currentKey) {
  // Each row becomes one text per configured column plus its integer key from keyField; both
  // vectors keep the query's order.
  Rows rows = db.query(utf8(listSql_), setup_.listParams);
  std::vector<QStringList> texts;
  std::vector<qint64> keys;
  texts.reserve(rows.size());
  keys.reserve(rows.size());
  for (const Row& row : rows) {
    QStringList line;
    for (const auto& c : setup_.columns) line << cellText(row, c);
    texts.push_back(std::move(line));
    keys.push_back(row.integer(utf8(setup_.keyField)));
  }
  // rows_ is replaced before the model, so anything the model change triggers sees rows that match
  // the new model.
  rows_ = std::move(rows);
  model_->setRows(std::move(texts), std::move(keys));

  // The current row: the given one, else the first. Marked only where the current
  // row is the selection; in a multi-row grid the selection starts empty.
  int row = currentKey >= 0 ? model_->rowOfKey(currentKey) : -1;
  if (row < 0 && !rows_.empty()) row = 0;
  QItemSelectionModel* sel = grid_->selectionModel();
  // Cleared first so a multi-row grid starts with nothing selected.
  sel->clearSelection();
  if (row >= 0) {
    const QModelIndex index = model_->index(row, firstShownColumn());
    if (setup_.selection == GridSelection::CurrentRow)
      sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
      sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  // Called directly so the current row, or -1 for an empty list, is passed on even when no change
  // signal fires.
  currentRowChanged(currentRow());
}

// Swallows any error from reloading, so the caller can rethrow the error that made the reload
// necessary.
void BaseDataList::reloadAfterFailure(Database& db, qint64 currentKey) noexcept {
  try {
    reload(db, currentKey);
  } catch (...) {
  }
}

int BaseDataList::currentRow() const {
  const QModelIndex index = grid_->selectionModel()->currentIndex();
  // -1 when there is no current index or it lies beyond rows_, so callers may index rows_ with any
  // non-negative result.
  return index.isValid() && index.row() < int(rows_.size()) ? index.row() : -1;
}

std::vector<int> BaseDataList::selectedRows() const {
  std::vector<int> out;
  // Here the current row is the selection, whatever the selection model holds.
  if (setup_.selection == GridSelection::CurrentRow) {
    if (const int row = currentRow(); row >= 0) out.push_back(row);
    return out;
  }
  std::set<int> seen;
  // selectedIndexes holds one index per cell, so a row with three columns appears three times. The
  // set keeps each row once, in first-seen order.
  for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes())
    if (index.row() < int(rows_.size()) && seen.insert(index.row()).second) out.push_back(index.row());
  return out;
}

QString BaseDataList::cellText(const Row& row, const BaseDataColumn& column) const {
  // Null gives an empty cell, text and blobs are shown as text, and any other value goes through
  // formatNumber as a double.
  const Value& v = row[utf8(column.field)];
  if (v.isNull()) return {};
  if (v.isText() || v.isBlob()) return QString::fromStdString(v.toText());
  return QString::fromStdString(formatNumber(v.toDouble()));
}

void BaseDataList::currentRowChanged(int) {}

// ---- handlers

void BaseDataList::btn_addClick() {
  act([this](Database& db) { addAsNew(db); });
}

void BaseDataList::btn_saveditedClick() {
  act([this](Database& db) { saveEdited(db); });
}

void BaseDataList::btn_deleteClick() {
  act([this](Database& db) { deleteSelected(db); });
}

void BaseDataList::GridDblClick() {
  guarded([this] {
    const int row = currentRow();
    // currentRow already bounds the row to rows_, so the index is in range.
    if (row >= 0) loadRow(rows_[size_t(row)]);
  });
}

void BaseDataList::GridTitleClick(int column) {
  guarded([this, column] {
    // Out-of-range columns and columns without sort SQL leave the list unchanged.
    if (column < 0 || column >= int(setup_.columns.size())) return;
    const QString& sql = setup_.columns[size_t(column)].sortSql;
    if (sql.isEmpty()) return;
    // The new order is kept for every later reload, including reloads after writes.
    listSql_ = sql;
    // Opens its own database rather than going through act.
    Database db = openDatabase();
    reload(db);
  });
}

// ---- the steps

void BaseDataList::addAsNew(Database& db) {
  const QString name = w_.name->text();
  // An empty name is ignored without a message.
  if (name.isEmpty()) return;
  if (isNameExists(db, name)) {
    Dialogs().message(this, setup_.existsCaption, setup_.existsText, DialogIcon::Error);
    return;
  }
  // Editing state is cleared before the insert, so a failed insert leaves no row marked as edited.
  EditedID = -1;
  w_.saveEdited->setEnabled(false);
  SaveNew(db);
}

void BaseDataList::saveEdited(Database& db) {
  // With nothing loaded, "Save Edited" behaves as "Add".
  if (EditedID < 0) {
    addAsNew(db);
    return;
  }
  // isNameTaken gets the edited row's key, so the row's own name does not count against it.
  if (isNameTaken(db, w_.name->text(), EditedID)) {
    Dialogs().message(this, setup_.existsCaption, setup_.renameRefusedText, DialogIcon::Error);
    return;
  }
  // Without overwrite text, no question is asked and the row is overwritten at once.
  if (!setup_.overwriteText.isEmpty() &&
      askNoYes(this, QStringLiteral("Overwrite"), setup_.overwriteText, DialogIcon::Error) != mrYes)
    return;
  OverWriteAt(db, EditedID);
}

void BaseDataList::deleteSelected(Database& db) {
  // The question comes first; an empty selection then ends the step without any change.
  if (askNoYes(this, QStringLiteral("Delete"), setup_.deleteText, DialogIcon::Confirmation) != mrYes) return;
  const std::vector<int> selected = selectedRows();
  if (selected.empty()) return;

  bool refused = false;
  bool deleted = false;
  try {
    for (int row : selected) {
      // selectedRows bounds each row to rows_.
      const Row& r = rows_[size_t(row)];
      // The test and the delete under one lock: another program cannot start using the
      // row, or move it, between them.
      Transaction t(db);
      if (isInUse(db, r)) {
        refused = true;
        continue;
      }
      // The key is read from the same raw row that isInUse tested.
      Delete(db, r.integer(utf8(setup_.keyField)));
      t.commit();
      deleted = true;
    }
  } catch (...) {
    // Deletions before the failure stand: show them, then report the error.
    if (deleted) reloadAfterFailure(db);
    // Rethrows the original error after the best-effort reload.
    throw;
  }
  // One message covers every refused row, shown after all rows have been tried.
  if (refused)
    Dialogs().message(this, QStringLiteral("Delete failure"), setup_.deleteFailureText, DialogIcon::Information);
  // The list is reloaded only when at least one row went.
  if (deleted) reload(db);
  // The fields are cleared even when every row was refused.
  resetAfterChange(ResetAfter::Delete);
  w_.name->setFocus();
}

Params BaseDataList::editParams() const {
  // The insert and update SQL must use :name, and :description only where a description field
  // exists.
  Params p{{":name", utf8(w_.name->text())}};
  if (w_.description) p.emplace_back(":description", utf8(w_.description->text()));
  return p;
}

void BaseDataList::loadRow(const Row& row) {
  // The name is filled from nameField; the description only when both the widget and the field are
  // set.
  w_.name->setText(QString::fromStdString(row.text(utf8(setup_.nameField))));
  if (w_.description && !setup_.descriptionField.isEmpty())
    w_.description->setText(QString::fromStdString(row.text(utf8(setup_.descriptionField))));
  EditedID = row.integer(utf8(setup_.keyField));
  w_.saveEdited->setEnabled(true);
}

void BaseDataList::resetAfterChange(ResetAfter) {
  w_.name->clear();
  if (w_.description) w_.description->clear();
  EditedID = -1;
  w_.saveEdited->setEnabled(false);
  // Where the current row is the selection it stays marked.
  if (setup_.selection == GridSelection::MultiRow) grid_->selectionModel()->clearSelection();
}

// ---- tests and writes

bool BaseDataList::isNameExists(Database& db, const QString& name) {
  // Without existence SQL, a name never counts as existing.
  if (setup_.nameExistsSql.isEmpty()) return false;
  return returnsRow(db, setup_.nameExistsSql, {{":name", utf8(name)}});
}

bool BaseDataList::isNameTaken(Database& db, const QString& name, qint64 id) {
  // A missing callback counts as "not taken"; inUse below works the same way.
  return setup_.nameTaken && setup_.nameTaken(db, utf8(name), id);
}

bool BaseDataList::isInUse(Database& db, const Row& row) {
  return setup_.inUse && setup_.inUse(db, row.integer(utf8(setup_.keyField)));
}

void BaseDataList::SaveNew(Database& db) {
  // resetAfterChange is reached only if the write and reload do not throw, so a failed save keeps
  // the typed fields.
  writeAndReload(db, [&] { db.exec(utf8(setup_.insertSql), editParams()); });
  resetAfterChange(ResetAfter::Add);
}

void BaseDataList::OverWriteAt(Database& db, qint64 id) {
  writeAndReload(db, [&] {
    Params params = editParams();
    // :id is added after the edit parameters for the update SQL.
    params.emplace_back(":id", id);
    db.exec(utf8(setup_.updateSql), params);
  });
  resetAfterChange(ResetAfter::Overwrite);
}

void BaseDataList::Delete(Database& db, qint64 id) { db.exec(utf8(setup_.deleteSql), {{":id", id}}); }

// ---- the window

void BaseDataList::reject() { done(setup_.closeResult); }

// The current cell must lie in a column that is shown: from a hidden one the arrow keys
// cannot move.
int BaseDataList::firstShownColumn() const {
  // 0 when every column is hidden.
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!grid_->isColumnHidden(c)) return c;
  return 0;
}

void BaseDataList::keyPressEvent(QKeyEvent* event) {
  // Where "Close" is not the cancel button, Esc does not close the window.
  if (event->matches(QKeySequence::Cancel) && !setup_.closeIsDefaultAndCancel) {
    // Accepting the key keeps QDialog from treating Esc as reject.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void BaseDataList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each time the window becomes active, the focus goes back to the name field when the setup asks
  // for it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && setup_.focusNameOnActivate && w_.name)
    w_.name->setFocus();
}

void BaseDataList::showEvent(QShowEvent* event) {
  // shown_ limits placement to the first show, so later shows keep the window where it was left.
  if (!shown_) placeWindow(this, setup_.centerOnScreen ? CentreOn::Screen : CentreOn::Owner);
  shown_ = true;
  QDialog::showEvent(event);
}

}  // namespace orv
