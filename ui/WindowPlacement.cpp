#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <vector>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orv {
namespace {

struct Span {
  int size;
  int minimum;
  int maximum;
  bool gaveWay;  // the room is smaller than the length the form asks for
};

// One direction of the rule: the form's length within its limits, then within the room.
// A fixed length stays fixed at whatever it becomes.
Span fitSpan(int form, int minimum, int maximum, int room) {
  const int wanted = std::clamp(form, minimum, std::max(minimum, maximum));
  const int size = std::min(wanted, room);
  return {size, std::min(minimum, room), minimum == maximum ? size : maximum, size < wanted};
}

// The start of a frame of `length` centred on the owner's span (or on the area when there
// is no owner) and kept inside the area.
int centredStart(int areaStart, int areaLength, int ownerStart, int ownerLength, int length) {
  const int start = ownerLength > 0 ? ownerStart + (ownerLength - length) / 2 : areaStart + (areaLength - length) / 2;
  return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

}  // namespace

Placement placement(const WindowFit& fit) {
  const QMargins& m = fit.frame;
  const int roomWidth = std::max(0, fit.available.width() - m.left() - m.right());
  const int roomHeight = std::max(0, fit.available.height() - m.top() - m.bottom());
  const Span w = fitSpan(fit.form.width(), fit.minimum.width(), fit.maximum.width(), roomWidth);
  const Span h = fitSpan(fit.form.height(), fit.minimum.height(), fit.maximum.height(), roomHeight);

  Placement p;
  p.size = QSize(w.size, h.size);
  p.minimum = QSize(w.minimum, h.minimum);
  p.maximum = QSize(w.maximum, h.maximum);
  p.scrolls = w.gaveWay || h.gaveWay || w.size < fit.contents.width() || h.size < fit.contents.height();
  const QSize outer = p.size.grownBy(m);
  const QRect& a = fit.available;
  const QRect& o = fit.owner;
  p.frame = QRect(QPoint(centredStart(a.left(), a.width(), o.left(), o.width(), outer.width()),
                         centredStart(a.top(), a.height(), o.top(), o.height(), outer.height())),
                  outer);
  return p;
}

namespace {

// The frame the window manager has drawn around the window; null while there is none.
QMargins givenFrame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && handle->handle() ? handle->frameMargins() : QMargins();
}

// The least room the window's controls can be laid out in. A layout that fixes its size
// needs all of it.
QSize contentsMinimum(const QWidget* window) {
  const QLayout* layout = window->layout();
  return layout && layout->sizeConstraint() == QLayout::SetFixedSize ? window->sizeHint() : window->minimumSizeHint();
}

// Moves the window's laid-out contents into a scroll area that fills the window.
void moveIntoScrollArea(QWidget* window) {
  auto* area = new QScrollArea;
  area->setFocusPolicy(Qt::NoFocus);  // no stop of its own in the Tab order
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    area->setWidget(main->takeCentralWidget());
    main->setCentralWidget(area);
    return;
  }
  auto* contents = new QWidget;
  contents->setLayout(window->layout());  // takes the widgets of the layout along
  area->setWidget(contents);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(QMargins());
  outer->addWidget(area);
}

// The controls of the window that Tab stops at, in their order.
std::vector<QWidget*> tabStops(QWidget* window) {
  std::vector<QWidget*> out;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) out.push_back(w);
  return out;
}

// Moves the window's laid-out contents into a scroll area that fills the window. The area
// resizes them to its view, so scroll bars show only where the room is too small. The
// controls keep their tab order: moving them, one by one, would give them the order of
// the layout.
void scrollContents(QWidget* window) {
  const std::vector<QWidget*> order = tabStops(window);
  moveIntoScrollArea(window);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool canScroll(const QWidget* window) {
  if (auto* main = qobject_cast<const QMainWindow*>(window)) return main->centralWidget() != nullptr;
  return window->layout() != nullptr;
}

// Watches one window: places it on its first show, and again once the window manager's
// frame is known and differs from the one it was placed with.
class PlacementKeeper : public QObject {
 public:
  static constexpr const char* kName = "placementKeeper";

  PlacementKeeper(QWidget* window, CentreOn centre) : QObject(window), window_(window), centre_(centre) {
    setObjectName(QLatin1String(kName));
    window->installEventFilter(this);
  }

  void place() {
    // A window opens on its owner's screen, centred there or on the owner.
    const QWidget* parent = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
    const QWidget* owner = centre_ == CentreOn::Owner ? parent : nullptr;
    const QScreen* screen = parent ? parent->screen() : window_->screen();
    if (!screen) return;
    if (!placed_) {
      // The form's own wishes are read once: a second placement starts from them too.
      fit_.form = window_->size();
      fit_.minimum = window_->minimumSize();
      fit_.maximum = window_->maximumSize();
      fit_.contents = contentsMinimum(window_);
    }
    placed_ = true;
    fit_.available = screen->availableGeometry();
    fit_.frame = frameMargins(window_);
    fit_.owner = owner ? owner->frameGeometry() : QRect();
    apply(placement(fit_));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        if (!placed_) place();
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowActivate:
        if (placed_) checkFrame();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void checkFrame() {
    const QMargins given = givenFrame(window_);
    if (given.isNull()) return;
    window_->removeEventFilter(this);
    deleteLater();
    if (given != fit_.frame) place();
  }

  void apply(const Placement& p) {
    if (p.scrolls && !scrolled_ && canScroll(window_)) {
      scrollContents(window_);
      scrolled_ = true;
    }
    if (window_->minimumSize() != p.minimum) window_->setMinimumSize(p.minimum);
    if (window_->maximumSize() != p.maximum) window_->setMaximumSize(p.maximum);
    // The inside's rectangle, not the frame's position: the window system learns of the
    // frame only after the window is mapped, and until then a frame position is taken for
    // the inside's.
    window_->setGeometry(p.frame.marginsRemoved(fit_.frame));
  }

  QWidget* window_;
  CentreOn centre_;
  WindowFit fit_;
  bool placed_ = false;
  bool scrolled_ = false;
};

}  // namespace

QMargins frameMargins(const QWidget* window) {
  const QMargins given = givenFrame(window);
  if (!given.isNull()) return given;
  const QStyle* style = window->style();
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return {border, title + border, border, border};
}

void placeWindow(QWidget* window, CentreOn centre) {
  auto* keeper = static_cast<PlacementKeeper*>(
      window->findChild<QObject*>(QLatin1String(PlacementKeeper::kName), Qt::FindDirectChildrenOnly));
  if (!keeper) keeper = new PlacementKeeper(window, centre);
  if (window->isVisible()) keeper->place();
}

}  // namespace orv
