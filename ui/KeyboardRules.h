#pragma once
// The keyboard rules of every window, as common desktop programs have them, so that a
// user without a mouse can finish every task:
// - Tab and Shift+Tab go through the controls in reading order (the forms' tab stops).
//   Home and End go to the first and last row of a list or grid of whole rows (a sheet of
//   cells keeps them for its row's first and last cell).
//   Every list and grid is left with Ctrl+Tab and Ctrl+Shift+Tab (on a page of a tab
//   widget they turn the page, as from every control there). A grid that moves between
//   its cells with Tab is left also by Tab after its last cell and Shift+Tab before its
//   first.
// - The focused control shows its focus: a ring in the highlight colour lies over the
//   edge of a focused button, list, grid, tree, drop-down, tab bar or memo. Edits and
//   date edits show their focus themselves.
// - Enter on a focused push or tool button presses that button, as Space does; the
//   window's default button takes Enter only while no other button has the focus.
// - An open drop-down list is left with Tab or Shift+Tab: the entry it shows marked is
//   taken, as by Enter, and the focus moves on.
// - A window that closes gives the activation back to the window it was opened from.
// - A focused button that disables itself (its click used up what it acts on) hands the
//   focus to the list or grid it acts on, never on to the next button, which may remove
//   or delete (actOn).
// The rules hold for the whole application from installKeyboardRules() on; each window
// adds only what is its own, such as the action of Enter on a row (onRowChosen).

#include <QModelIndex>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

namespace orv {

// Installs the rules for the application; calls after the first change nothing.
void installKeyboardRules();

// Enter on the current row of `view` calls `choose` with its index. Without a current row
// the key goes on as usual; with one it goes no further, so it does not press the
// window's default button.
void onEnterOnRow(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose);

// Enter on the current row of `view` does what a double-click on a row does: both call
// `choose` with the index.
void onRowChosen(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose);

// `buttons` act on `views`: when one of them has the focus and disables itself, the
// focus goes to the first of `views` that shows a row, or to the first of them when none
// does (a list emptied by its own "add all" hands on to the list that took the rows).
void actOn(std::initializer_list<QAbstractButton*> buttons, std::initializer_list<QAbstractItemView*> views);

// Puts `controls` one after the other in the tab order, for a window whose controls are
// made or moved after its form has set the order.
void orderTabs(std::initializer_list<QWidget*> controls);

// The widget the focus ring goes round now; nullptr while it is hidden.
QWidget* focusRingTarget();

}  // namespace orv
