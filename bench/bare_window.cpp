// The yardstick of the start-up benchmark: a bare main window, shown, then the program
// ends as Orvalstrand does under its start-up test hook.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(966, 552);
  window.show();
  QTimer::singleShot(0, &app, [&window] {
    while (!window.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.repaint();
    QCoreApplication::quit();
  });
  return app.exec();
}
