#include "quoting/SheetExport.h"

#include <QString>

#include "quoting/model/XlsxExport.h"
#include "ui/Dialogs.h"

namespace orv {

bool exportSheet(QWidget* parent, const Worksheet& sheet, bool confirmOverwrite) {
  const QString file = Dialogs().saveFileName(parent, QString(), QString(),
                                              QStringLiteral("Excel (*.xlsx);;All types (*)"), confirmOverwrite,
                                              QStringLiteral("xlsx"));
  if (file.isEmpty()) return false;
  writeXlsx(sheet, file.toStdString());
  Dialogs().message(parent, QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                    DialogIcon::Information);
  return true;
}

}  // namespace orv
