/*
 * Provides the program's dialog service. RealDialogs shows questions and notices through
 * QuestionDialog and file choices through QFileDialog. Dialogs() hands out whatever service sits
 * in one static slot, and setDialogService swaps that slot. The shorthands showMessage and
 * askNoYes go through the slot, so an installed service receives them as well. databaseFolder,
 * lastExportFolder and filterSuffix give file dialogs their starting folder and suffix.
 */
#include "ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Globals.h"

#include "ui/ModalResult.h"
#include "ui/QuestionDialog.h"

namespace orv {
namespace {

class RealDialogs final : public DialogService {
 public:
  int question(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon,
               const std::vector<DialogButton>& buttons) override {
    QuestionDialog dialog(parent, caption, text, icon, buttons);
    return dialog.ask();
  }
  void message(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon) override {
    // The single OK button is the default; whatever ask() returns is dropped, because a notice has
    // no answer.
    QuestionDialog dialog(parent, caption, text, icon, {{mrOK, QStringLiteral("OK"), true}});
    dialog.ask();
  }
  QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
  }
  QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                       bool confirmOverwrite, const QString& defaultSuffix, QString* selectedFilter) override {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // When confirmOverwrite is false, DontConfirmOverwrite is set, so choosing an existing file
    // asks nothing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // The dialog adds the suffix before its overwrite question, so the question is about
    // the file that will be written.
    dialog.setDefaultSuffix(defaultSuffix);
    // Picking a file type that names one suffix replaces the default suffix. A type naming none or
    // several keeps the last one: after "SVG picture (*.svg)", switching to "All types (*)" still
    // adds svg.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
      if (const QString suffix = filterSuffix(chosen); !suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    });
    // Cancelling returns empty and leaves *selectedFilter untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
  }
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::unique_ptr<DialogService>& current() {
  // Created on first use. The slot is never left empty, because setDialogService refills it with a
  // RealDialogs when handed null.
  static std::unique_ptr<DialogService> service = std::make_unique<RealDialogs>();
  return service;
}

}  // namespace

DialogService& Dialogs() { return *current(); }

std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service) {
  // The previous service is moved out before the slot is refilled, and returned so a test can put
  // it back.
  auto previous = std::move(current());
  current() = service ? std::move(service) : std::make_unique<RealDialogs>();
  return previous;
}

QString databaseFolder() {
  if (!GlobalSettings.hasDatabaseFile()) return QDir::homePath();
  return QFileInfo(QString::fromStdString(GlobalSettings.DataBaseDir)).absolutePath();
}

QString& lastExportFolder() {
  static QString folder;
  return folder;
}

QString filterSuffix(const QString& filter) {
  // Matches only one parenthesised "*.ext" at the very end of the filter. "Pictures (*.png *.jpg)"
  // and "All types (*)" give no match.
  static const QRegularExpression onePattern(QStringLiteral("\\(\\*\\.([^ *?()]+)\\)\\s*$"));
  const QRegularExpressionMatch m = onePattern.match(filter);
  return m.hasMatch() ? m.captured(1) : QString();
}

void showMessage(const QString& text) { Dialogs().message(nullptr, QString(), text, DialogIcon::None); }

int askNoYes(QWidget* parent, const QString& caption, const QString& text, DialogIcon icon) {
  return Dialogs().question(parent, caption, text, icon,
                            {{mrNo, QStringLiteral("No"), true}, {mrYes, QStringLiteral("Yes"), false}});
}

}  // namespace orv
