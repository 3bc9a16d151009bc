#pragma once
// "Cost Elements": the cost elements and their one global order (table CostElement).
// The order is 1..N without gaps: an add appends, a delete closes the gap, a move
// exchanges two neighbours; each of these writes is one transaction.

#include <memory>

#include "ui/BaseDataList.h"

namespace Ui {
class TCostElements;
}

namespace orv {

class TCostElements : public BaseDataList {
  Q_OBJECT
 public:
  explicit TCostElements(QWidget* parent = nullptr);
  ~TCostElements() override;

  // Moves the current element one position up or down; refused without a neighbour.
  void btn_upClick();
  void btn_downClick();

  // Enables up and down for the current row's position.
  void CheckMoveButtons();

  // The insert appends the element at the highest order + 1; the delete closes the gap.
  void SaveNew(Database& db) override;
  void Delete(Database& db, qint64 id) override;

  static constexpr const char* kHelpKeyword = "html/CostElements.html";

 protected:
  void currentRowChanged(int row) override;

 private:
  void moveElement(Database& db, int step);
  void fitToColumns();

  std::unique_ptr<Ui::TCostElements> ui;
};

}  // namespace orv
