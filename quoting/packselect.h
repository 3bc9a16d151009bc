#pragma once
// "Select Package": lists the packages; choosing one prepares every quote of it (each
// quote whose model is complete gets its lines brought in line with the model) and opens
// the package worksheet on them. A package with any quote on an incomplete model is
// refused as a whole ("Package issue"); the window stays open for another choice.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class Tselectpack;
}

namespace orv {

class TableModel;

class Tselectpack : public QDialog {
  Q_OBJECT
 public:
  explicit Tselectpack(QWidget* parent = nullptr);
  ~Tselectpack() override;

  // The handlers; each runs guarded.
  void QuoteGridCellClick();  // a click on a row opens its package at once
  void btn_openClick();       // "Edit Package": the current package
  void btn_CancelClick();
  // Prepares the current package and opens its worksheet; nothing without a current row.
  void ListSelected();

  // The chosen package; -1 after "Cancel".
  qint64 SelectedPackageID = -1;

  static constexpr const char* kHelpKeyword = "html/SelectPackage.html";

 public slots:
  void reject() override;  // "Cancel", Esc and the title-bar close: result 2

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::Tselectpack> ui;
  TableModel* packs_;
  std::string databasePath_;  // the file the window was opened on
  bool shown_ = false;
};

}  // namespace orv
