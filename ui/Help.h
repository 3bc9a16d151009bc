#pragma once
// Help keywords. A keyword such as "html/CalculationCenters.html#calcname" names a page
// of the help folder (the "html/" prefix dropped) and an optional anchor; the page
// opens in the user's browser. F1 asks for the keyword of the focused control, else of
// its window.

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace orv {

// The installed help folder, or the source tree's help/ when running from the build
// tree without an installed one.
QString helpFolder();
void setHelpFolder(const QString& folder);  // tests

// The page address of a keyword; empty when the keyword lacks the "html/" prefix or
// names no page after it.
QUrl helpUrl(const QString& keyword);

// Opens the keyword's page; a missing page gives a message. Returns true when the
// browser was asked to open it.
bool showHelp(const QString& keyword);

// The keyword of a control or window, and the one that F1 uses for `widget`: its own,
// else the nearest one of its parents.
void setHelpKeyword(QWidget* widget, const QString& keyword);
QString helpKeywordFor(const QWidget* widget);

// Application-wide F1 handling; installed once by the main window.
class HelpKeyFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orv
