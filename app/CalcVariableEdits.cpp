/*
 * Builds one row of a name edit, a label and a description edit, and guards the name along two
 * paths. The event filter drops typed keys whose text holds a bracket or a brace. nameChange
 * handles text that arrives any other way by putting back lastName_. showVariable sets variableId_
 * and lastName_, and followName enables the description only while the id is set and the name is
 * enabled; it runs again on each EnabledChange of the name.
 */
#include "app/CalcVariableEdits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "ui/DoneLineEdit.h"
#include "ui/ErrorReport.h"

namespace orv {
namespace {

bool isVariableDelimiter(QChar c) {
  return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{') || c == QLatin1Char('}');
}
// Any one of the four characters anywhere in the text counts, and an empty text has none.
bool hasVariableDelimiter(const QString& text) { return std::any_of(text.begin(), text.end(), isVariableDelimiter); }

}  // namespace

CalcVariableEdits::CalcVariableEdits(QWidget* parent)
    : QWidget(parent),
      name_(new DoneLineEdit(this)),
      descriptionLabel_(new QLabel(QStringLiteral("Description:"), this)),
      description_(new DoneLineEdit(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(name_, 1);
  row->addWidget(descriptionLabel_);
  row->addWidget(description_, 1);
  // Both edits forward done, so leaving either one, or Enter in it, reaches the window the same
  // way.
  for (DoneLineEdit* edit : {name_, description_}) {
    edit->setPlaceholderText(QStringLiteral("Not used for further calc."));
    connect(edit, &DoneLineEdit::done, this, &CalcVariableEdits::done);
  }
  descriptionLabel_->setBuddy(description_);
  // The filter is installed on the name only, and eventFilter hands any other watched object
  // straight to the base class.
  name_->installEventFilter(this);
  connect(name_, &QLineEdit::textChanged, this, &CalcVariableEdits::nameChange);
  // variableId_ is still -1 here, so the description starts disabled.
  followName();
}

void CalcVariableEdits::setUp(QLabel* nameLabel, const QString& nameEdit, const QString& descriptionLabel,
                              const QString& descriptionEdit) {
  nameLabel->setBuddy(name_);
  name_->setObjectName(nameEdit);
  descriptionLabel_->setObjectName(descriptionLabel);
  description_->setObjectName(descriptionEdit);
}

void CalcVariableEdits::lineUpWith(QGridLayout* grid, int labelColumn) {
  layout()->setSpacing(grid->horizontalSpacing());
  grid->setColumnMinimumWidth(labelColumn, descriptionLabel_->sizeHint().width());
}

void CalcVariableEdits::showVariable(const std::optional<TCalcVariable>& variable) {
  variableId_ = variable ? variable->VariableID : -1;
  name_->setText(variable ? QString::fromStdString(variable->Name) : QString());
  description_->setText(variable ? QString::fromStdString(variable->Description) : QString());
  // nameChange does not record an empty text, so this assignment is what makes an empty shown name
  // the restore point as well.
  lastName_ = name_->text();
  followName();
}

// A description can only be typed once its name is stored.
void CalcVariableEdits::followName() { description_->setEnabled(variableId_ != -1 && name_->isEnabled()); }

bool CalcVariableEdits::refusesKey(const QString& keyText) { return hasVariableDelimiter(keyText); }

void CalcVariableEdits::nameChange(const QString& text) {
  guarded([&] {
    // An empty text is accepted but not recorded, so lastName_ keeps the text before it.
    if (text.isEmpty()) return;
    // Example: with lastName_ "Cost", a paste giving "Cost[x" is reset to "Cost", and an edit that
    // becomes just "[" is cleared. setText and clear re-enter this slot with empty or
    // delimiter-free text, so the re-entry stops at once.
    if (!hasVariableDelimiter(text))
      lastName_ = text;
    else if (text.size() == 1)
      name_->clear();
    else
      name_->setText(lastName_);
  });
}

bool CalcVariableEdits::eventFilter(QObject* watched, QEvent* event) {
  if (watched != name_) return QWidget::eventFilter(watched, event);
  bool drop = false;
  guarded([&] {
    if (event->type() == QEvent::EnabledChange) followName();
    // Shortcuts (copy, paste, undo) pass: pasted text meets the change filter.
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Ctrl combinations always pass. A refused key makes the filter return true, so the edit
      // never receives it.
      drop = !(key->modifiers() & Qt::ControlModifier) && refusesKey(key->text());
    }
  });
  return drop || QWidget::eventFilter(watched, event);
}

}  // namespace orv
