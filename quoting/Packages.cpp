/*
 * Sets up the generic data list for the Package table and hands it the form's widgets. It supplies
 * the list query, the grid columns with their ordered queries, the insert, update and delete
 * statements, the checks for a taken name and a package in use, and the caption and texts shown to
 * the user.
 */
#include "quoting/Packages.h"

#include "core/InUse.h"
#include "ui_Packages.h"

namespace orv {

TPackageForm::TPackageForm(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TPackageForm>()) {
  ui->setupUi(this);

  BaseDataSetup s;
  s.listSql = "SELECT * FROM Package ORDER BY Pack_Name ASC";
  s.keyField = "Pack_ID";
  s.nameField = "Pack_Name";
  s.descriptionField = "Pack_Description";
  // Two grid columns, each bound to a Package field, with a width and an ordered query of its own.
  s.columns = {
      {.title = "Package Name", .field = "Pack_Name", .width = 350,
       .sortSql = "select * from Package order by Pack_Name ASC"},
      {.title = "Description", .field = "Pack_Description", .width = 400,
       .sortSql = "select * from Package order by Pack_Description ASC"},
  };
  s.cellHints = true;
  s.gridHint = "Double click on a row to edit the package name or description!";

  // The statements use the named parameters :name, :description and :id; LIMIT 1 lets the
  // existence query stop at the first match.
  s.nameExistsSql = "SELECT 1 FROM Package WHERE Pack_Name=:name LIMIT 1";
  s.nameTaken = isPackageNameTaken;
  s.insertSql = "INSERT INTO Package (Pack_Name, Pack_Description) VALUES (:name, :description)";
  s.updateSql = "UPDATE Package SET Pack_Name=:name, Pack_Description=:description WHERE Pack_ID=:id";
  s.deleteSql = "DELETE FROM Package WHERE Pack_ID=:id";
  // Volume scenarios of a package are not asked: they stay when it goes.
  s.inUse = isPackageUsed;

  s.existsCaption = "Package Exists";
  s.existsText = "This package already exists!";
  s.renameRefusedText = "This package name already exists and the current one cannot be renamed to this!";
  s.overwriteText = "Do you realy want to owerwrite this package name or description?";
  s.deleteText = "Do you realy want to delete the selected package? Data cannot be restored!";

  // "Close" is neither default nor cancel button.
  s.helpKeyword = kHelpKeyword;
  // The widgets go in the order setUp expects them, and the setup is moved, so s must not be used
  // after this call.
  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->PackageGrid},
        std::move(s));
}

TPackageForm::~TPackageForm() = default;

}  // namespace orv
