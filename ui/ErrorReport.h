#pragma once
// The application's error report. No exception may leave a Qt slot or event handler:
// every handler body runs inside guarded(...), which shows the error and returns, and
// the program goes on.

#include <QObject>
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

// Connects `signal` of `sender` to the handler `handler` of `receiver`, run inside
// guarded(); the signal's arguments are not passed on.
template <class Sender, class Signal, class Receiver>
void connectGuarded(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)()) {
  QObject::connect(sender, signal, receiver, [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}

}  // namespace orv
