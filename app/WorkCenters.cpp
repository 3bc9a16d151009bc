/*
 * Sets up the generic base-data list for table WC. The list, sort, name-check, insert, update and
 * delete statements, the columns, the hints and the message texts go into one BaseDataSetup, which
 * setUp receives together with the form's name and description edits, its four buttons and its
 * grid. The constructor adds no behaviour of its own beyond the name edit's help keyword.
 */
#include "app/WorkCenters.h"

#include "core/InUse.h"
#include "ui/Help.h"
#include "ui_WorkCenters.h"

namespace orv {

TWorkCenterForm::TWorkCenterForm(QWidget* parent)
    : BaseDataList(parent), ui(std::make_unique<Ui::TWorkCenterForm>()) {
  ui->setupUi(this);
  setHelpKeyword(ui->ed_name, kNameHelpKeyword);

  BaseDataSetup s;
  // The first listing compares names with COLLATE NOCASE, so names that differ only in case sort
  // together; the columns' own sortSql statements carry no collation.
  s.listSql = "SELECT * FROM WC ORDER BY WC_Name COLLATE NOCASE ASC";
  s.keyField = "WC_ID";
  s.nameField = "WC_Name";
  s.descriptionField = "WC_Description";
  s.columns = {
      {.title = "Calc Center Name", .field = "WC_Name", .width = 350,
       .sortSql = "select * from WC order by WC_Name ASC"},
      {.title = "Description", .field = "WC_Description", .width = 400,
       .sortSql = "select * from WC order by WC_Description ASC"},
  };
  s.tabWithinGrid = true;
  s.cellHints = true;
  s.gridHint = "Double click on a row to edit the calculation center name or description!";

  // LIMIT 1 stops at the first row with that name, since only whether one exists matters.
  s.nameExistsSql = "SELECT 1 FROM WC WHERE WC_Name=:name LIMIT 1";
  s.nameTaken = isCenterNameTaken;
  s.insertSql = "INSERT INTO WC (WC_Name, WC_Description) VALUES (:name, :description)";
  // Renames and description edits address the row by its key WC_ID, so the name itself can change.
  s.updateSql = "UPDATE WC SET WC_Name=:name, WC_Description=:description WHERE WC_ID=:id";
  s.deleteSql = "DELETE FROM WC WHERE WC_ID=:id";
  s.inUse = isWCExists;

  s.existsCaption = "Calc Center Exists";
  s.existsText = "This calculation center already exists!";
  s.renameRefusedText = "This calculation center name already exists and the current one cannot be renamed to this!";
  s.overwriteText = "Do you realy want to owerwrite this calculation center name or description?";
  s.deleteText = "Do you realy want to delete the selected calculation center(s)? Data cannot be restored!";

  s.closeIsDefaultAndCancel = true;
  s.helpKeyword = kHelpKeyword;
  // The widgets go in as one braced list, followed by the setup, which is moved in and not used
  // here again.
  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->CenterGrid},
        std::move(s));
}

TWorkCenterForm::~TWorkCenterForm() = default;

}  // namespace orv
