#pragma once
// Date edits whose date comes from the calendar, or steps to another whole date with the
// arrow keys: typing, pasting, dropping and the wheel do nothing, so a date is never half
// typed. Alt+Down, Alt+Up and F4 open the calendar, as they open a drop-down list. Tab
// leaves the date at once (Left and Right move between its parts); Enter, Esc and the
// other function keys keep their meaning for the window.

class QDateEdit;

namespace orv {

// Restricts `edit` as above (for the edit's life).
void keepToCalendar(QDateEdit* edit);

}  // namespace orv
