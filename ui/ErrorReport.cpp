#include "ui/ErrorReport.h"

#include <QApplication>

#include "ui/Dialogs.h"

namespace orv {

void reportError(const QString& text) {
  // The report itself must never throw out of a handler.
  try {
    Dialogs().message(QApplication::activeWindow(), QStringLiteral("Error"), text, DialogIcon::Error);
  } catch (...) {
  }
}

}  // namespace orv
