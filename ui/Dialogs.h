#pragma once
// Every message, question, file dialog and browser opening of the program goes through
// this service, so that tests can install a scripted fake and no test shows a real
// modal dialog.

#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

class QWidget;

namespace orv {

enum class DialogIcon { None, Information, Warning, Error, Confirmation };

struct DialogButton {
  int result;      // the modal result handed back when this button is pressed
  QString caption;
  bool isDefault = false;
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // A question with its buttons in the given order and the given default. Returns the
  // pressed button's result, or kDismissed for Esc or the window's close button.
  virtual int question(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon,
                       const std::vector<DialogButton>& buttons) = 0;
  // A notice with the single button "OK". An empty caption shows the application title.
  virtual void message(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon) = 0;
  // File dialogs; an empty result means cancelled. A save dialog adds `defaultSuffix`
  // (without its dot) to a name typed without one, before it asks about overwriting; once
  // the user picks a file type that names one suffix ("SVG picture (*.svg)"), that type's
  // suffix is added instead. `selectedFilter`, when given, gets the file type chosen.
  virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter, bool confirmOverwrite,
                               const QString& defaultSuffix = QString(), QString* selectedFilter = nullptr) = 0;
  // Opens an address in the user's browser; false when no browser could be started.
  virtual bool openUrl(const QUrl& url) = 0;
};

// The service in force; the real one unless a test has installed another.
DialogService& Dialogs();
// Installs `service` (nullptr restores the real one). Returns the previous one.
std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service);

// The folder a file dialog starts in: that of the current database file, or the user's
// home folder when there is none (never the folder the program was started from).
QString databaseFolder();
// The folder of the last file an export wrote in this session (a workbook, a picture);
// empty before the first. The next export's dialog starts there.
QString& lastExportFolder();
// The suffix of a file type that names one ("SVG picture (*.svg)" gives "svg"); empty for
// one that names none or several ("All types (*)").
QString filterSuffix(const QString& filter);

// Shorthands for the common forms.
void showMessage(const QString& text);  // a plain message with the application title
// "No" (the default) and "Yes"; returns mrNo, mrYes or kDismissed.
int askNoYes(QWidget* parent, const QString& caption, const QString& text,
             DialogIcon icon = DialogIcon::Confirmation);

}  // namespace orv
