#pragma once
// Icons that cost nothing before the first window. Asked for the format of an image file,
// Qt loads every image format plugin, and the libraries behind them, to ask each one
// whether it reads the file: some milliseconds at start, for icons that a PNG reader
// reads at once or that are never drawn. So the program's own icons are read by Qt's
// built-in PNG reader, and the style reads the overflow arrow of a menu bar (which the
// menu bar asks for when it is created) only when the arrow is drawn.

#include <QIcon>
#include <QProxyStyle>
#include <QString>

namespace orv {

// The PNG file or resource at `path` as an icon, read by Qt's built-in PNG reader.
QIcon pngIcon(const QString& path);

// The application's style as it would be (the desktop's, or the one given with -style),
// with the overflow arrows of menu and tool bars read when first drawn. Set once, before
// the first window: QApplication::setStyle(new LazyIconStyle).
class LazyIconStyle : public QProxyStyle {
  Q_OBJECT
 public:
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace orv
