/*
 * Runs the dump script under python3 and parses its standard output as one JSON object; a script
 * that fails or runs past sixty seconds ends the test program.
 */
#include "tests/quoting/model/XlsxReadBack.h"

#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QtGlobal>

namespace orv::test {

QJsonObject readBack(const std::string& file) {
  QProcess python;
  python.start(ORV_PYTHON3, {ORV_XLSX_DUMP, QString::fromStdString(file)});
  if (!python.waitForFinished(60000) || python.exitCode() != 0)
    qFatal("xlsx_dump.py failed: %s", python.readAllStandardError().constData());
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

}  // namespace orv::test
