// Date edits kept to their calendar.

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/CalendarDate.h"

using namespace orv;

class TestCalendarDate : public QObject {
  Q_OBJECT

  struct Form {
    // The date starts on a leap day, 2024-02-29. The line edits before and after it are the
    // targets for Tab and Shift+Tab.
    QDialog dialog;
    QLineEdit* before = new QLineEdit;
    QDateEdit* date = new QDateEdit(QDate(2024, 2, 29));
    QLineEdit* after = new QLineEdit;
    // The layout parents all three widgets to the dialog. keepToCalendar is applied after the
    // popup and the format are set. The dialog is shown and the date focused so that keys land on
    // it.
    Form() {
      auto* layout = new QVBoxLayout(&dialog);
      layout->addWidget(before);
      layout->addWidget(date);
      layout->addWidget(after);
      date->setCalendarPopup(true);
      date->setDisplayFormat("yyyy-MM-dd");
      keepToCalendar(date);
      dialog.show();
      date->setFocus();
    }
  };

 private slots:
  // Typing digits, Backspace and Ctrl+V change nothing. Up steps the year: 2024-02-29 becomes
  // 2025-02-28, with the day held to the last day of February 2025.
  void typingIsDroppedArrowsStep() {
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QTest::keyClicks(f.date, "1999");
    QTest::keyClick(f.date, Qt::Key_Backspace);
    QTest::keyClick(f.date, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.date->date(), QDate(2024, 2, 29));
    QTest::keyClick(f.date, Qt::Key_Up);
    QCOMPARE(f.date->date(), QDate(2025, 2, 28));
  }

  // The keys that open a drop-down list open the calendar instead of stepping the date.
  void dropDownKeysOpenTheCalendar_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
  }
  void dropDownKeysOpenTheCalendar() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QTest::keyClick(f.date, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // QTRY_VERIFY polls until the calendar is visible or the wait runs out.
    QTRY_VERIFY(f.date->calendarWidget()->isVisible());
    QCOMPARE(f.date->date(), QDate(2024, 2, 29));
  }

  // Tab and Shift+Tab leave the date from whichever part is current.
  void tabLeavesTheDate() {
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    // The key goes to whichever widget has the focus, as a user's key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(f.after->hasFocus());
    f.date->setFocus();
    // Starting from the month section shows that leaving works from a middle part, not only an
    // edge.
    f.date->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(f.before->hasFocus());
    QCOMPARE(f.date->date(), QDate(2024, 2, 29));
  }

  void escReachesTheWindow() {
    Form f;
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    // Esc must not be consumed by the date edit: the dialog has to close.
    QTest::keyClick(f.date, Qt::Key_Escape);
    QVERIFY(!f.dialog.isVisible());
  }
};

QTEST_MAIN(TestCalendarDate)
#include "tst_CalendarDate.moc"
