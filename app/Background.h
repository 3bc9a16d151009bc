#pragma once
// The main window's background picture, painted rather than decoded: sky, two ridges, a
// band of water, the product's name and its line. It is drawn for the room it has,
// centred and scaled down keeping its proportions, never enlarged beyond its own size;
// so it stays sharp and costs no file to read at start.

#include <QSize>
#include <QWidget>

class QPainter;

namespace orv {

class BackgroundPicture : public QWidget {
  Q_OBJECT
 public:
  // The picture's own size.
  static constexpr QSize kSize{1500, 914};

  using QWidget::QWidget;

  // Where the picture stands in a room of the given size.
  static QRect placeIn(QSize room);
  // Paints the picture into `target` (in the painter's coordinates).
  static void paint(QPainter& painter, const QRect& target);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orv
