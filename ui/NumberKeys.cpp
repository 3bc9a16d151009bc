#include "ui/NumberKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/NumberText.h"

namespace orv {
namespace {

bool isDecimalMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

constexpr char kTypedMarksName[] = "orvTypedMarks";

// What typing into one edit remembers of the text being typed now. Every change that
// typing makes goes through type(); any other change of the text forgets.
class TypedMarks : public QObject {
 public:
  // The separator in the text was typed as the other decimal mark.
  bool separatorIsOtherMark = false;
  // Once the other decimal mark has shown itself a grouping mark: the text up to the
  // place of the last one, as it stood then. Empty while it has not.
  QString grouped;

  static TypedMarks* find(QLineEdit& edit) {
    QObject* marks = edit.findChild<QObject*>(QLatin1String(kTypedMarksName), Qt::FindDirectChildrenOnly);
    return static_cast<TypedMarks*>(marks);
  }
  static TypedMarks& of(QLineEdit& edit) {
    TypedMarks* marks = find(edit);
    return marks ? *marks : *new TypedMarks(edit);
  }

  void forget() {
    separatorIsOtherMark = false;
    grouped.clear();
  }

  // Makes one change of the text as typing; false, and forgotten, when the text did not
  // stay as typed (a change handler of the window put another text in its place).
  template <class Change>
  bool type(Change&& change) {
    const int replaced = replaced_;
    typing_ = true;
    change();
    typing_ = false;
    return replaced_ == replaced;
  }

 private:
  explicit TypedMarks(QLineEdit& edit) : QObject(&edit) {
    setObjectName(QLatin1String(kTypedMarksName));
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (typing_) {
        typing_ = false;  // the one change typed now
      } else {
        forget();
        ++replaced_;
      }
      if (text.isEmpty()) forget();
      else if (!text.contains(separatorChar())) separatorIsOtherMark = false;
    });
    connect(&edit, &QLineEdit::editingFinished, this, &TypedMarks::forget);
  }

  bool typing_ = false;
  int replaced_ = 0;  // changes of the text that were not typed
};

// Exactly three digits from `from` to the end of the text, and the caret behind them: a
// mark typed now closes a group.
bool groupBeforeCaret(const QLineEdit& edit, qsizetype from) {
  const QString text = edit.text();
  return text.size() - from == 3 && edit.cursorPosition() == text.size() &&
         std::all_of(text.begin() + from, text.end(), isAsciiDigit);
}

// Removes the separator, the caret staying at the end.
void removeSeparator(QLineEdit& edit) {
  edit.setSelection(int(edit.text().indexOf(separatorChar())), 1);
  edit.del();
  edit.end(false);
}

void typeDecimalMark(QLineEdit& edit, TypedMarks& marks, QChar mark, const std::function<bool(QChar)>& passes) {
  const bool otherMark = mark != separatorChar();
  // Grouping holds while the text still holds all that was typed up to its last mark.
  if (!edit.text().startsWith(marks.grouped)) marks.grouped.clear();
  if (otherMark && !marks.grouped.isEmpty()) {
    // One more grouping mark types nothing; it counts only after a group of three digits.
    if (groupBeforeCaret(edit, marks.grouped.size())) marks.grouped = edit.text();
    return;
  }
  const QString text = edit.text();
  const auto separatorAt = text.indexOf(separatorChar());
  // A grouping mark follows a digit: a mark typed first, or after the minus, is the separator.
  if (marks.separatorIsOtherMark && separatorAt > 0 && isAsciiDigit(text[separatorAt - 1]) &&
      groupBeforeCaret(edit, separatorAt + 1)) {
    if (!marks.type([&] { removeSeparator(edit); })) return;
    if (otherMark) {
      marks.grouped = edit.text();
      return;
    }
  }
  if (!passes(separatorChar())) return;  // a second separator
  if (marks.type([&] { edit.insert(QString(separatorChar())); })) marks.separatorIsOtherMark = otherMark;
}

}  // namespace

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QChar separatorChar() { return QLatin1Char(decimalSeparator()); }

QString textKeptByTyping(const QLineEdit& edit) {
  QString text = edit.text();
  if (edit.hasSelectedText()) text.remove(edit.selectionStart(), edit.selectionLength());
  return text;
}

bool isNumberStart(const QString& text) {
  return text == QLatin1String("-") || text == QString(separatorChar()) ||
         text == QLatin1Char('-') + QString(separatorChar());
}

bool numberKeyPasses(const QLineEdit& edit, QChar key, bool minusAllowed) {
  if (key == QChar(8) || isAsciiDigit(key)) return true;
  const QString kept = textKeptByTyping(edit);
  if (key == separatorChar()) return !kept.contains(separatorChar());
  if (key == QLatin1Char('-') && minusAllowed) {
    const int at = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    return at == 0 && !kept.contains(key);
  }
  return false;
}

bool filterNumberKey(QLineEdit& edit, const QKeyEvent& event, const std::function<bool(QChar)>& passes) {
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    if (TypedMarks* marks = TypedMarks::find(edit)) marks->forget();  // the edit ends
    return false;
  }
  if (!edit.isEnabled() || edit.isReadOnly()) return false;  // the edit takes no typing
  // Shortcuts (copy, paste, undo) and deletions with a modifier (a word, a cut) are the
  // edit's own; a change they make is no typing.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool deletion = event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
  if ((modifiers & Qt::ControlModifier) || (deletion && modifiers)) return false;
  const QString text = event.text();
  if (!deletion) {
    if (text.isEmpty()) return false;  // caret keys type nothing
    const QChar first = text.front();
    if (first.unicode() < 0x20 || first.unicode() == 0x7f) return false;  // Tab, Esc, ...
  }

  TypedMarks& marks = TypedMarks::of(edit);
  if (edit.hasSelectedText()) marks.forget();  // typed over a selection: a new entry
  if (deletion) {
    marks.type([&] {
      if (event.key() == Qt::Key_Backspace) edit.backspace();
      else edit.del();
    });
  } else {
    for (QChar c : text) {
      if (isDecimalMark(c)) typeDecimalMark(edit, marks, c, passes);
      else if (passes(c)) marks.type([&] { edit.insert(QString(c)); });
    }
  }
  return true;
}

}  // namespace orv
