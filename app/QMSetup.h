#pragma once
// "Quote Model Setup": the structure of one quote model as a tree: its calculation
// centers in order (QuoteModelSetup.ModelSWCOrder) and each center's cost element
// positions in order (ModelWC.ModelWCOrder). A center or a cost element is inserted after
// the selected item, an item moves among its siblings or is deleted. Both orders stay
// 1..n: every change is one transaction, written at once. A model that quote lines use
// is shown but locked.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/buildquote.h"

namespace Ui {
class TQMSForm;
}
class QTreeWidgetItem;

namespace orv {

// One node of the structure tree: the root, a center, or a cost element position.
struct TStructureItem {
  QTreeWidgetItem* Node = nullptr;
  std::int64_t CenterID = 0;   // WC_ID; 0 for the root
  std::int64_t ElementID = 0;  // CostElementID; 0 for the root and a center
  std::int64_t CenterPos = 0;  // 1-based place of the center in the model; 0 for the root
  std::int64_t ElementPos = 0; // 1-based place within the center; 0 for the root and a center
};

class TQMSForm : public QDialog {
  Q_OBJECT
 public:
  explicit TQMSForm(QWidget* parent = nullptr);
  ~TQMSForm() override;

  // Handlers. Each runs its body guarded.
  void ModelComboCloseUp();        // the model list closed up, with or without a new choice
  void ModTreeSelectionChanged();  // the selected item and the controls that apply to it
  void wclistDblClick();           // inserts the list's current center after the selection
  void celistDblClick();           // inserts the list's current cost element after the selection
  void btn_upClick();
  void btn_downClick();
  void btn_deleteClick();

  // Rebuilds the tree from the model check's entries of the chosen model.
  void ReFreshData(Database& db);
  void SetUpTree(Database& db, const std::vector<TQuoteErrorList>& entries);
  // Reads the centers that can still be inserted: those the model does not hold yet.
  void ReReadWCs(Database& db);

  // The writes, each one transaction of core/ModelStructure at the tree's places; then
  // the tree is read again. A failure goes on up after the tree has been read again with
  // the same item selected.
  void InsertWC(Database& db, std::int64_t centerPos, std::int64_t centerId);
  void InsertCE(Database& db, std::int64_t elementPos, std::int64_t costElementId);
  void MoveUpItem(Database& db, std::int64_t centerPos, std::int64_t elementPos);
  void MoveDownItem(Database& db, std::int64_t centerPos, std::int64_t elementPos);
  void DeleteStructure(Database& db, std::int64_t centerPos, std::int64_t elementPos);

  std::int64_t EditedModelID = -1;  // the chosen model; -1 for none
  std::int64_t SelCenterID = 0;
  std::int64_t SelElementID = 0;
  std::int64_t SelCenterPos = 0;
  std::int64_t SelElementPos = 0;
  std::int64_t MaxCenterPos = 0;
  std::int64_t ReselectCenterPos = -1;  // the item to select after the next rebuild
  std::int64_t ReselectElementPos = -1;
  std::vector<TStructureItem> StructureItems;  // one per tree node, in node order
  bool ModelLocked = true;  // quote lines use the model; true until a model is chosen

  static constexpr const char* kHelpKeyword = "html/QuoteModelSetup.html";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database openDatabase() const { return Database(databasePath_); }
  // Runs one user action on its own connection; an error is reported.
  template <class F>
  void act(F&& step);
  // Runs a write, then rebuilds the tree; after a failure the selection is kept.
  template <class F>
  void writeStructure(Database& db, F&& write);
  void moveItem(Database& db, std::int64_t centerPos, std::int64_t elementPos, int step);
  void clearTree();
  void disableItemControls();
  void setItemControls(bool up, bool down, bool remove, bool centers, bool elements);
  // True while a tree item is selected and the model may be changed.
  bool canEdit() const;
  // The WC_ID of the tree's center at `centerPos`; 0 without one.
  std::int64_t centerAt(std::int64_t centerPos) const;

  std::unique_ptr<Ui::TQMSForm> ui;
  std::string databasePath_;
};

}  // namespace orv
