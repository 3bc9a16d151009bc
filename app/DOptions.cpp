/*
 * Dialog that edits GlobalSettings.DataBaseDir. The edit starts with the set file, or the home
 * folder. The browse button writes a chosen file to the settings at once. Save Changes writes
 * whatever the edit holds and closes with mrOK. Cancel, Esc and the close button all close with
 * mrCancel.
 */
#include "app/DOptions.h"

#include <QDir>

#include "core/Globals.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_DOptions.h"

namespace orv {

TOptions::TOptions(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TOptions>()) {
  ui->setupUi(this);
  keepOnlyCloseButton(this);
  setHelpKeyword(this, kHelpKeyword);
  // 608 wide (set in the form), the height that the content needs; neither changes.
  setFixedHeight(sizeHint().height());
  placeWindow(this, CentreOn::Owner);

  // Without a set file, the edit starts with the home folder and a trailing slash, ready for a
  // name to be typed.
  ui->ed_FileName->setText(GlobalSettings.hasDatabaseFile() ? QString::fromStdString(GlobalSettings.DataBaseDir)
                                                            : QDir::homePath() + '/');

  connect(ui->btn_file, &QPushButton::clicked, this, &TOptions::btn_fileClick);
  connect(ui->SaveChanges, &QPushButton::clicked, this, &TOptions::SaveChangesClick);
  connect(ui->CancelChanges, &QPushButton::clicked, this, &TOptions::CancelChangesClick);
}

TOptions::~TOptions() = default;

QString TOptions::fileName() const { return ui->ed_FileName->text(); }

void TOptions::btn_fileClick() {
  guarded([this] {
    try {
      const QString chosen = Dialogs().openFileName(this, QString(), databaseFolder(), QString());
      // An empty result, when the file dialog is dismissed, leaves both the edit and the settings
      // as they were.
      if (chosen.isEmpty()) return;
      ui->ed_FileName->setText(chosen);
      GlobalSettings.DataBaseDir = chosen.toStdString();
      GlobalSettings.WriteIni();  // stored at once, before "Save Changes"
    } catch (...) {
      // Any exception from the file dialog or the settings write ends here as this message, so
      // guarded never sees it.
      showMessage(QStringLiteral("Opendialog failed"));
    }
  });
}

void TOptions::SaveChangesClick() {
  guarded([this] {
    GlobalSettings.DataBaseDir = fileName().toStdString();
    GlobalSettings.WriteIni();
    // done comes after WriteIni, so a throwing write skips it and the dialog stays open.
    done(mrOK);
  });
}

void TOptions::CancelChangesClick() { done(mrCancel); }

void TOptions::reject() { done(mrCancel); }

}  // namespace orv
