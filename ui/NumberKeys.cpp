#include "ui/NumberKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "core/NumberText.h"

namespace orv {
namespace {

bool isDecimalMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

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
  if (text.size() == 1 && isDecimalMark(first) && first != separatorChar()) {
    if (passes(separatorChar())) edit.insert(QString(separatorChar()));
    return true;
  }
  for (QChar c : text)
    if (!passes(c)) return true;
  return false;
}

}  // namespace orv
