#pragma once
// "Select Quote" (the quote copy): the user clicks the quote to copy, types the new
// quote's name and description and copies it onto the same model, or onto a new copy
// of its model named with a prefix.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TQuoteCopy;
}

namespace orv {

class QuoteGrid;

class TQuoteCopy : public QDialog {
  Q_OBJECT
 public:
  explicit TQuoteCopy(QWidget* parent = nullptr);
  ~TQuoteCopy() override;

  // A click on a row (or Enter on the current one) makes it the source and
  // fills both edits from it. Moving through the list does not.
  void QuoteGridCellClick(int row);
  void chk_keepmodelChange();
  // Copies and reports it; the dialog ends after a copy and stays open otherwise.
  void btn_copyClick();
  void btn_CloseClick();

  // The source quote: 0 until a row is clicked, -1 after "Cancel".
  qint64 SelectedQuoteID = 0;

  static constexpr const char* kHelpKeyword = "html/CopyQuote.html";

 public slots:
  void reject() override;  // Esc and the title-bar close: mrCancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void notCopied(const QString& text);

  std::unique_ptr<Ui::TQuoteCopy> ui;
  std::string databasePath_;  // the file the window was opened on
  QuoteGrid* grid_;
};

}  // namespace orv
