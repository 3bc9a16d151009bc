#pragma once
// "Variables": the rate-table and manual-entry variables that formulas use (table
// Variables). A name never holds "[", "]", "{" or "}", and a variable that a formula uses
// keeps its name and type.

#include <memory>
#include <optional>

#include "core/VariableType.h"
#include "ui/BaseDataList.h"

namespace Ui {
class TVarsList;
}

namespace orv {

class TVarsList : public BaseDataList {
  Q_OBJECT
 public:
  explicit TVarsList(QWidget* parent = nullptr);
  ~TVarsList() override;

  // The name filter for text that arrives other than by typing (pasting): a text with
  // one of the four refused characters gives way to the last valid text.
  void ed_nameChange(const QString& text);
  // True for a typed key that the name edit drops.
  static bool ed_nameKeyPress(const QString& keyText);
  // "Rate Table" and "Manual Entry" for their types, any other value as its number.
  static QString VarSetVariableTypeGetText(const Value& type);


  QString EditedName;                              // the name as loaded by the last double-click
  VariableType EditedType = VariableType::Missing;  // the type as loaded by the last double-click
  QString LastValidName;

  static constexpr const char* kHelpKeyword = "html/Variables.html";

 protected:
  void addAsNew(Database& db) override;
  void saveEdited(Database& db) override;
  Params editParams() const override;
  void loadRow(const Row& row) override;
  void resetAfterChange(ResetAfter after) override;
  QString cellText(const Row& row, const BaseDataColumn& column) const override;
  bool isInUse(Database& db, const Row& row) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The type of the chosen item; none while no item is chosen.
  std::optional<VariableType> chosenType() const;

  std::unique_ptr<Ui::TVarsList> ui;
};

}  // namespace orv
