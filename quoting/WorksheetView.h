#pragma once
// The worksheet on screen: a QTableView over a Worksheet of quoting/model, shared by the
// quote, package and scenario windows.
//
// The view is a projection of the sheet: showSheet() takes the cells, formats, merges and
// column widths as they are, and nothing is ever read back from a cell. The frozen header
// row of the sheet is the view's title row, so it stays in view while the lines scroll.
// A cell is editable only where the window's edit rule says so; a committed entry goes to
// the window's entry handler as typed text, and the window updates its model and writes
// the sheet again. The hint over a row comes from the window's hint source.
//
// The value editor takes digits, "-" and the locale's decimal separator once, under the
// decimal mark rules of ui/NumberKeys; an entry that is not a finite number in the locale
// format is dropped and the cell shows its old text again.
//
// Cells travel to and from spreadsheets through the clipboard: Ctrl+C copies the chosen
// cells (a block chosen with the mouse or Shift and the arrow keys) as the sheet shows
// them (quoting/model/CellTransfer), and Ctrl+V hands the clipboard's text with the top
// left chosen cell (the current cell, when one is chosen) to the window's paste handler.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

#include "quoting/model/Worksheet.h"

namespace orv {

// Sheet rows and columns of a WorksheetView, as the window's rules take them.
using EditRule = std::function<bool(int sheetRow, int column)>;
// A committed entry that is a finite number in the locale format. A handler, run from
// the event loop: it guards its own body.
using EntryHandler = std::function<void(int sheetRow, int column, double value)>;
// The hint over a cell; none leaves the hint as it was.
using HintSource = std::function<std::optional<QString>(int sheetRow, int column)>;
// Ctrl+V: the clipboard's text and the cell it goes to (-1, -1 for none). A handler, run
// from the event loop: it guards its own body.
using PasteHandler = std::function<void(int sheetRow, int column, const QString& text)>;

class WorksheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit WorksheetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Shows `sheet` from its first unfrozen row. The model shares the sheet, which nobody
  // changes any more: the view never depends on how long the window keeps its own.
  void setSheet(std::shared_ptr<const Worksheet> sheet);
  const Worksheet& sheet() const { return *sheet_; }
  int sheetRow(int viewRow) const { return viewRow + frozen_; }
  int viewRow(int sheetRow) const { return sheetRow - frozen_; }

  void setEditRule(EditRule rule) { editRule_ = std::move(rule); }
  void setEntryHandler(EntryHandler handler) { entryHandler_ = std::move(handler); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  QVariant cellData(int sheetRow, int column, int role) const;

  std::shared_ptr<const Worksheet> sheet_ = std::make_shared<const Worksheet>();
  int frozen_ = 0;
  EditRule editRule_;
  EntryHandler entryHandler_;
};

class WorksheetView : public QTableView {
  Q_OBJECT
 public:
  explicit WorksheetView(QWidget* parent = nullptr);

  // Shows the sheet as it stands now: cells, formats, merges and column widths. Call it
  // again after every rewrite of the sheet. A sheet handed over shared is shown as it is,
  // and must not change any more (a writer writes a new one); any other is copied.
  void showSheet(std::shared_ptr<const Worksheet> sheet);
  void showSheet(const Worksheet& sheet) { showSheet(std::make_shared<const Worksheet>(sheet)); }

  // A sheet that is only read: no cell can be edited, and none is ever current. The keys
  // scroll it: the arrow keys, Page Up and Page Down; Home and End to the ends of its
  // rows, Ctrl+Home and Ctrl+End to its first and last cell, as in every sheet. Tab goes
  // on to the next control. Cells are chosen for copying only: a click, a drag or a
  // Shift+click with the mouse, and Shift with the arrow keys, which starts from the cell
  // at the top left of the view.
  void makeReadOnly();

  void setEditRule(EditRule rule) { model_->setEditRule(std::move(rule)); }
  void setEntryHandler(EntryHandler handler) { model_->setEntryHandler(std::move(handler)); }
  void setHintSource(HintSource source) { hintSource_ = std::move(source); }
  void setPasteHandler(PasteHandler handler) { pasteHandler_ = std::move(handler); }

  WorksheetModel* sheetModel() const { return model_; }

  // Hands an entry that is still in the value editor, or on its way to the entry handler,
  // to the handler now. A window calls it before a button or a close acts, so that the
  // value typed last takes part (a click commits the editor only as the focus leaves it,
  // and the handler runs after the click otherwise).
  void commitEntry();

  // The key filter of the value editor: true when `key` may go into `text` (the text the
  // key keeps standing).
  static bool valueKeyPasses(QChar key, const QString& text);

  // Whether the value editor holds a text other than its cell's (pendingEntryChanged).
  void setPendingEntry(bool pending);

 signals:
  // The value editor's text now differs from the cell's (true), or no longer does or the
  // editor closed (false): an entry that is not yet the window's.
  void pendingEntryChanged(bool pending);

 protected:
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Every way an editor closes (an entry, Esc, a commit asked by the window) ends it here.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // The chosen cells, in sheet rows: the current cell when none is chosen; none without
  // either.
  std::optional<CellRange> chosenCells() const;
  // A read-only sheet's choice: the cells from `anchor_` to `corner`, in view rows.
  void chooseTo(const QModelIndex& corner);
  // Shift and an arrow key on a read-only sheet: the corner of the choice moves.
  bool moveChoice(const QKeyEvent& event);

  WorksheetModel* model_;
  bool pendingEntry_ = false;
  bool readOnly_ = false;
  QPersistentModelIndex anchor_;  // where a read-only sheet's choice starts
  QPersistentModelIndex corner_;  // and where it ends
  HintSource hintSource_;
  PasteHandler pasteHandler_;
};

}  // namespace orv
