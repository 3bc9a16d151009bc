#include "app/about.h"

#include "app/Resources.h"

#include <QIcon>

#include "ui/Help.h"
#include "ui/LazyIcons.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_about.h"

namespace orv {

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutForm>()) {
  initAppResources();
  ui->setupUi(this);
  keepOnlyCloseButton(this);
  setHelpKeyword(this, kHelpKeyword);

  ui->Image1->setPixmap(pngIcon(QStringLiteral(":/orvalstrand-64.png")).pixmap(48, 48));
  QFont name = ui->Label1->font();
  name.setPixelSize(15);
  name.setBold(true);
  ui->Label1->setFont(name);
  // ORV_VERSION is the project version given to CMake.
  ui->lbl_version->setText(QStringLiteral("Version: ") + GetAppVersion(QStringLiteral(ORV_VERSION)));

  // 550 wide (set in the form), the height that the content needs; neither changes.
  setFixedHeight(sizeHint().height());
  placeWindow(this, CentreOn::Owner);
  connect(ui->btn_close, &QPushButton::clicked, this, [this] { done(mrClose); });
}

TAboutForm::~TAboutForm() = default;

QString TAboutForm::GetAppVersion(const QString& versionText) {
  return versionText.isEmpty() ? QStringLiteral("Unknown") : versionText;
}

}  // namespace orv
