#pragma once
// The keys a number edit takes. A number edit lets through backspace, the digits, the
// locale's decimal separator once and, where allowed, a minus sign as first character;
// either decimal mark types the separator, so the keypad's mark works in every locale.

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
// separator types the separator when `passes` takes it. True when the press is used up
// here (dropped, or typed as the separator).
bool filterNumberKey(QLineEdit& edit, const QKeyEvent& event, const std::function<bool(QChar)>& passes);

}  // namespace orv
