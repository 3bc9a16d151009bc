#pragma once
// "Packages": names and descriptions of the packages that group quotes (table Package).
// A package that a quote header names cannot be deleted.

#include <memory>

#include "ui/BaseDataList.h"

namespace Ui {
class TPackageForm;
}

namespace orv {

class TPackageForm : public BaseDataList {
  Q_OBJECT
 public:
  explicit TPackageForm(QWidget* parent = nullptr);
  ~TPackageForm() override;

  static constexpr const char* kHelpKeyword = "html/ManagePackages.html";

 private:
  std::unique_ptr<Ui::TPackageForm> ui;
};

}  // namespace orv
