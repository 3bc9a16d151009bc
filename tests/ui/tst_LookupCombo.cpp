// The two small input widgets of the lookup windows: the pick-only combo whose handler
// runs on every close of its list, and the line edit that reports every leaving.

#include <QtTest>
#include <QAbstractItemView>
#include <QFocusEvent>

#include "ui/DoneLineEdit.h"
#include "ui/LookupCombo.h"

using namespace orv;

class TestLookupCombo : public QObject {
  Q_OBJECT

 private slots:
  void emptyEntryFirst() {
    LookupCombo c;
    c.setEntries({{7, "Bracket"}, {3, "Bracket"}, {9, "Frame"}});
    QCOMPARE(c.count(), 4);
    QCOMPARE(c.itemText(0), QString());
    QCOMPARE(c.key(), qint64(-1));
    c.setCurrentIndex(2);
    QCOMPARE(c.key(), qint64(3));
    QCOMPARE(c.indexOfKey(9), 3);
    QCOMPARE(c.indexOfKey(5), -1);
  }

  void stepsDoNotChangeTheChoice_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    for (auto [key, name] : {std::pair{Qt::Key_Down, "down"}, {Qt::Key_Up, "up"}, {Qt::Key_PageDown, "page down"},
                             {Qt::Key_Home, "home"}, {Qt::Key_End, "end"}})
      QTest::newRow(name) << int(key) << QString();
    QTest::newRow("type-ahead letter") << int(Qt::Key_F) << "F";
  }
  void stepsDoNotChangeTheChoice() {
    QFETCH(int, key);
    QFETCH(QString, text);
    LookupCombo c;
    c.setEntries({{7, "Bracket"}, {9, "Frame"}});
    c.setCurrentIndex(1);
    QSignalSpy changed(&c, &QComboBox::currentIndexChanged);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&c, &press);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&c, &wheel);
    QCOMPARE(c.currentIndex(), 1);
    QCOMPARE(changed.count(), 0);
  }

  void everyCloseOfTheListReportsAfterTheChoice() {
    LookupCombo c;
    c.setEntries({{7, "Bracket"}, {9, "Frame"}});
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QList<int> seen;  // the current entry each time the signal fires
    connect(&c, &LookupCombo::closedUp, &c, [&] { seen << c.currentIndex(); });

    // Picked with the keyboard in the open list.
    c.showPopup();
    QTRY_VERIFY(c.view()->isVisible());
    c.view()->setCurrentIndex(c.model()->index(2, 0));
    QTest::keyClick(c.view(), Qt::Key_Return);
    QTRY_COMPARE(seen, QList<int>{2});

    // Closed without a new choice: reported all the same.
    c.showPopup();
    QTRY_VERIFY(c.view()->isVisible());
    c.hidePopup();
    QTRY_COMPARE(seen, (QList<int>{2, 2}));

    // Hiding a list that is not open is no close-up.
    c.hidePopup();
    QTest::qWait(20);
    QCOMPARE(seen.size(), 2);
  }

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
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(&e, &out);
    QCOMPARE(spy.count(), done ? 1 : 0);
  }

  void lineEditReportsEnter() {
    DoneLineEdit e;
    QSignalSpy spy(&e, &DoneLineEdit::done);
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClick(&e, Qt::Key_Enter);
    QTest::keyClicks(&e, "ab");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(e.text(), QString("ab"));
  }
};

QTEST_MAIN(TestLookupCombo)
#include "tst_LookupCombo.moc"
