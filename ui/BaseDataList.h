#pragma once
// The base-data list window shared by the calculation centers, cost elements,
// variables, quote models and packages windows: edits for the fields of one row,
// "Add As New", "Save Edited", "Delete Selected", a read-only grid that lists the table,
// and "Close".
//
// A window lays out its own form, hands the pattern's widgets (BaseDataWidgets) and a
// BaseDataSetup (list SQL, columns, statements, texts, close behaviour) to setUp(), and
// overrides the hooks where it does more than the common pattern. Every statement takes
// its values as bound parameters; sort orders come only from the fixed list SQL of the
// columns. The window keeps the database file it was opened on and opens one connection
// per user action, which it hands down to the steps. "Delete Selected" tests and deletes
// each row in a transaction of its own.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "core/Database.h"
#include "ui/ErrorReport.h"
#include "ui/ModalResult.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace orv {

class TableModel;

struct BaseDataColumn {
  QString title;
  QString field;  // column of the list query shown here
  int width = 100;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool hidden = false;
  // The list SQL that a click on the title sets for the rest of the window's life;
  // empty: a click on this title does nothing.
  QString sortSql = {};
};

enum class GridSelection {
  MultiRow,    // rows marked by click, Ctrl-click, Shift-click; "Delete Selected" works on them
  CurrentRow,  // the current row is the selection; "Delete Selected" works on it
};

// The pattern's widgets of a form.
struct BaseDataWidgets {
  QLineEdit* name = nullptr;
  QLineEdit* description = nullptr;  // null where the form has no description
  QPushButton* add = nullptr;
  QPushButton* saveEdited = nullptr;
  QPushButton* deleteSelected = nullptr;
  QPushButton* close = nullptr;
  QTableView* grid = nullptr;
};

struct BaseDataSetup {
  // The list.
  QString listSql;           // the list query when the window opens
  Params listParams;         // values bound into the list query and into every sortSql
  QString keyField;          // the table's key column
  QString nameField;         // loaded into the name edit by a double-click
  QString descriptionField;  // loaded into the description edit; empty: no description
  std::vector<BaseDataColumn> columns;
  GridSelection selection = GridSelection::MultiRow;
  bool tabWithinGrid = false;  // the Tab key moves between the grid's cells
  bool cellHints = false;      // a cell whose text is cut off shows it whole as its hint
  QString gridHint;

  // Statements. Parameters: ":name", ":description" and whatever editParams() adds;
  // ":id" for the row's key.
  QString nameExistsSql;  // add is refused when this returns a row; empty: no test
  // "Save Edited" is refused when this answers true for the typed name and the loaded
  // row's key; empty: no test.
  std::function<bool(Database&, const std::string& name, std::int64_t key)> nameTaken;
  QString insertSql;
  QString updateSql;
  QString deleteSql;
  // A row whose key this answers true for is in use and is not deleted; empty: never.
  std::function<bool(Database&, std::int64_t key)> inUse;

  // Messages and questions.
  QString existsCaption;      // caption of both name refusals
  QString existsText;         // the add refusal
  QString renameRefusedText;  // the "Save Edited" refusal
  QString overwriteText;      // question before an overwrite; empty: none is asked
  QString deleteText;         // the delete question
  QString deleteFailureText = QStringLiteral(
      "One or more selected line is used in quote models or quotes and cannot be deleted!");

  // The window.
  int closeResult = mrCancel;             // result of "Close", Esc and the title-bar close
  bool closeIsDefaultAndCancel = false;   // Enter and Esc close the window
  bool saveEditedEnabledAtOpen = false;   // "Save Edited" acts as "Add As New" until a row is loaded
  bool focusNameOnActivate = true;        // the name edit takes the focus on every activation
  bool centerOnScreen = true;             // else centred on the parent window
  QString helpKeyword;
};

class BaseDataList : public QDialog {
  Q_OBJECT
 public:
  explicit BaseDataList(QWidget* parent = nullptr);
  ~BaseDataList() override;

  // Handlers of the buttons and the grid. Each runs its body guarded: a database error
  // is shown in the error report and the window goes on.
  void btn_addClick();
  void btn_saveditedClick();
  void btn_deleteClick();
  void GridDblClick();              // loads the current row for editing
  void GridTitleClick(int column);  // sorts by the column where it has a sort order

  // The pattern's tests and writes, on the action's connection; they throw DbError.
  virtual bool isNameExists(Database& db, const QString& name);
  virtual bool isNameTaken(Database& db, const QString& name, qint64 id);  // by a row other than `id`
  virtual bool isInUse(Database& db, const Row& row);  // by default setup().inUse of the row's key
  virtual void SaveNew(Database& db);
  virtual void OverWriteAt(Database& db, qint64 id);
  virtual void Delete(Database& db, qint64 id);

  // Reads the list again. The current row becomes the row with key `currentKey`, or
  // the first row when there is none such.
  void reload(Database& db, qint64 currentKey = -1);

  // A connection to the file the window was opened on.
  Database openDatabase() const { return Database(databasePath_); }

  // The key of the row loaded by the last double-click; -1 while none is loaded.
  qint64 EditedID = -1;

  const BaseDataSetup& setup() const { return setup_; }
  QString listSql() const { return listSql_; }
  const Rows& rows() const { return rows_; }
  QTableView* grid() const { return grid_; }
  int currentRow() const;
  // The rows "Delete Selected" works on, in the order the grid keeps them.
  std::vector<int> selectedRows() const;

 public slots:
  void reject() override;  // Esc and the title-bar close, where they close the window

 protected:
  // Binds the form's widgets, applies the setup and reads the list.
  void setUp(const BaseDataWidgets& widgets, BaseDataSetup setup);

  // The steps behind the handlers; each throws on a database error.
  virtual void addAsNew(Database& db);
  virtual void saveEdited(Database& db);
  virtual void deleteSelected(Database& db);

  // Values of the edits bound into the insert and update (":name", ":description").
  virtual Params editParams() const;
  // Fills the edits from a row and marks it as loaded.
  virtual void loadRow(const Row& row);
  enum class ResetAfter { Add, Overwrite, Delete };
  // Empties the edits and returns to "no row loaded" after a change.
  virtual void resetAfterChange(ResetAfter after);
  // The text a cell shows.
  virtual QString cellText(const Row& row, const BaseDataColumn& column) const;
  // Called whenever the current row changes, and after every reload.
  virtual void currentRowChanged(int row);

  // Runs a write, then reads the list again; after a failed write the list is read
  // again as well, so that it shows what the table holds, and the error goes on.
  template <class F>
  void writeAndReload(Database& db, F&& write, qint64 currentKey = -1) {
    try {
      write();
    } catch (...) {
      reloadAfterFailure(db, currentKey);
      throw;
    }
    reload(db, currentKey);
  }
  // reload() for use while a write's error is on its way up: a failure here is dropped.
  void reloadAfterFailure(Database& db, qint64 currentKey = -1) noexcept;

  // Runs one user action on its own connection; an error is reported, and the window
  // goes on.
  template <class F>
  void act(F&& step) {
    guarded([&] {
      Database db = openDatabase();
      step(db);
    });
  }

  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void setUpButtons();
  void setUpGrid();
  void markCurrentRow();
  int firstShownColumn() const;

  BaseDataWidgets w_;
  QTableView* grid_ = nullptr;
  std::string databasePath_;
  BaseDataSetup setup_;
  TableModel* model_ = nullptr;
  QString listSql_;
  Rows rows_;
  bool shown_ = false;
};

}  // namespace orv
