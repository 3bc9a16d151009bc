#pragma once
// "Model Tree": the model check of a quote model as a tree, one node per calculation
// center and below it one per cost element position, marked green when the position's
// formula passes the shape check and red when it fails. A double-click on a position's
// label, or Enter on the current position, closes the window with OK and hands the
// position back, so that the formula editor can go straight to it.

#include <QDialog>
#include <QIcon>
#include <memory>
#include <vector>

#include "core/buildquote.h"

namespace Ui {
class TModelTree;
}
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class TModelTree : public QDialog {
  Q_OBJECT
 public:
  // One position node: its center's number among the model's centers and its own number
  // within the center, both from 1 in model order (the entries of the editor's lists).
  struct nodeData {
    QTreeWidgetItem* Node = nullptr;
    int WCIndex = 0;
    int CEIndex = 0;
  };

  explicit TModelTree(QWidget* parent = nullptr);
  ~TModelTree() override;

  // Builds the tree from the model check's entries 0..last (last -1: none) and expands it.
  void SetUpTree(const std::vector<TQuoteErrorList>& entries, int last);
  // A double-click at `pos` (tree viewport coordinates): on a position's label it chooses
  // that position and closes with OK; anywhere else it does nothing.
  void ModelTreeViewDblClick(const QPoint& pos);
  void btn_CancelClick();

  // Where the label (text) of `item` stands, in viewport coordinates.
  QRect labelRect(QTreeWidgetItem* item) const;
  QTreeWidget* tree() const;

  std::vector<nodeData> Nodes;
  int SelectedWCIndex = 0;
  int SelectedCEIndex = 0;

  static constexpr const char* kHelpKeyword = "html/QuoteCalculation.html#modeltree";
  static constexpr const char* kRootText = "Quote Model Cost Element Formulas Check";

 public slots:
  void reject() override;  // Esc and the title bar: cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Chooses `item` when it is a position's node: closes with OK and hands it back.
  void choosePosition(QTreeWidgetItem* item);

  std::unique_ptr<Ui::TModelTree> ui;
  QIcon markers_[2];  // 0: the formula passes, 1: it fails
};

}  // namespace orv
