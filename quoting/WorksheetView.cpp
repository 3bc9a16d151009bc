/*
 * Shows a Worksheet in a table and turns edits, keys, clicks, clipboard use and tooltips into
 * calls to handlers the window sets. WorksheetModel hides the sheet's frozen rows from the table's
 * rows and shows the first sheet row as the column header, so sheetRow() and viewRow() convert
 * between the two by the frozen count. ValueDelegate filters the keys typed into a cell and
 * reports a pending entry. setData queues a parsed number to the entry handler, and commitEntry
 * delivers it at once. makeReadOnly switches the view to scrolling and copy-only choosing with
 * anchor_ and corner_.
 */
#include "quoting/WorksheetView.h"

#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <limits>

#include "core/NumberText.h"
#include "quoting/model/CellTransfer.h"
#include "quoting/model/Worksheet.h"
#include "ui/NumberKeys.h"

namespace orv {
namespace {

// Fixed height of every body row in pixels; the header gets 4 more, so 29.
constexpr int kRowHeight = 25;


// A General cell right-aligns numbers and left-aligns text; the vertical flag is OR-ed onto the
// horizontal one.
Qt::Alignment alignmentOf(const CellFormat& f, bool number) {
  Qt::Alignment a;
  switch (f.Horizontal) {
    case HAlign::Left: a = Qt::AlignLeft; break;
    case HAlign::Center: a = Qt::AlignHCenter; break;
    case HAlign::Right: a = Qt::AlignRight; break;
    case HAlign::General: a = number ? Qt::AlignRight : Qt::AlignLeft; break;
  }
  switch (f.Vertical) {
    case VAlign::Top: a |= Qt::AlignTop; break;
    case VAlign::Center: a |= Qt::AlignVCenter; break;
    case VAlign::Bottom: a |= Qt::AlignBottom; break;
  }
  return a;
}

// A Size of zero or less keeps the default point size; only bold and italic are always set.
QFont fontOf(const CellFormat& f) {
  QFont font;
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  if (f.Size > 0) font.setPointSize(f.Size);
  return font;
}

// The value editor: the key filter, a commit that hands a number to the window, and the
// news whether the text in it differs from the cell's.
class ValueDelegate : public QStyledItemDelegate {
 public:
  explicit ValueDelegate(WorksheetView* view) : QStyledItemDelegate(view), view_(view) {}

  // The text the cell shows is captured once, when the editor opens, so every later keystroke is
  // compared against it to set the view's pending entry.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // The delegate filters the line edit's keys itself, through eventFilter below.
      line->installEventFilter(const_cast<ValueDelegate*>(this));
      const QString shown = index.data(Qt::EditRole).toString();
      WorksheetView* view = view_;
      connect(line, &QLineEdit::textChanged, view,
              [view, shown](const QString& text) { view->setPendingEntry(text != shown); });
    }
    return editor;
  }

 protected:
  // A key press that filterNumberKey reports as handled is swallowed. The predicate it gets lets
  // through only keys that valueKeyPasses accepts for the text typing would keep. Every other
  // event goes to the base delegate.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (line && event->type() == QEvent::KeyPress &&
        filterNumberKey(*line, *static_cast<QKeyEvent*>(event),
                        [line](QChar c) { return WorksheetView::valueKeyPasses(c, textKeptByTyping(*line)); }))
      return true;
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  WorksheetView* view_;
};

}  // namespace

// ---- model

void WorksheetModel::setSheet(std::shared_ptr<const Worksheet> sheet) {
  // A reset, not a row change, because the row and column counts, formats and frozen count may all
  // differ from the previous sheet.
  beginResetModel();
  sheet_ = std::move(sheet);
  // Clamped so rowCount() never goes negative: a sheet declaring 1 frozen row but holding 0 rows
  // gets frozen_ 0.
  frozen_ = std::min(sheet_->frozenRows(), sheet_->rowCount());
  endResetModel();
}

int WorksheetModel::rowCount(const QModelIndex& parent) const {
  // Only the rows below the frozen ones are table rows; with 1 frozen row and 10 sheet rows the
  // table has 9.
  return parent.isValid() ? 0 : sheet_->rowCount() - frozen_;
}

int WorksheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : sheet_->columnCount();
}

// Takes sheet rows, not view rows, so both data() and headerData() can use it. Display and edit
// text are the same formatted text, so an editor opens on what the cell shows.
QVariant WorksheetModel::cellData(int sheetRow, int column, int role) const {
  const Cell* cell = sheet_->cell(sheetRow, column);
  const CellFormat& f = sheet_->formatAt(sheetRow, column);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(sheet_->displayText(sheetRow, column));
    case Qt::FontRole:
      return fontOf(f);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignmentOf(f, cell && cell->isNumber()));
    case Qt::BackgroundRole:
      // A negative Background means no fill, and the view's own background is used.
      if (f.Background >= 0) return QColor(QRgb(f.Background));
      return {};
    default:
      return {};
  }
}

QVariant WorksheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  return cellData(sheetRow(index.row()), index.column(), role);
}

QVariant WorksheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The frozen row is the title row of the view.
  if (orientation != Qt::Horizontal || frozen_ == 0 || section >= sheet_->columnCount()) return {};
  return cellData(0, section, role);
}

Qt::ItemFlags WorksheetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Without an edit rule no cell is editable.
  if (index.isValid() && editRule_ && editRule_(sheetRow(index.row()), index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool WorksheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !entryHandler_) return false;
  const QString text = value.toString();
  // The number is parsed here; the handler gets the value, not the text.
  const auto number = tryParseFiniteNumber(text.toStdString());
  if (text.isEmpty() || !number) return false;  // the cell shows its old text again
  // The window rewrites the sheet and shows it again, which resets this model: that must
  // not happen while the editor is still handing its text over.
  const int row = sheetRow(index.row()), column = index.column();
  // Queued so the handler's rewrite runs after the delegate returns; commitEntry can deliver it
  // early by flushing posted meta-calls.
  QMetaObject::invokeMethod(
      this, [this, row, column, v = *number] { entryHandler_(row, column, v); },
      Qt::QueuedConnection);
  return true;
}

// ---- view

WorksheetView::WorksheetView(QWidget* parent) : QTableView(parent), model_(new WorksheetModel(this)) {
  setModel(model_);
  setItemDelegate(new ValueDelegate(this));
  verticalHeader()->hide();
  // Fixed row heights keep every row at kRowHeight whatever its font.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  // A zero minimum lets a sheet column of width zero stay hidden instead of being widened.
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setFixedHeight(kRowHeight + 4);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // AnyKeyPressed lets typing on a cell start its editor directly.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
}

void WorksheetView::showSheet(std::shared_ptr<const Worksheet> shown) {
  // The current cell is remembered by view position, because the reset below invalidates every
  // index.
  const QModelIndex current = currentIndex();
  model_->setSheet(std::move(shown));
  const Worksheet& sheet = model_->sheet();
  horizontalHeader()->setVisible(sheet.frozenRows() > 0);
  clearSpans();
  for (const CellRange& r : sheet.merges()) {
    const int first = model_->viewRow(r.FirstRow);
    // A merge starting in a frozen row maps to a negative view row; with 1 frozen row, a merge at
    // sheet row 0 gives -1 and is skipped.
    if (first < 0) continue;  // the title row cannot span
    // Spans are counted inclusively: a merge over sheet rows 3 to 5 and columns 1 to 2 spans 3
    // rows and 2 columns.
    setSpan(first, r.FirstColumn, r.LastRow - r.FirstRow + 1, r.LastColumn - r.FirstColumn + 1);
  }
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // Sheet widths are converted with the pixel width of the digit '0' in the view's font.
  for (int c = 0; c < sheet.columnCount(); ++c) setColumnWidth(c, Worksheet::pixels(sheet.columnWidth(c), digit));
  // The old position is restored only if it still fits the new sheet; otherwise no cell is made
  // current.
  if (current.isValid() && current.row() < model_->rowCount() && current.column() < model_->columnCount())
    setCurrentIndex(model_->index(current.row(), current.column()));
}

void WorksheetView::makeReadOnly() {
  readOnly_ = true;
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without Tab navigation, Tab leaves the table for the next control.
  setTabKeyNavigation(false);
  setCurrentIndex(QModelIndex());
}

std::optional<CellRange> WorksheetView::chosenCells() const {
  const QItemSelection chosen = selectionModel()->selection();
  const QModelIndex current = currentIndex();
  // Neither a selection nor a current cell means nothing to copy or paste into.
  if (chosen.isEmpty() && !current.isValid()) return std::nullopt;
  if (chosen.isEmpty()) return CellRange{model_->sheetRow(current.row()), current.column(),
                                         model_->sheetRow(current.row()), current.column()};
  // The block around every chosen range (a choice of the view is one block, or all cells).
  CellRange range{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1};
  for (const QItemSelectionRange& r : chosen) {
    range.FirstRow = std::min(range.FirstRow, model_->sheetRow(r.top()));
    range.LastRow = std::max(range.LastRow, model_->sheetRow(r.bottom()));
    range.FirstColumn = std::min(range.FirstColumn, r.left());
    range.LastColumn = std::max(range.LastColumn, r.right());
  }
  return range;
}

void WorksheetView::chooseTo(const QModelIndex& corner) {
  // With no anchor there is no rectangle to draw, and an invalid corner (a point outside the
  // cells) changes nothing.
  if (!anchor_.isValid() || !corner.isValid()) return;
  corner_ = corner;
  selectionModel()->select(QItemSelection(anchor_, corner), QItemSelectionModel::ClearAndSelect);
  scrollTo(corner);
}

bool WorksheetView::moveChoice(const QKeyEvent& event) {
  int down = 0, right = 0;
  switch (event.key()) {
    case Qt::Key_Up: down = -1; break;
    case Qt::Key_Down: down = 1; break;
    case Qt::Key_Left: right = -1; break;
    case Qt::Key_Right: right = 1; break;
    // Any other key returns false so keyPressEvent can go on handling it.
    default: return false;
  }
  if (!anchor_.isValid() || !corner_.isValid()) {
    // The choice starts at the cell at the top left of the view.
    anchor_ = corner_ = indexAt(QPoint(1, 1));
    // An empty view has no cell at the top left; the key is still taken as handled.
    if (!anchor_.isValid()) return true;
  }
  // Clamping keeps the corner inside the sheet: Up from row 0 stays on row 0.
  const int row = std::clamp(corner_.row() + down, 0, model_->rowCount() - 1);
  const int column = std::clamp(corner_.column() + right, 0, model_->columnCount() - 1);
  chooseTo(model_->index(row, column));
  return true;
}

void WorksheetView::mousePressEvent(QMouseEvent* event) {
  if (!readOnly_) {
    QTableView::mousePressEvent(event);
    return;
  }
  // A click chooses cells to copy; it never makes one current.
  const QModelIndex at = indexAt(event->position().toPoint());
  // Clicks with other buttons or outside the cells leave the choice as it is.
  if (event->button() != Qt::LeftButton || !at.isValid()) return;
  // A plain click restarts the choice at the clicked cell; Shift extends it from the existing
  // anchor.
  if (!(event->modifiers() & Qt::ShiftModifier) || !anchor_.isValid()) anchor_ = at;
  chooseTo(at);
}

void WorksheetView::mouseMoveEvent(QMouseEvent* event) {
  if (!readOnly_) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  // Dragging with the left button stretches the choice; passing outside the cells gives an invalid
  // index, which chooseTo ignores.
  if (event->buttons() & Qt::LeftButton) chooseTo(indexAt(event->position().toPoint()));
}

void WorksheetView::keyPressEvent(QKeyEvent* event) {
  // Copy works whether or not the view is read-only.
  if (event->matches(QKeySequence::Copy)) {
    if (const auto range = chosenCells())
      QGuiApplication::clipboard()->setText(QString::fromStdString(copyCells(model_->sheet(), *range)));
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    // Into the chosen cells from their top left, as a spreadsheet pastes.
    if (pasteHandler_) {
      const auto range = chosenCells();
      // -1, -1 tells the handler there is no target cell.
      pasteHandler_(range ? range->FirstRow : -1, range ? range->FirstColumn : -1, QGuiApplication::clipboard()->text());
    }
    event->accept();
    return;
  }
  // Only Shift, ignoring the keypad flag, moves the choice; moveChoice returns false for keys
  // other than the arrows.
  if (readOnly_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && moveChoice(*event)) {
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool homeOrEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
  // An editable view, or a read-only one with modifiers other than none or Ctrl on Home/End, keeps
  // the table's usual key handling.
  if (!readOnly_ || !(modifiers == Qt::NoModifier || (homeOrEnd && modifiers == Qt::ControlModifier))) {
    QTableView::keyPressEvent(event);
    return;
  }
  auto scroll = [event](QScrollBar* bar, QAbstractSlider::SliderAction action) {
    bar->triggerAction(action);
    event->accept();
  };
  // Home and End go to the ends of a row, as in every sheet; with Ctrl to the sheet's
  // first and last cell.
  if (homeOrEnd && modifiers == Qt::ControlModifier)
    verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                    : QAbstractSlider::SliderToMaximum);
  // For Ctrl+Home/End the vertical bar has already moved, and the horizontal bar moves here too,
  // reaching the sheet's first or last cell.
  switch (event->key()) {
    case Qt::Key_Up: return scroll(verticalScrollBar(), QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Down: return scroll(verticalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_PageUp: return scroll(verticalScrollBar(), QAbstractSlider::SliderPageStepSub);
    case Qt::Key_PageDown: return scroll(verticalScrollBar(), QAbstractSlider::SliderPageStepAdd);
    case Qt::Key_Home: return scroll(horizontalScrollBar(), QAbstractSlider::SliderToMinimum);
    case Qt::Key_End: return scroll(horizontalScrollBar(), QAbstractSlider::SliderToMaximum);
    case Qt::Key_Left: return scroll(horizontalScrollBar(), QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Right: return scroll(horizontalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
    // Ignoring the event passes it to the parent.
    default: event->ignore();  // Tab, Enter, Esc and the rest go on to the window
  }
}

void WorksheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The base call runs first so the table's own bookkeeping is done before the current index is
  // cleared again.
  QTableView::currentChanged(current, previous);
  // A read-only sheet takes no current cell, neither from the focus coming in nor from a
  // click.
  if (readOnly_ && current.isValid()) selectionModel()->clearCurrentIndex();
}

void WorksheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Reached on commit, Esc and commitEntry alike, so the pending flag is always cleared when an
  // editor closes.
  QTableView::closeEditor(editor, hint);
  setPendingEntry(false);
}

void WorksheetView::setPendingEntry(bool pending) {
  // The signal fires only on a real change, not on every keystroke.
  if (pending == pendingEntry_) return;
  pendingEntry_ = pending;
  emit pendingEntryChanged(pending);
}

void WorksheetView::commitEntry() {
  if (state() == QAbstractItemView::EditingState) {
    if (QWidget* editor = indexWidget(currentIndex())) {
      // Commits and closes explicitly, because a click on another widget would otherwise commit
      // only once focus moves.
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  // Delivers the queued call from setData now, so the entry handler has run before commitEntry
  // returns. This also covers an entry committed earlier whose call is still waiting.
  QCoreApplication::sendPostedEvents(model_, QEvent::MetaCall);
}

bool WorksheetView::valueKeyPasses(QChar key, const QString& text) {
  // Backspace (character 8), '-' and digits always pass; the decimal separator passes only if the
  // text kept does not already hold one.
  if (key == QChar(8) || key == QLatin1Char('-') || isAsciiDigit(key)) return true;
  return key == separatorChar() && !text.contains(separatorChar());
}

bool WorksheetView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && hintSource_) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid()) {
      // A hint of nullopt keeps the last tooltip. An empty hint clears it and hides any tooltip
      // already showing.
      if (const auto hint = hintSource_(model_->sheetRow(index.row()), index.column())) {
        setToolTip(*hint);
        if (hint->isEmpty()) QToolTip::hideText();
      }
    }
    // The tooltip event is consumed even when nothing is shown, so the base view never shows item
    // tooltips.
    if (!toolTip().isEmpty()) QToolTip::showText(help->globalPos(), toolTip(), viewport());
    return true;
  }
  return QTableView::viewportEvent(event);
}

}  // namespace orv
