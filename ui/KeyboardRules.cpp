#include "ui/KeyboardRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <vector>

namespace orv {
namespace {

// ---- the focus ring

// A ring in the highlight colour over the edge of the focused control, so that the focus
// shows on controls whose style marks it faintly or not at all (icon buttons, grids with
// no current cell, closed drop-downs). It lies over the control's own border, within the
// control, so that a control at the edge of its window keeps the whole ring. It lets the
// mouse through and follows the control as it moves, resizes, hides or goes.
class FocusRing : public QWidget {
 public:
  static constexpr int kWidth = 2;

  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  QWidget* target() const { return target_; }

  void follow(QWidget* target) {
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (!target) {
      hide();
      return;
    }
    if (parentWidget() != target->parentWidget()) setParent(target->parentWidget());
    target->installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
          place();
          break;
        case QEvent::ParentChange:
          follow(target_);
          break;
        default:
          break;
      }
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
  }

 private:
  void place() {
    if (!target_ || !target_->isVisible()) {
      hide();
      return;
    }
    setGeometry(target_->geometry());
    const QRect r = rect();
    setMask(QRegion(r) - QRegion(r.adjusted(kWidth, kWidth, -kWidth, -kWidth)));
    show();
    raise();
  }

  QPointer<QWidget> target_;
};

QPointer<FocusRing>& ring() {
  static QPointer<FocusRing> instance;
  return instance;
}

bool inPopup(const QWidget* w) { return w->window()->windowType() == Qt::Popup; }

// Edits and date edits show their focus themselves; the list of an open drop-down is no
// control of the window.
bool wantsRing(const QWidget* w) {
  if (!w || w->isWindow() || inPopup(w)) return false;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabBar*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

void ringFocus(QWidget* now) {
  if (!wantsRing(now)) {
    if (ring()) ring()->follow(nullptr);
    return;
  }
  if (!ring()) ring() = new FocusRing(now->parentWidget());
  ring()->follow(now);
}

// ---- a button that disables itself

constexpr char kActsOnName[] = "orvActsOn";

// The views a button acts on, held by the button. It follows whether the button is its
// window's focus widget: the window keeps it so while another window (a question) is
// active, and the button's own disabling moves it on, in an inactive window silently.
class ActsOn : public QObject {
 public:
  ActsOn(QAbstractButton* button, std::initializer_list<QAbstractItemView*> views)
      : QObject(button), button_(button), views_(views.begin(), views.end()) {
    setObjectName(QLatin1String(kActsOnName));
    holdsFocus_ = button->window()->focusWidget() == button;
    button->installEventFilter(this);
  }

  static ActsOn* of(const QWidget* button) {
    QObject* acts = button->findChild<QObject*>(QLatin1String(kActsOnName), Qt::FindDirectChildrenOnly);
    return static_cast<ActsOn*>(acts);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        holdsFocus_ = true;
        break;
      case QEvent::FocusOut: {
        // The window keeps its focus widget while another window is active; the button's
        // own disabling takes it (EnabledChange follows).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && button_->isEnabled())
          holdsFocus_ = false;
        break;
      }
      case QEvent::EnabledChange:
        if (!button_->isEnabled() && holdsFocus_) {
          holdsFocus_ = false;
          if (QAbstractItemView* view = target()) view->setFocus(Qt::OtherFocusReason);
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The view to take the focus: the first that shows a row, else the first that can take
  // it at all.
  QAbstractItemView* target() const {
    QAbstractItemView* first = nullptr;
    for (QAbstractItemView* view : views_) {
      if (!view || !view->isVisible() || !view->isEnabled() || view->focusPolicy() == Qt::NoFocus) continue;
      if (!first) first = view;
      if (view->model() && view->model()->rowCount(view->rootIndex()) > 0) return view;
    }
    return first;
  }

  QAbstractButton* button_;
  std::vector<QPointer<QAbstractItemView>> views_;
  bool holdsFocus_ = false;
};

// ---- moving the focus

bool takesTabFocus(const QWidget* w, const QWidget* window) {
  return w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
         (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !inPopup(w);
}

// The control before or after `from` in the window's tab order, outside `from` itself
// (a grid's cell editor is inside the grid).
QWidget* neighbour(QWidget* from, bool forward) {
  QWidget* window = from->window();
  QWidget* w = from;
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    if (from->isAncestorOf(w)) continue;
    if (takesTabFocus(w, window)) return w;
  }
}

void moveFocusFrom(QWidget* from, bool forward) {
  if (QWidget* to = neighbour(from, forward)) {
    from->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  }
}

// The list or grid that `w` is, or whose cell editor `w` is.
QAbstractItemView* itemViewOf(QWidget* w) {
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) return view;
  return nullptr;
}

// Whether `w` stands on a page of a tab widget with more than one page, which turns the
// page on Ctrl+Tab.
bool onTurningPage(const QWidget* w) {
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) return tabs->count() > 1;
  return false;
}

// Whether Tab (forward) or Shift+Tab from the current cell would go round to the other
// end of the grid.
bool atGridEnd(const QAbstractItemView* view, bool forward) {
  const QAbstractItemModel* model = view->model();
  const QModelIndex current = view->currentIndex();
  if (!model || model->rowCount() == 0) return true;
  if (!current.isValid()) return false;  // Tab goes to the first cell
  int first = -1, last = -1;
  const auto* table = qobject_cast<const QTableView*>(view);
  for (int c = 0; c < model->columnCount(); ++c) {
    if (table && table->isColumnHidden(c)) continue;
    if (first < 0) first = c;
    last = c;
  }
  if (forward) return current.row() == model->rowCount() - 1 && current.column() == last;
  return current.row() == 0 && current.column() == first;
}

// Takes the marked entry of an open drop-down list, as Enter does, and closes it.
void takeMarkedEntry(QWidget* listView) {
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(listView, &enter);
}

class KeyRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
      giveBackActivation(static_cast<QWidget*>(watched));
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    const bool forward = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);

    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
      return pressButton(widget);
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && mods == Qt::NoModifier)
      return moveToFirstOrLastRow(widget, *key);
    if (tab && (mods & ~Qt::ShiftModifier) == Qt::NoModifier && inPopup(widget)) return leaveList(widget, forward);
    if (tab && (mods & ~Qt::ShiftModifier) == Qt::ControlModifier) return leaveTabTaker(widget, forward);
    if (tab && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) return leaveGridAtItsEnd(widget, forward);
    return false;
  }

 private:
  // A window that closes hands the activation back to the window it was opened from, once
  // the event that closed it is done: when a question closes its own window as well, the
  // window manager would otherwise be left activating a window that is gone, and the keys
  // would reach no window at all.
  static void giveBackActivation(QWidget* closed) {
    if (!closed->isWindow() || closed->windowType() == Qt::Popup || !closed->parentWidget()) return;
    QPointer<QWidget> owner = closed->parentWidget()->window();
    QTimer::singleShot(0, owner, [owner] {
      QWidget* active = QApplication::activeWindow();
      if (owner && owner->isVisible() && (!active || !active->isVisible())) owner->activateWindow();
    });
  }

  static bool pressButton(QWidget* widget) {
    if (!qobject_cast<QPushButton*>(widget) && !qobject_cast<QToolButton*>(widget)) return false;
    auto* button = static_cast<QAbstractButton*>(widget);
    if (button->isEnabled()) button->click();
    return true;
  }

  // Home and End in a grid of whole rows go to its first and last row, as in every other
  // list; a sheet of cells keeps them for the first and last cell of the row.
  static bool moveToFirstOrLastRow(QWidget* widget, const QKeyEvent& key) {
    auto* table = qobject_cast<QTableView*>(widget);
    if (!table || table->selectionBehavior() != QAbstractItemView::SelectRows) return false;
    QKeyEvent toRow(QEvent::KeyPress, key.key(), Qt::ControlModifier);
    QCoreApplication::sendEvent(table, &toRow);
    return true;
  }

  static bool leaveList(QWidget* widget, bool forward) {
    auto* combo = qobject_cast<QComboBox*>(widget->window()->parentWidget());
    if (!combo) return false;
    if (combo->view()->currentIndex().isValid())
      takeMarkedEntry(widget);
    else
      combo->hidePopup();
    moveFocusFrom(combo, forward);
    return true;
  }

  // Ctrl+Tab and Ctrl+Shift+Tab leave every list and grid (a cell editor with it) and a
  // memo that takes Tab for itself. On a page of a tab widget a list that leaves Tab to
  // the window leaves them to the tab widget, which turns the page, as from every other
  // control there.
  static bool leaveTabTaker(QWidget* widget, bool forward) {
    QAbstractItemView* view = itemViewOf(widget);
    if (view && !view->tabKeyNavigation() && onTurningPage(view)) return false;
    QWidget* from = view;
    if (!from) {
      auto* plain = qobject_cast<QPlainTextEdit*>(widget);
      auto* rich = qobject_cast<QTextEdit*>(widget);
      if ((plain && !plain->tabChangesFocus()) || (rich && !rich->tabChangesFocus())) from = widget;
    }
    if (!from) return false;
    moveFocusFrom(from, forward);
    return true;
  }

  static bool leaveGridAtItsEnd(QWidget* widget, bool forward) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view || !view->tabKeyNavigation() || !atGridEnd(view, forward)) return false;
    moveFocusFrom(view, forward);
    return true;
  }
};

// Enter on the current row of one view.
class RowChooser : public QObject {
 public:
  RowChooser(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose)
      : QObject(view), view_(view), choose_(std::move(choose)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return false;  // (an open cell editor takes its own keys)
    choose_(current);
    return true;
  }

 private:
  QAbstractItemView* view_;
  std::function<void(const QModelIndex&)> choose_;
};

}  // namespace

void installKeyboardRules() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new KeyRules(qApp));
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { ringFocus(now); });
  ringFocus(QApplication::focusWidget());
}

void onEnterOnRow(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose) {
  new RowChooser(view, std::move(choose));
}

void onRowChosen(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose) {
  QObject::connect(view, &QAbstractItemView::doubleClicked, view, [choose](const QModelIndex& index) {
    if (index.isValid()) choose(index);
  });
  onEnterOnRow(view, std::move(choose));
}

void actOn(std::initializer_list<QAbstractButton*> buttons, std::initializer_list<QAbstractItemView*> views) {
  for (QAbstractButton* button : buttons) {
    delete ActsOn::of(button);
    new ActsOn(button, views);
  }
}

void orderTabs(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* w : controls) {
    if (previous) QWidget::setTabOrder(previous, w);
    // A control made of controls (a frame) is followed by what follows its last one.
    previous = w;
    for (QWidget* next = w->nextInFocusChain(); w->isAncestorOf(next); next = next->nextInFocusChain())
      if (next->focusPolicy() != Qt::NoFocus) previous = next;
  }
}

QWidget* focusRingTarget() {
  FocusRing* r = ring();
  return r && r->isVisible() ? r->target() : nullptr;
}

}  // namespace orv
