#pragma once
// The keys a number edit takes. A number edit lets through backspace, the digits, the
// locale's decimal separator once and, where allowed, a minus sign as first character;
// either decimal mark types the separator, so the keypad's mark works in every locale.
// A grouped number typed key by key keeps its value: when a second mark follows a
// separator that was typed as the other mark, that one was a grouping mark and is
// removed. The locale's own mark is then the separator ("12,345.6" in a point locale and
// "12.345,6" in a comma locale give 12345.6); the other mark again is a grouping mark
// too, and so is every later one ("1,234,567.8" gives 1234567.8).

#include <QChar>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace orv {

bool isAsciiDigit(QChar c);
// The locale's decimal separator.
QChar separatorChar();

// Whether `key` may be typed into `edit` under the rule above.
bool numberKeyPasses(const QLineEdit& edit, QChar key, bool minusAllowed);

// Applies `passes` (a rule for one typed character) to a key press on `edit`: caret,
// deletion, shortcut and control keys go on as usual, and a decimal mark that is not the
// separator types the separator when `passes` takes it; a grouping mark typed before is
// removed first (above). The edit keeps how its separator was typed in a property. True
// when the press is used up here (dropped, or typed as the separator).
bool filterNumberKey(QLineEdit& edit, const QKeyEvent& event, const std::function<bool(QChar)>& passes);

}  // namespace orv
