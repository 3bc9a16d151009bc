#pragma once
// "Edit Quote": the worksheet of one quote (QuoteWorksheet with one block). Its own are
// the warning about rate values loaded from a save and the cursor on the first value to
// type.

#include <memory>

#include "quoting/QuoteWorksheet.h"

namespace Ui {
class TEditQuoteForm;
}

namespace orv {

class TEditQuoteForm : public QuoteWorksheet {
  Q_OBJECT
 public:
  explicit TEditQuoteForm(QWidget* parent = nullptr);
  ~TEditQuoteForm() override;

  // The quote to work on; called before the window is shown. It loads on its first show.
  void Init(qint64 quoteId);

  qint64 QSID = -1;

  static constexpr const char* kHelpKeyword = "html/EditQuote.html";

 protected:
  void firstLoaded() override;

 private:
  std::unique_ptr<Ui::TEditQuoteForm> ui;
};

}  // namespace orv
