// Icons read without the image format plugins: a PNG by the built-in reader, and the menu
// bar's overflow arrow when it is drawn, the same arrow as the style's own. The functions
// run in order: the last one draws the arrow, which may load the plugins.

#include <QtTest>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "ui/LazyIcons.h"

using namespace orv;

namespace {

// A 3 x 2 PNG, every pixel (200, 30, 40).
const QByteArray kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00"
                      "\x02\x08\x06\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x38"
                      "\x21\xa7\xf1\x1f\x86\x19\x90\x39\x00\x9e\x03\x0c\x4f\x76\x43\xcf\xf5\x00\x00\x00\x00\x49"
                      "\x45\x4e\x44\xae\x42\x60\x82",
                      74);

// Some image format plugin is loaded into this process.
bool imagePluginLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) qFatal("no /proc/self/maps");
  return maps.readAll().contains("/imageformats/");
}

// A main window with six menus, shown `width` pixels wide.
struct MenuWindow {
  QMainWindow window;
  QMenuBar* bar = new QMenuBar(&window);
  explicit MenuWindow(int width) {
    for (const char* title : {"Quote", "Base data", "Settings", "Help", "More", "Still more"}) bar->addMenu(title);
    window.setMenuBar(bar);
    window.resize(width, 80);
    window.show();
  }
  QToolButton* arrow() const { return bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")); }
};

}  // namespace

class TestLazyIcons : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QApplication::setStyle(new LazyIconStyle);
    QVERIFY(!imagePluginLoaded());
  }

  void pngReadWithoutPlugins() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kPng);
    file.close();
    const QImage image = pngIcon(path).pixmap(QSize(3, 2)).toImage();
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixelColor(2, 1), QColor(200, 30, 40));
    QVERIFY(pngIcon(dir.filePath(QStringLiteral("missing.png"))).isNull());
    QVERIFY(!imagePluginLoaded());
  }

  // The menus fit: the arrow is hidden and never read.
  void menuBarShownWithoutPlugins() {
    MenuWindow m(800);
    QVERIFY(QTest::qWaitForWindowExposed(&m.window));
    m.window.grab();
    QVERIFY(m.arrow());
    QVERIFY(!m.arrow()->isVisible());
    QVERIFY(!m.arrow()->icon().isNull());
    QVERIFY(!imagePluginLoaded());
  }

  // The menus do not fit: the arrow is drawn, the one the style itself has.
  void arrowIsTheStylesOwn() {
    MenuWindow m(120);
    QVERIFY(QTest::qWaitForWindowExposed(&m.window));
    QTRY_VERIFY(m.arrow()->isVisible());
    m.window.grab();
    const QStyle* base = qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle();
    const QImage own = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
    QVERIFY(!own.isNull());
    QCOMPARE(m.arrow()->icon().pixmap(16).toImage(), own);
    QCOMPARE(m.arrow()->icon().availableSizes(),
             base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).availableSizes());
  }
};

QTEST_MAIN(TestLazyIcons)
#include "tst_LazyIcons.moc"
