// Where a window opens and how large: inside the screen's available area with its frame,
// at its form's size where that fits, and with every control reachable where it does not.

#include <QtTest>
#include <QDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "ui/WindowPlacement.h"

using namespace orv;

namespace {

// QWIDGETSIZE_MAX is Qt's value for "no limit", so a maximum of kFree leaves that direction
// unbounded.
constexpr int kFree = QWIDGETSIZE_MAX;
// A title bar of 28 pixels and borders of 4: the frame adds 8 to the width and 32 to the
// height.
const QMargins kFrame(4, 28, 4, 4);

const QRect kScreen1024(0, 0, 1024, 768);
const QRect kScreen1366(0, 0, 1366, 768);
const QRect kScreen1920(0, 0, 1920, 1080);

// A window of `form` whose controls need at least `contents`: a wide control with a
// button to its right, as in a window's top row; a dialog or a main window.
struct TestWindow {
  // Owns the whole widget tree. control and button are children reached through it and are deleted
  // with it.
  std::unique_ptr<QWidget> window;
  QWidget* control = nullptr;
  QPushButton* button = nullptr;
};

// `form` is the window's initial size. `contents` is the minimum of the wide control, so the
// layout's minimum can exceed the form. `fixed` pins the minimum and maximum sizes to the form.
TestWindow makeWindow(bool mainWindow, QSize form, QSize contents, bool fixed) {
  TestWindow t;
  t.control = new QWidget;
  t.control->setMinimumSize(contents);
  t.button = new QPushButton(QStringLiteral("Close"));
  auto* body = new QWidget;
  auto* layout = new QHBoxLayout(body);
  layout->addWidget(t.control, 1);
  layout->addWidget(t.button, 0, Qt::AlignTop);
  if (mainWindow) {
    auto* main = new QMainWindow;
    main->setCentralWidget(body);
    t.window.reset(main);
  } else {
    auto* dialog = new QDialog;
    auto* outer = new QVBoxLayout(dialog);
    // Zero margins let the body fill the dialog, matching a main window's central widget.
    outer->setContentsMargins(QMargins());
    outer->addWidget(body);
    t.window.reset(dialog);
  }
  t.window->resize(form);
  if (fixed) t.window->setFixedSize(form);
  return t;
}

// A window that places itself while it is being shown, as the windows that place
// themselves in their showEvent do. A plain window, which Qt does not centre by itself.
class PlacedOnShow : public QWidget {
 protected:
  void showEvent(QShowEvent* event) override {
    // Placement runs before the base class handles the show, so the window appears at its final
    // place and size.
    placeWindow(this);
    QWidget::showEvent(event);
  }
};

// Every control keeps the room it needs and can be reached: squeezed below their minimum,
// a layout's controls overlap and stick out of the window.
void verifyReachable(const TestWindow& t, QScrollArea* scroll) {
  // Overlapping geometries mean the layout was squeezed below its minimum.
  QVERIFY(!t.button->geometry().intersects(t.control->geometry()));
  // Under a scroll area, the controls must lie inside the scrolled widget rather than the visible
  // window.
  QWidget* holder = scroll ? scroll->widget() : t.window.get();
  for (const QWidget* c : {t.control, static_cast<QWidget*>(t.button)})
    QVERIFY(holder->rect().contains(QRect(c->mapTo(holder, QPoint()), c->size())));
  if (scroll) scroll->ensureWidgetVisible(t.button);
  // After scrolling to the button, every pixel of it must be visible, not merely part.
  QCOMPARE(t.button->visibleRegion(), QRegion(t.button->rect()));
}

}  // namespace

class TestWindowPlacement : public QObject {
  Q_OBJECT

 private slots:
  void placesInsideTheAvailableArea_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("contents");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("newMinimum");
    QTest::addColumn<QSize>("newMaximum");
    QTest::addColumn<bool>("scrolls");

    const QSize free(kFree, kFree);
    const QSize editor(1115, 873);  // a form that fixes its size
    const QSize small(700, 600);
    const QRect none;
    // Frame 1115+8 by 873+32 = 1123 x 905 exceeds 1024 x 768 both ways. The size becomes 1024-8 by
    // 768-32 = 1016 x 736, and a fixed form's minimum and maximum follow. The contents now need
    // scrolling.
    QTest::newRow("fixed, 1024 x 768: gives way in both directions")
        << kScreen1024 << editor << editor << editor << small << none << QRect(0, 0, 1024, 768)
        << QSize(1016, 736) << QSize(1016, 736) << QSize(1016, 736) << true;
    // The width 1123 fits and is centred at (1366-1123)/2 = 121.5, kept as 121. The height 905
    // does not fit and becomes 736.
    QTest::newRow("fixed, 1366 x 768: gives way in height only")
        << kScreen1366 << editor << editor << editor << small << none << QRect(121, 0, 1123, 768)
        << QSize(1115, 736) << QSize(1115, 736) << QSize(1115, 736) << true;
    // Both directions fit, so the window is centred at (1920-1123)/2 = 398 and (1080-905)/2 = 87,
    // with halves dropped.
    QTest::newRow("fixed, 1920 x 1080: keeps its size, centred")
        << kScreen1920 << editor << editor << editor << small << none << QRect(398, 87, 1123, 905) << editor
        << editor << editor << false;
    // Same frame as the row above, but the controls' 1200 x 900 exceed the 1115 x 873 form, so it
    // scrolls without any size change.
    QTest::newRow("fixed, fits, but its controls need more than the form")
        << kScreen1920 << editor << editor << editor << QSize(1200, 900) << none << QRect(398, 87, 1123, 905)
        << editor << editor << editor << true;

    const QSize worksheet(1678, 1011);
    const QSize least(600, 500);
    // A resizable window keeps its own minimum 600 x 500 and unbounded maximum. Only the opening
    // size shrinks to the area.
    QTest::newRow("resizable, 1024 x 768: shrinks to the area")
        << kScreen1024 << worksheet << least << free << small << none << QRect(0, 0, 1024, 768) << QSize(1016, 736)
        << least << free << true;
    QTest::newRow("resizable, 1366 x 768: shrinks to the area")
        << kScreen1366 << worksheet << least << free << small << none << QRect(0, 0, 1366, 768) << QSize(1358, 736)
        << least << free << true;
    // Frame 1686 x 1043 is centred at (1920-1686)/2 = 117 and (1080-1043)/2 = 18.
    QTest::newRow("resizable, 1920 x 1080: keeps its form's size")
        << kScreen1920 << worksheet << least << free << small << none << QRect(117, 18, 1686, 1043) << worksheet
        << least << free << false;
    // The frame height is 750+32 = 782 and exceeds 768, so the height becomes 736. The width 1008
    // fits at (1024-1008)/2 = 8.
    QTest::newRow("resizable, fits only without its title bar: shrinks")
        << kScreen1024 << QSize(1000, 750) << least << free << small << none << QRect(8, 0, 1008, 768)
        << QSize(1000, 736) << least << free << true;
    // 736+32 = 768 exactly fills the area, so no shrinking or scrolling happens.
    QTest::newRow("resizable, fits with its title bar")
        << kScreen1024 << QSize(1000, 736) << least << free << small << none << QRect(8, 0, 1008, 768)
        << QSize(1000, 736) << least << free << false;

    const QSize large(1200, 800);
    const QSize largest(1500, 900);
    // A minimum of 1200 x 800 cannot fit, so it drops to the largest size that does, 1016 x 736.
    // The maximum 1500 x 900 is left as it was.
    QTest::newRow("minimum above the screen is lowered to it")
        << kScreen1024 << large << large << largest << small << none << QRect(0, 0, 1024, 768) << QSize(1016, 736)
        << QSize(1016, 736) << largest << true;
    // Frame 1208 x 832 fits and centres at 356, 124. The minimum stays at the form's size.
    QTest::newRow("minimum that fits stays")
        << kScreen1920 << large << large << largest << small << none << QRect(356, 124, 1208, 832) << large << large
        << largest << false;

    // An area starting at y 32 with height 736: 726+32 = 758 exceeds it, so the height becomes 704
    // and the top sits at 32. The width 1179 centres at 93.
    QTest::newRow("area below a panel")
        << QRect(0, 32, 1366, 736) << QSize(1171, 726) << least << free << small << none
        << QRect(93, 32, 1179, 736) << QSize(1171, 704) << least << free << true;
    // Same numbers as the 1366-wide row, shifted by the second screen's left edge: 1920+121 =
    // 2041.
    QTest::newRow("area of a second screen")
        << QRect(1920, 0, 1366, 768) << editor << editor << editor << small << none
        << QRect(2041, 0, 1123, 768) << QSize(1115, 736) << QSize(1115, 736) << QSize(1115, 736) << true;

    const QSize box(300, 200);
    // The owner's centre is (300, 250). The 308 x 232 frame is placed at 300-154 = 146 and 250-116
    // = 134.
    QTest::newRow("centred on its owner")
        << kScreen1024 << box << box << box << QSize(100, 100) << QRect(100, 100, 400, 300)
        << QRect(146, 134, 308, 232) << box << box << box << false;
    // Centring on (912, 684) would place the frame at 758, 568 and run past 1024 x 768. It is
    // pushed back to 1024-308 = 716 and 768-232 = 536.
    QTest::newRow("centred on an owner at the corner, kept inside")
        << kScreen1024 << box << box << box << QSize(100, 100) << QRect(800, 600, 224, 168)
        << QRect(716, 536, 308, 232) << box << box << box << false;

    // Only the width is pinned: minimum height 0, maximum free. The 616 x 142 frame centres at
    // 204, 313.
    QTest::newRow("width fixed, height free")
        << kScreen1024 << QSize(608, 110) << QSize(608, 0) << QSize(608, kFree) << QSize(500, 100) << none
        << QRect(204, 313, 616, 142) << QSize(608, 110) << QSize(608, 0) << QSize(608, kFree) << false;
    // The pinned width 1200+8 exceeds 1024, so width, minimum width and maximum width all become
    // 1016. The free height stays 300 and centres at (768-332)/2 = 218.
    QTest::newRow("fixed width above the screen gives way, height free")
        << kScreen1024 << QSize(1200, 300) << QSize(1200, 0) << QSize(1200, kFree) << QSize(500, 100) << none
        << QRect(0, 218, 1024, 332) << QSize(1016, 300) << QSize(1016, 0) << QSize(1016, kFree) << true;
  }
  void placesInsideTheAvailableArea() {
    QFETCH(QRect, available);
    QFETCH(QSize, form);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QSize, contents);
    QFETCH(QRect, owner);
    // placement is computed from the given rectangles and sizes alone. With a fixed kFrame, the
    // expected numbers do not depend on the window manager.
    const Placement p = placement({available, kFrame, form, minimum, maximum, contents, owner});
    QTEST(p.frame, "frame");
    QTEST(p.size, "size");
    QTEST(p.minimum, "newMinimum");
    QTEST(p.maximum, "newMaximum");
    QTEST(p.scrolls, "scrolls");
  }

  // On the test screen (800 x 800) a window too large for it opens inside it, its contents
  // in a scroll area; scroll bars show where the controls need more room than is left.
  void windowOpensWithEveryControlReachable_data() {
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QSize>("contents");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("scrollBars");
    // Every form here is larger than the 800 x 800 test screen, so each row gets a scroll area.
    // The scrollBars column says whether bars must also show.
    QTest::newRow("fixed dialog, controls can shrink") << false << QSize(1115, 873) << QSize(300, 200) << true << false;
    QTest::newRow("fixed dialog, controls too wide") << false << QSize(1115, 873) << QSize(1000, 600) << true << true;
    QTest::newRow("fixed dialog, controls too tall") << false << QSize(700, 900) << QSize(600, 850) << true << true;
    QTest::newRow("resizable dialog, controls cannot shrink")
        << false << QSize(1678, 1011) << QSize(900, 700) << false << true;
    QTest::newRow("main window, controls cannot shrink")
        << true << QSize(1000, 700) << QSize(900, 700) << false << true;
  }
  void windowOpensWithEveryControlReachable() {
    QFETCH(bool, mainWindow);
    QFETCH(QSize, form);
    QFETCH(QSize, contents);
    QFETCH(bool, fixed);
    QFETCH(bool, scrollBars);
    TestWindow t = makeWindow(mainWindow, form, contents, fixed);
    placeWindow(t.window.get());
    t.window->show();
    // The geometry and frame margins are read only after the window is exposed, once the platform
    // has mapped it.
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    const QRect area = t.window->screen()->availableGeometry();
    // The whole frame, not just the client area, must lie inside the available area.
    QVERIFY(area.contains(t.window->geometry().marginsAdded(frameMargins(t.window.get()))));
    auto* scroll = t.window->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible(), scrollBars);
    verifyReachable(t, scroll);
  }

  // Contents that grow after the window has opened (a page added to a tab, say) get scroll
  // bars then.
  void contentsThatGrowLaterStayReachable() {
    TestWindow t = makeWindow(false, QSize(1115, 873), QSize(300, 200), true);
    placeWindow(t.window.get());
    t.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    auto* scroll = t.window->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // The control grows after the window has opened. QTRY_VERIFY waits because the layout settles
    // through queued events.
    t.control->setMinimumSize(600, 1000);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    verifyReachable(t, scroll);
  }

  void windowThatFitsKeepsItsSizeAndIsCentred_data() {
    QTest::addColumn<bool>("inShowEvent");
    QTest::newRow("placed before the show") << false;
    QTest::newRow("placed while being shown") << true;
  }
  void windowThatFitsKeepsItsSizeAndIsCentred() {
    QFETCH(bool, inShowEvent);
    // The same check runs with placement done before show() and with placement done inside
    // showEvent.
    std::unique_ptr<QWidget> d(inShowEvent ? new PlacedOnShow : new QWidget);
    d->resize(400, 300);
    if (!inShowEvent) placeWindow(d.get());
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->size(), QSize(400, 300));
    // A window that fits is not wrapped in a scroll area.
    QVERIFY(!d->findChild<QScrollArea*>());
    const QPoint offset = d->frameGeometry().center() - d->screen()->availableGeometry().center();
    // Two pixels allow for the halves dropped when centring.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
  }

  void windowCentresOnItsOwner() {
    QWidget owner;
    owner.setGeometry(40, 60, 500, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // A parent plus Qt::Window makes a separate top-level window that has an owner.
    QWidget d(&owner, Qt::Window);  // a plain window: Qt does not centre it by itself
    d.resize(200, 100);
    placeWindow(&d, CentreOn::Owner);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QPoint offset = d.frameGeometry().center() - owner.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
  }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
