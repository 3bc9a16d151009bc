#pragma once
// "About": the program's emblem, name, makers, rights notice and the version it was
// built as.

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutForm;
}

namespace orv {

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* parent = nullptr);
  ~TAboutForm() override;

  // The version to show for the version text compiled into the program: that text, or
  // "Unknown" when the build gave none.
  static QString GetAppVersion(const QString& versionText);

  static constexpr const char* kHelpKeyword = "html/MainPage.html";

 private:
  std::unique_ptr<Ui::TAboutForm> ui;
};

}  // namespace orv
