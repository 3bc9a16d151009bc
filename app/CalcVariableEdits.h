#pragma once
// The name and description edits of one calculated variable, as the formula editor has
// them for a center's total and for a position's result, with the "Description:" label
// between them. The name refuses the characters that delimit variables in formulas:
// typed, they are dropped; pasted, the edit goes back to its last accepted text (a lone
// refused character empties it). The description is open only while the variable exists
// and the name is open. Leaving either edit, or Enter in it, says done(): the window then
// stores the pair and shows what is stored.

#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/CalcVariables.h"

class QGridLayout;
class QLabel;

namespace orv {

class DoneLineEdit;

class CalcVariableEdits : public QWidget {
  Q_OBJECT
 public:
  explicit CalcVariableEdits(QWidget* parent = nullptr);

  // Gives the parts the names the window knows them by; `nameLabel` (in the window's
  // label column) becomes the name's label.
  void setUp(QLabel* nameLabel, const QString& nameEdit, const QString& descriptionLabel,
             const QString& descriptionEdit);
  // Lines the row up with `grid`, in which it spans from the name's column to the
  // description's, the two of equal stretch: the name as wide as its column, the label
  // over `labelColumn`.
  void lineUpWith(QGridLayout* grid, int labelColumn);

  DoneLineEdit* name() const { return name_; }
  DoneLineEdit* description() const { return description_; }

  // Shows the stored variable, or two empty edits for none. The shown name is what a
  // refused paste brings back.
  void showVariable(const std::optional<TCalcVariable>& variable);
  // The variable shown; -1 for none.
  std::int64_t variableId() const { return variableId_; }

  // The name's key filter: true for a typed text that is dropped.
  static bool refusesKey(const QString& keyText);
  // The name's change filter, for text that arrives otherwise (pasting).
  void nameChange(const QString& text);

 signals:
  void done();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followName();

  DoneLineEdit* name_;
  QLabel* descriptionLabel_;
  DoneLineEdit* description_;
  std::int64_t variableId_ = -1;
  QString lastName_;  // the last accepted text of the name
};

}  // namespace orv
