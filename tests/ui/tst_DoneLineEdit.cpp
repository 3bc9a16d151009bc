// The line edit that reports every leaving, changed or not, and every Enter.

#include <QtTest>
#include <QFocusEvent>

#include "ui/DoneLineEdit.h"

using namespace orv;

class TestDoneLineEdit : public QObject {
  Q_OBJECT

 private slots:
  // Leaving by Tab, Shift+Tab, a click, a shortcut or the program emits done once. Switching
  // windows or opening a popup menu emits nothing.
  void lineEditReportsEveryLeaving_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("done");
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("a click elsewhere") << int(Qt::MouseFocusReason) << true;
    QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("moved by the program") << int(Qt::OtherFocusReason) << true;
    QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("a context menu") << int(Qt::PopupFocusReason) << false;
  }
  void lineEditReportsEveryLeaving() {
    QFETCH(int, reason);
    QFETCH(bool, done);
    DoneLineEdit e;
    e.setText("unchanged");
    QSignalSpy spy(&e, &DoneLineEdit::done);
    // The focus-out is sent directly, so no real focus is needed. The text is unchanged and is
    // still reported.
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(&e, &out);
    QCOMPARE(spy.count(), done ? 1 : 0);
  }

  void lineEditReportsEnter() {
    DoneLineEdit e;
    QSignalSpy spy(&e, &DoneLineEdit::done);
    // Return and Enter each emit done once, and typing "ab" emits nothing. The final text "ab"
    // shows that neither key inserted anything.
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClick(&e, Qt::Key_Enter);
    QTest::keyClicks(&e, "ab");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(e.text(), QString("ab"));
  }
};

QTEST_MAIN(TestDoneLineEdit)
#include "tst_DoneLineEdit.moc"
