#include "ui/CalendarDate.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace orv {
namespace {

// Keys that move through the date or step it, and keys that leave it.
bool keyPasses(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
      return true;
    default:
      return key >= Qt::Key_F1 && key <= Qt::Key_F35;
  }
}

class CalendarOnly : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        return !keyPasses(static_cast<QKeyEvent*>(event)->key());
      case QEvent::Wheel:
      case QEvent::InputMethod:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

}  // namespace

void keepToCalendar(QDateEdit* edit) {
  auto* filter = new CalendarOnly(edit);
  edit->installEventFilter(filter);
  edit->setAcceptDrops(false);
  if (auto* text = edit->findChild<QLineEdit*>()) {
    text->installEventFilter(filter);
    text->setAcceptDrops(false);
  }
}

}  // namespace orv
