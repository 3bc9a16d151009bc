// "About": emblem, name, makers, rights notice, the compiled-in version, Close.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/MainWindow.h"
#include "app/about.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

// Reads the text of the label with the given object name.
QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

}  // namespace

class TestAbout : public WindowTest {
  Q_OBJECT

 private slots:
  // An empty compiled-in version shows as "Unknown"; any other text is shown unchanged.
  void GetAppVersion_data() {
    QTest::addColumn<QString>("compiled");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a version") << "1.0.2.147" << "1.0.2.147";
    QTest::newRow("none compiled in") << "" << "Unknown";
  }
  void GetAppVersion() {
    QFETCH(QString, compiled);
    QFETCH(QString, shown);
    QCOMPARE(TAboutForm::GetAppVersion(compiled), shown);
  }

  void showsWhatTheBoxIsAbout() {
    TAboutForm w;
    QCOMPARE(w.windowTitle(), QString("About"));
    QCOMPARE(labelText(w, "Label1"), QString("Orvalstrand"));
    QVERIFY(w.findChild<QLabel*>("Label1")->font().bold());
    QVERIFY(!labelText(w, "Label3").isEmpty());
    QVERIFY(labelText(w, "Label2").contains("Orvalstrand developers"));
    // A non-null pixmap means the emblem image was loaded.
    QVERIFY(!w.findChild<QLabel*>("Image1")->pixmap().isNull());
    // The build's own project version, as CMake knows it.
    QCOMPARE(labelText(w, "lbl_version"), QString("Version: " ORV_PROJECT_VERSION));
    QCOMPARE(helpKeywordFor(&w), QString("html/MainPage.html"));
    // No push button is default or autoDefault, so Enter presses none of them.
    for (auto* b : w.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
  }

  // A resize request larger by 300 by 100 pixels is ignored, and the title bar offers only the
  // close button.
  void keepsItsSize() {
    TAboutForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize size = w.size();
    w.resize(size + QSize(300, 100));
    QCOMPARE(w.size(), size);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  }

  // The menu entry opens the box, and Close ends it with the close result.
  void menuOpensItAndCloseEndsIt() {
    TWMain main;
    QAction* entry = main.findChild<QAction*>("M_About");
    QVERIFY(entry->isEnabled());
    int result = -1;
    // Triggering the entry blocks while the modal box runs, so the close click has to be queued
    // beforehand; the zero timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<TAboutForm*>(modal)) {
        box->findChild<QPushButton*>("btn_close")->click();
        // The result is read right after the click, while the box object still exists.
        result = box->result();
      } else if (modal) {
        modal->close();  // not the box: end it, the check below fails
      }
    });
    entry->trigger();
    QCOMPARE(result, int(mrClose));
    QVERIFY(dialogs().calls.empty());
  }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
