#pragma once
// "Create New Quote": creates a quote from a name, a description, an optional package, a
// quote model and a date: stores its header and generates its lines, then offers to open
// it. The same window edits the header of an existing quote (header mode, FillUpValues).

#include <QDialog>
#include <memory>
#include <string>

#include "quoting/model/QuoteHeader.h"

namespace Ui {
class TNewQuoteForm;
}

namespace orv {

class Database;

class TNewQuoteForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewQuoteForm(QWidget* parent = nullptr);
  ~TNewQuoteForm() override;

  // Header mode: loads the stored header of quote `quoteId` into the fields and checks its
  // model.
  void FillUpValues(qint64 quoteId);

  // The handlers; each runs guarded.
  void QuoteModelCloseUp();
  void PackageSelCloseUp();
  void AddNewPackageClick();
  void btn_createquoteClick();
  void btn_updateheaderClick();
  void btn_cancelClick();

  // The enabling rule of "Create Quote" and "Update Header"; also the handler of the
  // name and description edits, guarded like the others.
  void CheckEnable();

  // The quote the window works on; -1 until a header is stored (create mode).
  qint64 QS_ID = -1;
  qint64 ModelID = -1;    // the chosen model, -1 for none
  qint64 PackageID = -1;  // the chosen package, -1 for none
  bool ModelComplete = false;

  static constexpr const char* kHelpKeyword = "html/CreateQuote.html";

 public slots:
  void reject() override;  // "Cancel", Esc and the title-bar close: result 2

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database openDatabase() const;
  void readModels(Database& db);
  void readPackages(Database& db);
  void showModelCheck(bool checked);
  bool canCreate() const;
  bool canUpdate() const;
  TQuoteHeader header() const;
  // Stores the header (and the lines as `lines` says); on a refused line generation tells
  // the user and returns false.
  bool store(LineSync lines);

  std::unique_ptr<Ui::TNewQuoteForm> ui;
  std::string databasePath_;  // the file the window was opened on
  bool shown_ = false;
};

}  // namespace orv
