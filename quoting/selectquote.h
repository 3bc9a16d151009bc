#pragma once
// "Select Quote": lists every quote header. "Edit Quote" reports the chosen quote to the
// main window, which opens its worksheet; a quote without lines goes to the header
// editor instead. "Edit Quote Header" opens the header editor and stays open.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TQuoteSelect;
}

namespace orv {

class QuoteGrid;

class TQuoteSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TQuoteSelect(QWidget* parent = nullptr);
  ~TQuoteSelect() override;

  // "Edit Quote", a double-click on a row and Enter on the list: ends the dialog with
  // mrOK for a quote that has lines; else warns, shows the header editor and ends with
  // mrHeaderEditorShown. Nothing happens while the list is empty.
  void ListSelected();
  // Shows the header editor of the current quote; the dialog stays open.
  void lb_editquoteheaderClick();
  void btn_CancelClick();

  // The quote reported to the caller: 0 until one is chosen, -1 after "Cancel".
  qint64 SelectedQuoteID = 0;

  static constexpr const char* kHelpKeyword = "html/SelectQuote.html";

 public slots:
  void reject() override;  // Esc and the title-bar close: mrCancel

 private:
  // Takes the current row's quote as SelectedQuoteID; false when the list is empty.
  bool takeCurrentQuote();
  void showHeaderEditor();

  std::unique_ptr<Ui::TQuoteSelect> ui;
  std::string databasePath_;  // the file the window was opened on
  QuoteGrid* grid_;
};

}  // namespace orv
