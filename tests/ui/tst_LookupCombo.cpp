// The lookup combo: the empty entry -1, the handler on every close-up and after every
// choice by key, and no choice made behind the handler's back.

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include "tests/fixtures/TestEnvironment.h"
#include "ui/LookupCombo.h"

using namespace orv;

namespace {

// A shown combo with the entries 7 "alpha", 9 "beta", 4 "gamma".
struct Shown {
  // The combo has no parent and is shown as a window of its own.
  LookupCombo combo;
  Shown() {
    // After setEntries the empty entry is index 0, so alpha is 1, beta 2 and gamma 3; the data
    // rows count indexes this way.
    combo.setEntries({{7, "alpha"}, {9, "beta"}, {4, "gamma"}});
    combo.resize(200, 30);
    combo.show();
  }
};

// Clicks the centre of row `index` in the open popup; index 0 is the empty entry.
void clickEntry(LookupCombo& combo, int index) {
  QAbstractItemView* view = combo.view();
  const QRect rect = view->visualRect(view->model()->index(index, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class TestLookupCombo : public QObject {
  Q_OBJECT

 private slots:
  void entriesBeginWithTheEmptyOne() {
    LookupCombo combo;
    combo.setEntries({{7, "alpha"}, {9, "beta"}});
    // Two entries plus the empty one make three.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QString());
    // A fresh list has no choice: index -1 and no current key.
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(!combo.currentKey().has_value());
    QVERIFY(combo.selectKey(9));
    QCOMPARE(combo.currentText(), QString("beta"));
    // The empty entry's key is -1, and choosing it selects index 0.
    QVERIFY(combo.selectKey(LookupCombo::kEmptyKey));
    QCOMPARE(combo.currentKey(), std::optional<qint64>(-1));
    // An unknown key returns false and leaves index 0 chosen.
    QVERIFY(!combo.selectKey(5));
    QCOMPARE(combo.currentIndex(), 0);
    combo.setEntries({{3, "new"}});  // a new list starts without a choice
    QCOMPARE(combo.currentIndex(), -1);
  }

  void closeUpRunsAfterTheChoice_data() {
    QTest::addColumn<int>("before");  // current index before the list opens
    QTest::addColumn<int>("click");   // entry clicked, -1: Esc
    QTest::addColumn<qint64>("seen");  // key current when the handler runs, -2: none
    QTest::newRow("a new entry") << 1 << 2 << qint64(9);
    QTest::newRow("the same entry again") << 2 << 2 << qint64(9);
    QTest::newRow("the empty entry") << 3 << 0 << qint64(-1);
    QTest::newRow("first choice") << -1 << 3 << qint64(4);
    QTest::newRow("Esc keeps the choice") << 1 << -1 << qint64(7);
    QTest::newRow("Esc with nothing chosen") << -1 << -1 << qint64(-2);
  }
  // E.g. before 1 (alpha), clicking index 2 means the handler sees key 9; Esc with index -1 leaves
  // no key, recorded as -2.
  void closeUpRunsAfterTheChoice() {
    QFETCH(int, before);
    QFETCH(int, click);
    QFETCH(qint64, seen);
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.combo));
    s.combo.setCurrentIndex(before);
    QList<qint64> keys;
    // Records the key current when closedUp fires, so a handler that ran before the choice would
    // record the old key.
    connect(&s.combo, &LookupCombo::closedUp, this, [&] { keys << s.combo.currentKey().value_or(-2); });
    s.combo.showPopup();
    QTRY_VERIFY(s.combo.view()->isVisible());
    if (click >= 0)
      clickEntry(s.combo, click);
    else
      QTest::keyClick(s.combo.view(), Qt::Key_Escape);
    // QTRY waits for the first call; after posted events are handled the count is checked again to
    // rule out a second call.
    QTRY_COMPARE(keys.size(), 1);
    QCOMPARE(keys[0], seen);
    QVERIFY(!s.combo.view()->isVisible());
    test::processPostedEvents();
    QCOMPARE(keys.size(), 1);  // once per close-up
  }

  void keysChooseWithTheListClosed_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chosen");  // current index afterwards; -1: the list opened instead
    QTest::newRow("a letter: its entry") << int(Qt::Key_G) << 0 << "g" << 3;
    QTest::newRow("down opens the list") << int(Qt::Key_Down) << 0 << "" << -1;
    QTest::newRow("up opens the list") << int(Qt::Key_Up) << 0 << "" << -1;
    QTest::newRow("end") << int(Qt::Key_End) << 0 << "" << 3;
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << "" << 0;
    QTest::newRow("alt+down opens the list") << int(Qt::Key_Down) << int(Qt::AltModifier) << "" << -1;
    QTest::newRow("F4 opens the list") << int(Qt::Key_F4) << 0 << "" << -1;
  }
  // Starts on index 1 (alpha). G chooses gamma (3), End chooses 3 and Home chooses 0, the empty
  // entry; Down, Up, Alt+Down and F4 open the list and leave index 1.
  void keysChooseWithTheListClosed() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, chosen);
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.combo));
    s.combo.setCurrentIndex(1);
    QList<int> seen;  // the index current whenever the handler runs
    connect(&s.combo, &LookupCombo::closedUp, this, [&] { seen << s.combo.currentIndex(); });
    QTest::keyClick(&s.combo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (chosen < 0) {
      QTRY_VERIFY(s.combo.view()->isVisible());
      QCOMPARE(s.combo.currentIndex(), 1);
      // Esc closes the opened list; the handler then runs once, on the unchanged index 1.
      QTest::keyClick(s.combo.view(), Qt::Key_Escape);
      QTRY_COMPARE(seen, QList<int>{1});
      return;
    }
    // A choosing key never opens the list.
    QVERIFY(!s.combo.view()->isVisible());
    QCOMPARE(s.combo.currentIndex(), chosen);
    QTRY_COMPARE(seen, QList<int>{chosen});  // once, after the choice
    test::processPostedEvents();
    QCOMPARE(seen.size(), 1);
  }

  void wheelLeavesTheChoice() {
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.combo));
    s.combo.setCurrentIndex(1);
    s.combo.setFocus();
    // Down, up and down again, 120 being one wheel notch; none of them may change the chosen index
    // or open the list.
    for (int delta : {-120, 120, -120}) {
      QWheelEvent wheel(QPointF(10, 10), s.combo.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&s.combo, &wheel);
    }
    QCOMPARE(s.combo.currentIndex(), 1);
    QVERIFY(!s.combo.view()->isVisible());
  }

  // hidePopup on a list that was never opened must not fire closedUp, even after the posted events
  // are handled.
  void noCloseUpWithoutAnOpenList() {
    LookupCombo combo;
    combo.setEntries({{1, "x"}});
    QSignalSpy closed(&combo, &LookupCombo::closedUp);
    combo.hidePopup();
    test::processPostedEvents();
    QCOMPARE(closed.count(), 0);
  }
};

QTEST_MAIN(TestLookupCombo)
#include "tst_LookupCombo.moc"
