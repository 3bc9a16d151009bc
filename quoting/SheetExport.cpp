#include "quoting/SheetExport.h"

#include <QFile>
#include <QFileInfo>

#include <QString>

#include "quoting/model/XlsxExport.h"
#include "ui/Dialogs.h"

namespace orv {

bool exportSheet(QWidget* parent, const Worksheet& sheet, bool confirmOverwrite) {
  const QString folder = lastExportFolder().isEmpty() ? databaseFolder() : lastExportFolder();
  QString file = Dialogs().saveFileName(parent, QString(), folder, QStringLiteral("Excel (*.xlsx);;All types (*)"),
                                        confirmOverwrite, QStringLiteral("xlsx"));
  if (file.isEmpty()) return false;
  // The dialog adds the suffix to a typed name; a name handed over without one gets it here.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xlsx");
  writeXlsx(sheet, QFile::encodeName(file).toStdString());
  lastExportFolder() = QFileInfo(file).absolutePath();
  Dialogs().message(parent, QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                    DialogIcon::Information);
  return true;
}

}  // namespace orv
