/*
 * Builds a modal question window: an optional style icon beside a wrapped, selectable plain-text
 * message, then a right-aligned row of buttons in the order given. Each button stores its result
 * in answer_ and accepts, and ask() resets answer_ to kDismissed before running the dialog, so Esc
 * or the close button report a dismissal. The window is fixed at its layout's size and placed
 * centred on its owner.
 */
#include "ui/QuestionDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ModalResult.h"
#include "ui/Openers.h"

namespace orv {
namespace {

QStyle::StandardPixmap pixmapFor(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Information: return QStyle::SP_MessageBoxInformation;
    case DialogIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case DialogIcon::Error: return QStyle::SP_MessageBoxCritical;
    case DialogIcon::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case DialogIcon::None: break;
  }
  // Reached only for DialogIcon::None, which the constructor never passes here because it skips
  // the icon for None.
  return QStyle::SP_CustomBase;
}

}  // namespace

QuestionDialog::QuestionDialog(QWidget* parent, const QString& caption, const QString& text,
                               DialogIcon icon, const std::vector<DialogButton>& buttons)
    : QDialog(parent), answer_(kDismissed) {
  // An empty caption falls back to the application's display name.
  setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
  keepOnlyCloseButton(this);
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  if (icon != DialogIcon::None) {
    auto* iconLabel = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(pixmapFor(icon), nullptr, this).pixmap(size, size));
    iconLabel->setAlignment(Qt::AlignTop);
    body->addWidget(iconLabel);
  }
  auto* textLabel = new QLabel(text, this);
  textLabel->setObjectName("text");
  textLabel->setTextFormat(Qt::PlainText);  // error texts carry file names, which may hold "<"
  textLabel->setWordWrap(true);
  textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  textLabel->setMinimumWidth(260);
  body->addWidget(textLabel, 1);
  outer->addLayout(body);

  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    // With autoDefault off, a button does not become the default just by taking focus, so Enter
    // presses only the button marked isDefault.
    button->setAutoDefault(false);
    button->setDefault(b.isDefault);
    if (b.isDefault) button->setFocus();
    const int result = b.result;
    // Setting answer_ before accept() is what lets ask() tell a pressed button from a reject().
    connect(button, &QPushButton::clicked, this, [this, result] {
      answer_ = result;
      accept();
    });
    row->addWidget(button);
  }
  outer->addLayout(row);
  setSizeGripEnabled(false);
  // The dialog takes its layout's size hint and cannot be resized, which placeWindow reads as a
  // form that fixes its size.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  placeWindow(this, CentreOn::Owner);
}

int QuestionDialog::ask() {
  // Reset so that a second ask() on the same dialog does not return the previous answer after a
  // dismissal.
  answer_ = kDismissed;
  exec();  // Esc and the close button reject() without touching answer_
  return answer_;
}

}  // namespace orv
