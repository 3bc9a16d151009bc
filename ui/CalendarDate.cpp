#include "ui/CalendarDate.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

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

// Alt+Down, Alt+Up and F4: the keys that open a drop-down list elsewhere.
bool opensCalendar(const QKeyEvent& key) {
  if (key.key() == Qt::Key_F4) return true;
  return (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) && (key.modifiers() & Qt::AltModifier);
}

// The date edit opens its calendar only for a click on its arrow, so the key sends one.
void openCalendar(QDateEdit* edit) {
  QStyleOptionComboBox option;
  option.initFrom(edit);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  const QPoint arrow =
      edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit).center();
  const QPointF global = edit->mapToGlobal(QPointF(arrow));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(arrow), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(edit, &release);
}

class CalendarOnly : public QObject {
 public:
  explicit CalendarOnly(QDateEdit* edit) : QObject(edit), edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Down would step the date where the user asked for the calendar.
        if (opensCalendar(*key)) {
          openCalendar(edit_);
          return true;
        }
        // Tab leaves the date, as it leaves every other field; Left and Right move
        // between its parts.
        if (key->key() == Qt::Key_Tab) edit_->setCurrentSectionIndex(edit_->sectionCount() - 1);
        if (key->key() == Qt::Key_Backtab) edit_->setCurrentSectionIndex(0);
        return !keyPasses(key->key());
      }
      case QEvent::Wheel:
      case QEvent::InputMethod:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  QDateEdit* edit_;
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
