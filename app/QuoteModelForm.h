#pragma once
// "Quote Models": the quote models (table QuoteModel) with name, description, version and
// currency. Each version of a name is a row of its own; a new version starts with an
// empty structure. A model with a structure or a quote is not deleted.

#include <QStringList>
#include <cstdint>
#include <memory>

#include "ui/BaseDataList.h"

namespace Ui {
class TModelForm;
}

namespace orv {

class TModelForm : public BaseDataList {
  Q_OBJECT
 public:
  explicit TModelForm(QWidget* parent = nullptr);
  ~TModelForm() override;

  // Stores the edits as a new model of `version`, or of the next free version where
  // `version` has been stored meanwhile, then empties them.
  void SaveNewModel(Database& db, std::int64_t version);

  // The currencies offered: "EUR", "USD", then the other ISO 4217 codes alphabetically.
  static const QStringList& currencyList();

  // The currency of the row loaded last; kept when it is not one of the list.
  QString EditedCurrency;

  static constexpr const char* kHelpKeyword = "html/QuoteModels.html";

 protected:
  void addAsNew(Database& db) override;
  Params editParams() const override;
  void loadRow(const Row& row) override;
  void resetAfterChange(ResetAfter after) override;
  void currentRowChanged(int row) override;

 private:
  // The chosen currency, else the loaded row's.
  QString currency() const;

  std::unique_ptr<Ui::TModelForm> ui;
};

}  // namespace orv
