#pragma once
// "Calculation Centers": names and descriptions of the calculation centers (table WC).

#include <memory>

#include "ui/BaseDataList.h"

namespace Ui {
class TWorkCenterForm;
}

namespace orv {

class TWorkCenterForm : public BaseDataList {
  Q_OBJECT
 public:
  explicit TWorkCenterForm(QWidget* parent = nullptr);
  ~TWorkCenterForm() override;

  static constexpr const char* kHelpKeyword = "html/CalculationCenters.html";
  static constexpr const char* kNameHelpKeyword = "html/CalculationCenters.html#calcname";

 private:
  std::unique_ptr<Ui::TWorkCenterForm> ui;
};

}  // namespace orv
