/*
 * Paints the window's background with QPainter alone, with no image file. placeIn picks a centred
 * rectangle with the picture's proportions and no larger than kSize. paint maps the picture's own
 * coordinates onto that rectangle and draws the sky, two ridges, the water and two lines of text.
 * paintEvent joins the two for the widget's current size.
 */
#include "app/Background.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace orv {
namespace {

// Everything below is placed in the picture's own 1500 x 914 coordinates.
constexpr double kWaterline = 820;

QFont pictureFont(int pixelSize, bool bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

QRect BackgroundPicture::placeIn(QSize room) {
  // scaled fits kSize into the room keeping its aspect ratio, and boundedTo caps the result at
  // kSize. So a 3000 x 3000 room still gives 1500 x 914, while a 750 x 1000 room gives 750 x 457.
  const QSize size = kSize.boundedTo(kSize.scaled(room, Qt::KeepAspectRatio));
  // Integer halving of the spare room centres the picture; in the 750 x 1000 room the top is (1000
  // - 457) / 2 = 271.
  return QRect(QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2), size);
}

void BackgroundPicture::paint(QPainter& p, const QRect& target) {
  // An empty target would give a zero scale, so nothing is drawn.
  if (target.isEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.translate(target.topLeft());
  // From here on every coordinate is in picture units, scaled separately on each axis to the
  // target's width and height.
  p.scale(double(target.width()) / kSize.width(), double(target.height()) / kSize.height());

  QLinearGradient sky(0, 0, 0, kWaterline);
  sky.setColorAt(0, QColor(244, 248, 251));
  sky.setColorAt(1, QColor(214, 228, 240));
  p.fillRect(QRectF(0, 0, kSize.width(), kWaterline), sky);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(188, 210, 227));
  p.drawPolygon(QPolygonF({{0, kWaterline}, {400, 560}, {760, 700}, {1100, 431}, {1500, 600}, {1500, kWaterline}}));
  p.setBrush(QColor(141, 177, 205));
  p.drawPolygon(QPolygonF({{0, kWaterline}, {301, 701}, {700, 760}, {1050, 601}, {1500, 720}, {1500, kWaterline}}));
  p.fillRect(QRectF(0, kWaterline, kSize.width(), kSize.height() - kWaterline), QColor(47, 111, 159));

  p.setPen(QColor(29, 78, 117));
  p.setFont(pictureFont(112, true));
  p.drawText(QPointF(110, 253), QStringLiteral("Orvalstrand"));
  p.setPen(QColor(61, 109, 146));
  p.setFont(pictureFont(42, false));
  p.drawText(QPointF(116, 337), QStringLiteral("Quotes, costs and margins"));
  p.restore();
}

void BackgroundPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, placeIn(size()));
}

}  // namespace orv
