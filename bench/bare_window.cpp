// The yardstick of the start-up benchmark: a bare main window, shown, then the program
// ends as Orvalstrand does under its start-up test hook.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(966, 552);
  window.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}
