#include "app/variablelist.h"

#include <QKeyEvent>

#include "core/InUse.h"
#include "core/NumberText.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui_variablelist.h"

namespace orv {
namespace {

bool hasRefusedCharacter(const QString& text) {
  for (const QChar c : text)
    if (c == '[' || c == ']' || c == '{' || c == '}') return true;
  return false;
}

}  // namespace

TVarsList::TVarsList(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TVarsList>()) {
  ui->setupUi(this);
  ui->ed_name->installEventFilter(this);
  connect(ui->ed_name, &QLineEdit::textChanged, this, &TVarsList::ed_nameChange);

  BaseDataSetup s;
  s.listSql = "SELECT * FROM Variables WHERE VariableType<2 ORDER BY VariableName COLLATE NOCASE ASC";
  s.keyField = "VariableID";
  s.nameField = "VariableName";
  s.descriptionField = "VariableDescription";
  s.columns = {
      {.title = "Variable", .field = "VariableName", .width = 318},
      {.title = "Variable Type", .field = "VariableType", .width = 120, .alignment = Qt::AlignCenter},
      {.title = "Variable Description", .field = "VariableDescription", .width = 500},
  };
  s.cellHints = true;
  s.gridHint = "Double click on a row to edit the variable information!";

  // Calculated variables (type 2) count for the name tests too.
  s.nameExistsSql = "SELECT 1 FROM Variables WHERE VariableName=:name LIMIT 1";
  s.nameTakenSql = "SELECT 1 FROM Variables WHERE VariableName=:name AND VariableID<>:id LIMIT 1";
  s.insertSql =
      "INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES (:name, :description, :type)";
  s.updateSql =
      "UPDATE Variables SET VariableName=:name, VariableDescription=:description, VariableType=:type "
      "WHERE VariableID=:id";
  s.deleteSql = "DELETE FROM Variables WHERE VariableID=:id";

  s.existsCaption = "Variable Exists";
  s.existsText = "This name already exists!";
  s.renameRefusedText = s.existsText;
  s.deleteText = "Do you realy want to delete the selected variable(s)? Data cannot be restored!";

  // "Close" is neither default nor cancel button, and activation leaves the focus alone.
  s.focusNameOnActivate = false;
  s.helpKeyword = kHelpKeyword;

  ui->ed_type->setCurrentIndex(kManualEntry);
  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->VarsGrid},
        std::move(s));
}

TVarsList::~TVarsList() = default;

// ---- the name filter

bool TVarsList::ed_nameKeyPress(const QString& keyText) { return hasRefusedCharacter(keyText); }

bool TVarsList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->ed_name && event->type() == QEvent::KeyPress &&
      ed_nameKeyPress(static_cast<QKeyEvent*>(event)->text()))
    return true;  // dropped
  return BaseDataList::eventFilter(watched, event);
}

void TVarsList::ed_nameChange(const QString& text) {
  guarded([&] {
    if (text.isEmpty()) return;
    if (text.size() == 1) {
      if (hasRefusedCharacter(text))
        ui->ed_name->clear();
      else
        LastValidName = text;
      return;
    }
    if (!hasRefusedCharacter(text))
      LastValidName = text;
    else
      ui->ed_name->setText(LastValidName);
  });
}

// ---- the list

QString TVarsList::VarSetVariableTypeGetText(const Value& type) {
  if (type.isNull()) return {};
  if (type.isInteger() && type.toInt() == kRateTable) return QStringLiteral("Rate Table");
  if (type.isInteger() && type.toInt() == kManualEntry) return QStringLiteral("Manual Entry");
  return QString::fromStdString(formatNumber(type.toDouble()));
}

QString TVarsList::cellText(const Row& row, const BaseDataColumn& column) const {
  if (column.field == QLatin1String("VariableType")) return VarSetVariableTypeGetText(row["VariableType"]);
  return BaseDataList::cellText(row, column);
}

void TVarsList::loadRow(const Row& row) {
  BaseDataList::loadRow(row);
  EditedName = ui->ed_name->text();
  EditedType = int(row.integer("VariableType"));
  // A type other than the two listed shows no item; saving then keeps it.
  ui->ed_type->setCurrentIndex(EditedType == kRateTable || EditedType == kManualEntry ? EditedType : -1);
}

void TVarsList::resetAfterChange(ResetAfter after) {
  BaseDataList::resetAfterChange(after);
  if (after != ResetAfter::Delete) ui->ed_type->setCurrentIndex(kManualEntry);
}

Params TVarsList::editParams() const {
  Params p = BaseDataList::editParams();
  const int type = ui->ed_type->currentIndex();
  p.emplace_back(":type", type >= 0 ? type : EditedType);
  return p;
}

// ---- the steps

void TVarsList::addAsNew(Database& db) {
  if (ui->ed_type->currentIndex() < 0) return;  // only the two listed types can be stored
  BaseDataList::addAsNew(db);
}

void TVarsList::saveEdited(Database& db) {
  if (EditedID < 0) {
    addAsNew(db);
    return;
  }
  const QString name = ui->ed_name->text();
  const int type = ui->ed_type->currentIndex();
  const bool renamed = name != EditedName;
  const bool changed = renamed || (type >= 0 && type != EditedType);
  // Formulas hold the loaded name: it and the type stay while one uses it.
  if (changed && isVariableNameUsed(db, EditedName.toStdString())) {
    Dialogs().message(this, QStringLiteral("Variable exist"),
                      QStringLiteral("Variable name already used in models so change cannot be saved"),
                      DialogIcon::Error);
    return;
  }
  if (name.isEmpty()) return;
  // Two variables of one name would make every formula that uses it ambiguous.
  if (renamed && isNameTaken(db, name, EditedID)) {
    Dialogs().message(this, setup().existsCaption, setup().renameRefusedText, DialogIcon::Error);
    return;
  }
  OverWriteAt(db, EditedID);
}

bool TVarsList::isInUse(Database& db, const Row& row) { return isVariableNameUsed(db, row.text("VariableName")); }

}  // namespace orv
