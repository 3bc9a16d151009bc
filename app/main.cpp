// Orvalstrand: costing manufacturing quotes.

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <csignal>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "ui/KeyboardRules.h"
#include "ui/LazyIcons.h"
#include "ui/TraceFlush.h"
#include "ui/WindowPlacement.h"

int main(int argc, char* argv[]) {
  // A closed standard output must not end the program (the trace writes to it).
  std::signal(SIGPIPE, SIG_IGN);

  QApplication::setApplicationName(QStringLiteral("Orvalstrand"));
  // --version and --help need no display; what is left once Qt has taken its own options
  // out must be empty.
  if (const auto status = orv::answerCommandLine(argc, argv, /*qtOptionsTaken=*/false)) return *status;
  QApplication app(argc, argv);
  // Qt has set the C library's locale from the environment. Numbers in files (the .xlsx
  // that libxlsxwriter writes with printf) must keep their point whatever the user's
  // locale, so the C library formats numbers as "C" does; the screen takes its decimal
  // separator from QLocale below, which this leaves alone.
  std::setlocale(LC_NUMERIC, "C");
  if (const auto status = orv::answerCommandLine(argc, argv, /*qtOptionsTaken=*/true)) return *status;
  // The trace is written in blocks; they go out whenever the program waits for the user
  // (and at exit).
  orv::flushTraceWhenWaiting();

  // core never relies on the C library's locale and takes the decimal separator from
  // here, once.
  const QString point = QLocale().decimalPoint();
  const char separator = point.size() == 1 ? point.at(0).toLatin1() : '.';
  orv::setDecimalSeparator(separator ? separator : '.');

  orv::installKeyboardRules();
  // Menu bars read their overflow arrow only when it is drawn.
  QApplication::setStyle(new orv::LazyIconStyle);

  orv::GlobalSettings.ConfigDir = orv::userConfigFolder();

  orv::TWMain window;
  orv::placeWindow(&window);
  window.show();
  // Test hook for the start-up benchmark: end once the first show's work has run and the
  // window is painted.
  if (qEnvironmentVariableIsSet("ORV_QUIT_AFTER_FIRST_SHOW"))
    QTimer::singleShot(0, &app, [&window] {
      window.load();
      while (!window.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      window.repaint();
      QCoreApplication::quit();
    });
  return app.exec();
}
