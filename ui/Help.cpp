/*
 * Turns help keywords into local page addresses and opens them. helpUrl strips the "html/" prefix,
 * splits off an anchor and resolves the page against helpFolder(). helpFolder prefers a test
 * override, then a folder beside the program, then the configured one, then the source tree.
 * showHelp checks that the page exists before asking the dialog service to open it, and reports
 * each failure as a message. Keywords are stored as a dynamic property on widgets, and
 * HelpKeyFilter answers F1 by walking from the focused widget up through its parents to the first
 * keyword.
 */
#include "ui/Help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"

namespace orv {
namespace {

constexpr char kPrefix[] = "html/";
constexpr char kKeywordProperty[] = "helpKeyword";

QString& folderOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QString helpFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  // Beside the installed program first (whatever prefix it was installed under), then
  // the configured prefix, then the source tree for a program run from its build tree.
  const QString besideProgram = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/../" ORV_DATA_SUBDIR "/orvalstrand/Help"));
  for (const QString& folder : {besideProgram, QStringLiteral(ORV_HELP_DIR)})
    if (QFileInfo(folder).isDir()) return folder;
  return QStringLiteral(ORV_SOURCE_HELP_DIR);
}

void setHelpFolder(const QString& folder) { folderOverride() = folder; }

QUrl helpUrl(const QString& keyword) {
  if (!keyword.startsWith(QLatin1String(kPrefix))) return {};
  // sizeof counts the terminating null, so this drops exactly the five prefix characters.
  // "html/Calc.html#x" leaves "Calc.html#x", with hash 9, page "Calc.html" and fragment "x".
  const QString rest = keyword.mid(int(sizeof kPrefix) - 1);
  const qsizetype hash = rest.indexOf('#');
  const QString page = hash < 0 ? rest : rest.left(hash);
  if (page.isEmpty()) return {};  // names no page: the folder itself is no help
  QUrl url = QUrl::fromLocalFile(QDir(helpFolder()).filePath(page));
  if (hash >= 0) url.setFragment(rest.mid(hash + 1));
  return url;
}

bool showHelp(const QString& keyword) {
  const QUrl url = helpUrl(keyword);
  if (url.isEmpty()) {
    Dialogs().message(nullptr, QStringLiteral("Help"), QStringLiteral("No help found for \"%1\".").arg(keyword),
                      DialogIcon::Error);
    return false;
  }
  // The file's existence is checked here, so a missing page gets its own message naming the file.
  if (!QFileInfo(url.toLocalFile()).isFile()) {
    Dialogs().message(nullptr, QStringLiteral("Help"),
                      QStringLiteral("Help page \"%1\" not found.").arg(url.toLocalFile()), DialogIcon::Error);
    return false;
  }
  if (!Dialogs().openUrl(url)) {
    Dialogs().message(nullptr, QStringLiteral("Help"),
                      QStringLiteral("No web browser could be started for \"%1\".").arg(url.toString()),
                      DialogIcon::Error);
    return false;
  }
  return true;
}

void setHelpKeyword(QWidget* widget, const QString& keyword) { widget->setProperty(kKeywordProperty, keyword); }

QString helpKeywordFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QString keyword = w->property(kKeywordProperty).toString();
    if (!keyword.isEmpty()) return keyword;
  }
  return {};
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
    return QObject::eventFilter(watched, event);
  // The first object that sees the key answers it; nothing else handles it.
  const QWidget* target = QApplication::focusWidget();
  // Without a focused widget, the watched object and then the active window serve as the starting
  // point of the keyword search.
  if (!target) target = qobject_cast<QWidget*>(watched);
  if (!target) target = QApplication::activeWindow();
  const QString keyword = helpKeywordFor(target);
  if (!keyword.isEmpty()) guarded([&] { showHelp(keyword); });
  // F1 is consumed even when no keyword is found, so no other handler sees it.
  return true;
}

}  // namespace orv
