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

  void CostGridDblClick() { GridDblClick(); }
  void CostGridTitleClick(int column) { GridTitleClick(column); }
  // Moves the current element one position up or down; refused without a neighbour.
  void btn_upClick();
  void btn_downClick();

  // True when a model position, a quote line or a calculated variable uses the element.
  bool isCostExists(qint64 id) { return isIdInUse(id); }
  // Appends the element named in the name edit at the highest order + 1.
  void SaveNewElement();
  // Enables up and down for the current row's position.
  void CheckMoveButtons();

  void SaveNew() override { SaveNewElement(); }
  void Delete(qint64 id) override;

  static constexpr const char* kHelpKeyword = "html/CostElements.html";

 protected:
  void currentRowChanged(int row) override;

 private:
  void moveElement(int step);

  std::unique_ptr<Ui::TCostElements> ui;
};

}  // namespace orv
