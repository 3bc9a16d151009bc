#pragma once
// "Edit Package": every quote of a package side by side on one worksheet (QuoteWorksheet
// with a block per quote, in QS_ID order). A formula sees the lines of its own quote
// only. Its own are the choice of the quotes and where the profit-and-loss blocks go: all
// on one row below the longest quote, written only when no quote has an invalid price.

#include <memory>
#include <vector>

#include "quoting/QuoteWorksheet.h"

namespace Ui {
class Teditpack;
}

namespace orv {

class Teditpack : public QuoteWorksheet {
  Q_OBJECT
 public:
  explicit Teditpack(QWidget* parent = nullptr);
  ~Teditpack() override;

  // The package; its quotes become the blocks in QS_ID order. Nothing is loaded yet.
  void Init(qint64 packageId);

  qint64 PackageID = -1;
  std::vector<qint64> QuoteIDs;  // one block each, in QS_ID order

  static constexpr const char* kHelpKeyword = "html/EditQuotePackage.html";

 private:
  std::unique_ptr<Ui::Teditpack> ui;
};

}  // namespace orv
