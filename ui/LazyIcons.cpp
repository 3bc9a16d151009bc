/*
 * pngIcon reads one file with the PNG handler alone. LazyIconStyle hands every standard icon to
 * the proxied style except the tool bar extension arrows, whose icon engine asks the base style
 * for the real icon only on its first draw or size query and then reuses it.
 */
#include "ui/LazyIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>
#include <optional>

namespace orv {
namespace {

// A standard icon of `style`, asked for when the icon is first drawn or measured.
class DeferredStyleIcon final : public QIconEngine {
 public:
  DeferredStyleIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : style_(style), which_(which), direction_(direction) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  // Known without reading it: the style has the icon.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("orv-deferred-style-icon"); }
  // The copy takes the cached icon along if it has already been read.
  QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

 private:
  // Every override goes through here: the first call asks the style and caches the result; a style
  // already deleted leaves an empty icon cached.
  const QIcon& icon() {
    if (!icon_) {
      QStyleOption option;
      option.direction = direction_;
      icon_ = style_ ? style_->standardIcon(which_, &option) : QIcon();
    }
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  Qt::LayoutDirection direction_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon pngIcon(const QString& path) {
  QImageReader reader(path, "png");
  // Without detection the reader tries only the PNG handler, so no other format plugin is loaded.
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(standardIcon, option, widget);
  // Kept now, since the option is gone by the time the icon is drawn.
  const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
  // The base style, not this proxy, so the later lookup does not return another deferred icon.
  return QIcon(new DeferredStyleIcon(baseStyle(), standardIcon, direction));
}

}  // namespace orv
