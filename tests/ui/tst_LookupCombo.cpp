// The pick-only lookup combo: its handler runs on every close of its list, and nothing
// else changes its choice.

#include <QtTest>
#include <QAbstractItemView>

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
};

QTEST_MAIN(TestLookupCombo)
#include "tst_LookupCombo.moc"
