#include "ui/NumberKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "core/NumberText.h"

namespace orv {
namespace {

bool isDecimalMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

// Set on an edit while the separator in its text was typed as the other decimal mark.
constexpr char kTypedAsOtherMark[] = "orvSeparatorTypedAsOtherMark";
// Set on an edit once the other decimal mark has shown itself a grouping mark by coming
// twice ("1,234,567" in a point locale); forgotten when the text is emptied.
constexpr char kOtherMarkGroups[] = "orvOtherMarkGroups";
constexpr char kMarkWatched[] = "orvSeparatorMarkWatched";

bool separatorTypedAsOtherMark(const QLineEdit& edit) {
  return edit.property(kTypedAsOtherMark).toBool() && edit.text().contains(separatorChar());
}

// Remembers how the separator about to be typed was typed; forgotten as soon as the text
// holds no separator, so a separator pasted later is not taken for a typed one.
void rememberMark(QLineEdit& edit, bool otherMark) {
  edit.setProperty(kTypedAsOtherMark, otherMark);
  if (edit.property(kMarkWatched).toBool()) return;
  edit.setProperty(kMarkWatched, true);
  QObject::connect(&edit, &QLineEdit::textChanged, &edit, [e = &edit](const QString& text) {
    if (!text.contains(separatorChar())) e->setProperty(kTypedAsOtherMark, false);
    if (text.isEmpty()) e->setProperty(kOtherMarkGroups, false);
  });
}

// Removes the separator from the text, keeping the caret where it stands among the rest.
void removeSeparator(QLineEdit& edit) {
  const int at = int(edit.text().indexOf(separatorChar()));
  const int caret = edit.cursorPosition();
  edit.setSelection(at, 1);
  edit.del();
  edit.setCursorPosition(caret > at ? caret - 1 : caret);
}

// A decimal mark typed into `edit`. A mark typed after a separator that was typed as the
// other mark shows that one to have been a grouping mark: it goes. The locale's own mark
// is then the separator ("12,345.6" in a point locale); the other mark again is one more
// grouping mark, dropped like every later one ("1,234,567").
bool typeDecimalMark(QLineEdit& edit, QChar mark, const std::function<bool(QChar)>& passes) {
  const bool otherMark = mark != separatorChar();
  if (otherMark && edit.property(kOtherMarkGroups).toBool()) return true;
  if (!edit.hasSelectedText() && separatorTypedAsOtherMark(edit)) {
    removeSeparator(edit);
    if (otherMark) {
      edit.setProperty(kOtherMarkGroups, true);
      return true;
    }
  }
  if (!passes(separatorChar())) return true;
  rememberMark(edit, otherMark);
  if (!otherMark) return false;  // the edit types it
  edit.insert(QString(separatorChar()));
  return true;
}

}  // namespace

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QChar separatorChar() { return QLatin1Char(decimalSeparator()); }

bool numberKeyPasses(const QLineEdit& edit, QChar key, bool minusAllowed) {
  const QString text = edit.text();
  if (key == QChar(8) || isAsciiDigit(key)) return true;
  if (key == separatorChar()) return !text.contains(separatorChar());
  if (key == QLatin1Char('-') && minusAllowed)
    return !text.contains(key) && edit.cursorPosition() == 0 && !edit.hasSelectedText();
  return false;
}

bool filterNumberKey(QLineEdit& edit, const QKeyEvent& event, const std::function<bool(QChar)>& passes) {
  if (event.modifiers() & Qt::ControlModifier) return false;  // shortcuts (copy, paste, undo)
  const QString text = event.text();
  if (text.isEmpty()) return false;  // caret and deletion keys type nothing
  const QChar first = text.front();
  if (first != QChar(8) && (first.unicode() < 0x20 || first.unicode() == 0x7f)) return false;  // Tab, Enter, ...
  if (text.size() == 1 && isDecimalMark(first)) return typeDecimalMark(edit, first, passes);
  for (QChar c : text)
    if (!passes(c)) return true;
  return false;
}

}  // namespace orv
