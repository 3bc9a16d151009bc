#include "ui/TraceFlush.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QVariant>

#include "core/DebugTrace.h"

namespace orv {

void flushTraceWhenWaiting() {
  // The dispatcher of the user-interface thread, which every event loop of it, modal
  // dialogs included, waits in.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
  if (!dispatcher || dispatcher->property("orvFlushesTrace").toBool()) return;
  dispatcher->setProperty("orvFlushesTrace", true);
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { flushTrace(); });
}

}  // namespace orv
