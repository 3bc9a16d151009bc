#pragma once
// Date edits whose date comes from the calendar, or steps to another whole date with the
// arrow keys: typing, pasting, dropping and the wheel do nothing, so a date is never half
// typed. Tab, Enter, Esc and the function keys keep their meaning for the window.

class QDateEdit;

namespace orv {

// Restricts `edit` as above (for the edit's life).
void keepToCalendar(QDateEdit* edit);

}  // namespace orv
