#include "app/WorkCenters.h"

#include "ui/Help.h"
#include "ui_WorkCenters.h"

namespace orv {

TWorkCenterForm::TWorkCenterForm(QWidget* parent)
    : BaseDataList(parent), ui(std::make_unique<Ui::TWorkCenterForm>()) {
  ui->setupUi(this);
  setHelpKeyword(ui->ed_name, kNameHelpKeyword);

  BaseDataSetup s;
  s.listSql = QStringLiteral("SELECT * FROM WC ORDER BY WC_Name COLLATE NOCASE ASC");
  s.keyField = QStringLiteral("WC_ID");
  s.nameField = QStringLiteral("WC_Name");
  s.descriptionField = QStringLiteral("WC_Description");
  s.columns = {
      {QStringLiteral("Calc Center Name"), QStringLiteral("WC_Name"), 350, Qt::AlignLeft | Qt::AlignVCenter, false,
       QStringLiteral("select * from WC order by WC_Name ASC")},
      {QStringLiteral("Description"), QStringLiteral("WC_Description"), 400, Qt::AlignLeft | Qt::AlignVCenter, false,
       QStringLiteral("select * from WC order by WC_Description ASC")},
  };
  s.tabWithinGrid = true;
  s.gridHint = QStringLiteral("Double click on a row to edit the calculation center name or description!");

  s.nameExistsSql = QStringLiteral("SELECT 1 FROM WC WHERE WC_Name=:name LIMIT 1");
  s.nameTakenSql = QStringLiteral("SELECT 1 FROM WC WHERE WC_Name=:name AND WC_ID<>:id LIMIT 1");
  s.insertSql = QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES (:name, :description)");
  s.updateSql = QStringLiteral("UPDATE WC SET WC_Name=:name, WC_Description=:description WHERE WC_ID=:id");
  s.deleteSql = QStringLiteral("DELETE FROM WC WHERE WC_ID=:id");
  s.inUseSql = {QStringLiteral("SELECT 1 FROM QuoteModelSetup WHERE ModelSWCID=:id LIMIT 1"),
                QStringLiteral("SELECT 1 FROM Quote WHERE QuoteWCID=:id LIMIT 1")};

  s.existsCaption = QStringLiteral("Calc Center Exists");
  s.existsText = QStringLiteral("This calculation center already exists!");
  s.renameRefusedText =
      QStringLiteral("This calculation center name already exists and the current one cannot be renamed to this!");
  s.overwriteText = QStringLiteral("Do you realy want to owerwrite this calculation center name or description?");
  s.deleteText =
      QStringLiteral("Do you realy want to delete the selected calculation center(s)? Data cannot be restored!");

  s.closeResult = mrCancel;
  s.closeIsDefaultAndCancel = true;
  s.helpKeyword = QString::fromLatin1(kHelpKeyword);

  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->CenterGrid},
        std::move(s));
}

TWorkCenterForm::~TWorkCenterForm() = default;

bool TWorkCenterForm::isWCExists(qint64 id) { return isIdInUse(id); }

}  // namespace orv
