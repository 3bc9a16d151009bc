/*
 * Configures the generic BaseDataList for table Variables and adds what is specific to variables.
 * It lists only variables whose stored type is below Calculated, filters the name edit against
 * four bracket characters, shows the type as text and adds the chosen type to the insert and
 * update parameters. Loading a row records its name and type as EditedName and EditedType.
 * saveEdited compares the edit against them, refusing a changed name or type while a formula uses
 * the loaded name, and refusing a rename onto a taken name.
 */
#include "app/variablelist.h"

#include <QKeyEvent>

#include "core/InUse.h"
#include "core/NumberText.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui_variablelist.h"

namespace orv {
namespace {

// True when '[', ']', '{' or '}' appears anywhere in the text.
bool hasRefusedCharacter(const QString& text) {
  for (const QChar c : text)
    if (c == '[' || c == ']' || c == '{' || c == '}') return true;
  return false;
}

// The type choice lists "Rate Table" and "Manual Entry" in the order of their numbers,
// so an item's index is the stored type.
int itemOf(VariableType type) { return int(stored(type)); }

}  // namespace

TVarsList::TVarsList(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TVarsList>()) {
  ui->setupUi(this);
  // Typed keys reach eventFilter first; text that arrives otherwise is checked in ed_nameChange.
  ui->ed_name->installEventFilter(this);
  connect(ui->ed_name, &QLineEdit::textChanged, this, &TVarsList::ed_nameChange);

  BaseDataSetup s;
  // Calculated variables are left out of the list, with :Calculated bound to that type's stored
  // number. The sort ignores case.
  s.listSql = "SELECT * FROM Variables WHERE VariableType<:Calculated ORDER BY VariableName COLLATE NOCASE ASC";
  s.listParams = {{":Calculated", stored(VariableType::Calculated)}};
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

  // Calculated variables count for the name tests too.
  s.nameExistsSql = "SELECT 1 FROM Variables WHERE VariableName=:name LIMIT 1";
  s.nameTaken = isVariableNameTaken;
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

  // A new variable starts as Manual Entry.
  ui->ed_type->setCurrentIndex(itemOf(VariableType::ManualEntry));
  setUp({ui->ed_name, ui->ed_description, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close,
         ui->VarsGrid},
        std::move(s));
}

TVarsList::~TVarsList() = default;

// ---- the name filter

bool TVarsList::ed_nameKeyPress(const QString& keyText) { return hasRefusedCharacter(keyText); }

bool TVarsList::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the edit never receives a refused character.
  if (watched == ui->ed_name && event->type() == QEvent::KeyPress &&
      ed_nameKeyPress(static_cast<QKeyEvent*>(event)->text()))
    return true;  // dropped
  return BaseDataList::eventFilter(watched, event);
}

void TVarsList::ed_nameChange(const QString& text) {
  guarded([&] {
    // Empty text leaves LastValidName as it was.
    if (text.isEmpty()) return;
    // A single character has no earlier valid text to return to, so a refused one empties the
    // edit.
    if (text.size() == 1) {
      if (hasRefusedCharacter(text))
        ui->ed_name->clear();
      else
        LastValidName = text;
      return;
    }
    // A longer text holding a refused character gets the last valid one back: pasting "a[b" over
    // "ab" restores "ab".
    if (!hasRefusedCharacter(text))
      LastValidName = text;
    else
      ui->ed_name->setText(LastValidName);
  });
}

// ---- the list

QString TVarsList::VarSetVariableTypeGetText(const Value& type) {
  // A null type shows as an empty cell.
  if (type.isNull()) return {};
  if (type.isInteger() && variableTypeOf(type.toInt()) == VariableType::RateTable) return QStringLiteral("Rate Table");
  if (type.isInteger() && variableTypeOf(type.toInt()) == VariableType::ManualEntry)
    return QStringLiteral("Manual Entry");
  // Any other value, including an integer type other than the two, prints as its number.
  return QString::fromStdString(formatNumber(type.toDouble()));
}

QString TVarsList::cellText(const Row& row, const BaseDataColumn& column) const {
  // Only the type column is translated; all other columns use the base text.
  if (column.field == QLatin1String("VariableType")) return VarSetVariableTypeGetText(row["VariableType"]);
  return BaseDataList::cellText(row, column);
}

void TVarsList::loadRow(const Row& row) {
  BaseDataList::loadRow(row);
  // EditedName is read from the edit after the base class has loaded the row into it.
  EditedName = ui->ed_name->text();
  EditedType = variableTypeOf(row.integer("VariableType"));
  // A type other than the two listed shows no item; saving then keeps it.
  ui->ed_type->setCurrentIndex(isInputVariable(EditedType) ? itemOf(EditedType) : -1);
}

void TVarsList::resetAfterChange(ResetAfter after) {
  BaseDataList::resetAfterChange(after);
  // After a delete the type choice stays as it was; after any other change it returns to Manual
  // Entry.
  if (after != ResetAfter::Delete) ui->ed_type->setCurrentIndex(itemOf(VariableType::ManualEntry));
}

std::optional<VariableType> TVarsList::chosenType() const {
  const int item = ui->ed_type->currentIndex();
  // Index -1 means no item, as loadRow sets for an unlisted type.
  if (item < 0) return std::nullopt;
  return variableTypeOf(item);
}

Params TVarsList::editParams() const {
  Params p = BaseDataList::editParams();
  // With no item chosen the loaded type is written back. A new row never gets here without a
  // choice, since addAsNew returns first.
  p.emplace_back(":type", stored(chosenType().value_or(EditedType)));
  return p;
}

// ---- the steps

void TVarsList::addAsNew(Database& db) {
  if (!chosenType()) return;  // only the two listed types can be stored
  BaseDataList::addAsNew(db);
}

void TVarsList::saveEdited(Database& db) {
  // With no row loaded (EditedID below 0), saving acts as adding.
  if (EditedID < 0) {
    addAsNew(db);
    return;
  }
  const QString name = ui->ed_name->text();
  const std::optional<VariableType> type = chosenType();
  const bool renamed = name != EditedName;
  // A type change counts only when an item is chosen; with none chosen the type is kept.
  const bool changed = renamed || (type && *type != EditedType);
  // Formulas hold the loaded name: it and the type stay while one uses it.
  if (changed && isVariableNameUsed(db, EditedName.toStdString())) {
    Dialogs().message(this, QStringLiteral("Variable exist"),
                      QStringLiteral("Variable name already used in models so change cannot be saved"),
                      DialogIcon::Error);
    return;
  }
  // An empty name is not saved, and no message is shown.
  if (name.isEmpty()) return;
  // Two variables of one name would make every formula that uses it ambiguous.
  if (renamed && isNameTaken(db, name, EditedID)) {
    Dialogs().message(this, setup().existsCaption, setup().renameRefusedText, DialogIcon::Error);
    return;
  }
  OverWriteAt(db, EditedID);
}

// This is the same use test that guards renaming, applied to a listed row's name.
bool TVarsList::isInUse(Database& db, const Row& row) { return isVariableNameUsed(db, row.text("VariableName")); }

}  // namespace orv
