#pragma once
// Where a window opens and how large. One rule for every window: the window with its
// frame (title bar included) lies inside its screen's available area. It takes its form's
// size where that fits; otherwise it shrinks to the area and is centred there. A minimum
// larger than the area is lowered to it; a size the form fixes gives way to the area the
// same way. A window that gives way gets its contents in a scroll area, which shows scroll
// bars only while the controls need more room than is left (now or after the contents
// grow), so every control stays reachable.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace orv {

enum class CentreOn { Screen, Owner };

// What the rule reads of a window and its screen. Sizes are of the window's inside, frame
// excluded.
struct WindowFit {
  QRect available;  // the screen's available area
  QMargins frame;   // the window manager's frame: title bar and borders
  QSize form;       // the size the form asks for
  QSize minimum;
  QSize maximum;    // equal to the minimum in a direction the form fixes
  QSize contents;   // the least room the controls can be laid out in
  QRect owner;      // the owner's frame to centre on; a null rectangle centres on the area
};

// What the rule makes of it.
struct Placement {
  QRect frame;  // the window's frame on the screen
  QSize size;   // its inside
  QSize minimum;
  QSize maximum;
  bool scrolls = false;  // the window gave way, or its controls need more: the contents scroll
};

Placement placement(const WindowFit& fit);

// The window's frame as the window manager draws it; before it has given the window one,
// an estimate from the style's title bar.
QMargins frameMargins(const QWidget* window);

// Places a top-level window by the rule. Called before the window is shown, it acts on the
// first show, once the size is known; called while it is being shown, it acts at once.
// When the window manager's frame turns out to differ from the estimate, the window is
// placed once more.
void placeWindow(QWidget* window, CentreOn centre = CentreOn::Screen);

}  // namespace orv
