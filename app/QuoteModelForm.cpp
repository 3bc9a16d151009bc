/*
 * Specializes the generic data list for the QuoteModel table. The constructor gives BaseDataList,
 * through setUp, the list, insert, update and delete statements, the columns and the texts. The
 * overrides add a currency choice whose value joins every edit's parameters. Loading a row sets
 * the currency, and a reset after an add or an edit empties it. Adding a name that already exists
 * asks whether to store a new version, and SaveNewModel looks the version up again inside its
 * write transaction before it inserts.
 */
#include "app/QuoteModelForm.h"

#include <algorithm>

#include "core/InUse.h"
#include "core/NumberText.h"
#include "ui/Dialogs.h"
#include "ui_QuoteModelForm.h"

namespace orv {

// Built once, on the first call, and shared by every form after that; the two common currencies
// come first, so they head the combo.
const QStringList& TModelForm::currencyList() {
  static const QStringList list = [] {
    QStringList l{"EUR", "USD"};
    l << QString(
             "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BOV BRL BSD BTN BWP BYN "
             "BZD CAD CDF CHE CHF CHW CLF CLP CNY COP COU CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB FJD FKP GBP "
             "GEL GHS GIP GMD GNF GTQ GYD HKD HNL HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW "
             "KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MXV MYR MZN "
             "NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD "
             "SHP SLE SLL SOS SRD SSP STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USN UYI UYU UYW "
             "UZS VED VES VND VUV WST XAF XAG XAU XBA XBB XBC XBD XCD XDR XOF XPD XPF XPT XSU XTS XUA XXX YER ZAR "
             "ZMW ZWL")
             .split(' ');
    return l;
  }();
  return list;
}

TModelForm::TModelForm(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TModelForm>()) {
  ui->setupUi(this);
  // The title bar offers minimize only: "Close" is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  ui->cb_currency->addItems(currencyList());
  // No entry is chosen until a row is loaded, so currency() falls back to EditedCurrency, which
  // starts empty.
  ui->cb_currency->setCurrentIndex(-1);

  // :name, :description and :id are the list's own parameters; :currency comes from editParams
  // below, and :version only from SaveNewModel.
  BaseDataSetup s;
  s.listSql = "SELECT * FROM QuoteModel ORDER BY ModelName ASC";
  s.keyField = "ModelID";
  s.nameField = "ModelName";
  s.descriptionField = "ModelDescription";
  s.columns = {
      {.title = "ModelID", .field = "ModelID", .hidden = true},
      {.title = "ModelName", .field = "ModelName", .width = 600},
      {.title = "ModelVersion", .field = "ModelVersion", .width = 120, .alignment = Qt::AlignCenter},
  };
  s.gridHint = "Double click to edit a line!";

  // An existing name leads to the new-version question instead of a refusal (addAsNew).
  s.insertSql =
      "INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
      "VALUES (:name, :description, :version, :currency)";
  // The version stays: the update touches this one version only.
  s.updateSql =
      "UPDATE QuoteModel SET ModelName=:name, ModelDescription=:description, ModelCurrency=:currency "
      "WHERE ModelID=:id";
  s.deleteSql = "DELETE FROM QuoteModel WHERE ModelID=:id";
  s.inUse = isModelUsed;

  s.overwriteText = "Do you realy want to owerwrite this model name or description?";
  s.deleteText = "Do you realy want to delete the selected model(s)? Data cannot be restored!";
  s.deleteFailureText = "One or more selected line is used in quote models or model setups and cannot be deleted!";

  s.closeResult = mrClose;
  s.saveEditedEnabledAtOpen = true;
  s.helpKeyword = kHelpKeyword;
  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->ModelGrid},
        std::move(s));
}

TModelForm::~TModelForm() = default;

// ---- the list

void TModelForm::currentRowChanged(int row) {
  // A row of -1 means there is no current row and empties the memo; any other row indexes rows()
  // directly.
  ui->DBMemo1->setPlainText(row >= 0 ? QString::fromStdString(rows()[size_t(row)].text("ModelDescription"))
                                     : QString());
}

void TModelForm::loadRow(const Row& row) {
  BaseDataList::loadRow(row);
  EditedCurrency = QString::fromStdString(row.text("ModelCurrency"));
  // A currency outside the list shows no entry; saving then keeps it.
  ui->cb_currency->setCurrentIndex(ui->cb_currency->findText(EditedCurrency));
}

void TModelForm::resetAfterChange(ResetAfter after) {
  BaseDataList::resetAfterChange(after);
  // After a delete the currency combo keeps its state; every other reset empties both the choice
  // and the remembered currency, so the next add needs a currency chosen again.
  if (after != ResetAfter::Delete) {
    ui->cb_currency->setCurrentIndex(-1);
    EditedCurrency.clear();
  }
}

QString TModelForm::currency() const {
  // For example, a row stored with a currency that is not in the list leaves the index at -1, so
  // the stored text is returned and written back unchanged.
  return ui->cb_currency->currentIndex() >= 0 ? ui->cb_currency->currentText() : EditedCurrency;
}

Params TModelForm::editParams() const {
  Params p = BaseDataList::editParams();
  p.emplace_back(":currency", currency().toStdString());
  return p;
}

// ---- the steps

void TModelForm::addAsNew(Database& db) {
  const QString name = ui->ed_name->text();
  // Without a name or a currency nothing is stored and no message is shown.
  if (name.isEmpty() || currency().isEmpty()) return;
  std::int64_t version = 1;
  // The model's version lookup (core), not the list's name test.
  if (orv::isNameExists(db, name.toStdString(), version)) {
    const QString text = "This model already exists! Should I add a new version with version number: " +
                         QString::fromStdString(formatNumber(static_cast<double>(version))) + " ?";
    // Any answer but Yes returns and leaves the edits in the fields.
    if (askNoYes(this, QStringLiteral("Model Exists"), text, DialogIcon::Confirmation) == mrYes)
      SaveNewModel(db, version);
    return;
  }
  // The fields no longer stand for a loaded row, so Save Edited is switched off before the insert.
  EditedID = -1;
  ui->btn_savedited->setEnabled(false);
  SaveNewModel(db, 1);
}

void TModelForm::SaveNewModel(Database& db, std::int64_t version) {
  writeAndReload(db, [&] {
    // The version is looked up again under the write lock: another program may have
    // added this name since, and then the row takes the next free version, never one
    // stored already.
    Transaction t(db);
    std::int64_t next = 1;
    orv::isNameExists(db, ui->ed_name->text().toStdString(), next);
    Params params = editParams();
    // For example, the question offered 3, and another program has stored 3 meanwhile: if the
    // lookup now yields 4, max(3, 4) stores 4; a lower lookup keeps the offered 3.
    params.emplace_back(":version", std::max(version, next));
    db.exec(setup().insertSql.toStdString(), params);
    t.commit();
  });
  // Runs after the write and the reload, and empties the edits and the currency for the next
  // entry.
  resetAfterChange(ResetAfter::Add);
}

}  // namespace orv
