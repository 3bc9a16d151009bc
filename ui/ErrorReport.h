#pragma once
// The application's error report. No exception may leave a Qt slot or event handler:
// every handler body runs inside guarded(...), which shows the error and returns, and
// the program goes on. The handler guards itself, not its connection, so that a test
// calling the handler and a click take the same road.

#include <QString>
#include <exception>
#include <utility>

namespace orv {

// Shows `text` in the error report dialog.
void reportError(const QString& text);

// Runs `body`; an exception is reported and swallowed. Returns true when `body`
// finished without one.
template <class F>
bool guarded(F&& body) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (const std::exception& e) {
    reportError(QString::fromUtf8(e.what()));
  } catch (...) {
    reportError(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace orv
