#pragma once
// The keys a number edit takes. A number edit lets through backspace, the digits, the
// locale's decimal separator once and, where allowed, a minus sign as first character;
// either decimal mark types the separator, so the keypad's mark works in every locale.
// A key typed over a selection replaces it, so it is judged by the text it leaves
// standing: a minus over a selection from the first character, a separator over the
// one selected, pass.
//
// A grouped number typed key by key keeps its value. A second mark shows the separator
// to have been a grouping mark when that separator was typed as the other mark after a
// digit and exactly three digits follow it, up to the caret at the end of the text: the
// separator goes. The locale's own mark is then the separator ("12,345.6" in a point
// locale and "12.345,6" in a comma locale give 12345.6); the other mark again is a
// grouping mark too, and so is every later one that follows a group of three digits
// ("1,234,567.8" gives 1234567.8). Any other second mark is refused, as a second
// separator always is ("1,,5" and "0,5," keep their separator, "1,234,56,7" gives
// 1234567, and ",234,5" gives 0.2345: a mark with no digit before it groups nothing).
//
// The rule looks only at the text being typed now. What it remembers of the typing is
// forgotten whenever the text is replaced rather than typed: a key typed over a
// selection, a change made otherwise than by a typed key (a paste, a cut, an undo, a
// text set by the window), the end of the edit (Return, Enter, the focus leaving), and
// an emptied text.

#include <QChar>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace orv {

bool isAsciiDigit(QChar c);
// The locale's decimal separator.
QChar separatorChar();

// The text of `edit` that a key typed now keeps: all of it but the selection.
QString textKeptByTyping(const QLineEdit& edit);

// A text on its way to a number, which the next digit makes one: a minus sign, the
// separator, or both ("-", ",", "-,").
bool isNumberStart(const QString& text);

// Whether `key` may be typed into `edit` under the rule above.
bool numberKeyPasses(const QLineEdit& edit, QChar key, bool minusAllowed);

// Applies `passes` (a rule for one typed character) to a key press on `edit` under the
// rules above, and types what passes: caret, shortcut and control keys go on as usual,
// and a decimal mark that is not the separator types the separator when `passes` takes
// it. True when the press is used up here (typed, deleted or dropped).
bool filterNumberKey(QLineEdit& edit, const QKeyEvent& event, const std::function<bool(QChar)>& passes);

}  // namespace orv
