#pragma once
// What the chart windows ("Quote Chart", "Scenario Chart", "Scenario Comparison") share:
// the chart over the window, in a scroll area once its bars need more room than the
// window has, and "Save Picture" and "Close" below it; the window's placement, its help
// page on F1, Esc to close. And how every chart looks: one colour per cost element (by its
// place in the global order), number axes labelled through NumberText with the currency in
// their title, a legend, texts beside the bars that keep their place when the window is
// resized, and a labelled gap or empty state where there is nothing to draw.
//
// A window derives from it, hands its widgets over (setUp) and draws its data with the
// helpers below; it never computes a figure itself (quoting/model/ChartData does).

#include <QDialog>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>
#include <vector>

#include "quoting/model/Worksheet.h"

class QAbstractSeries;
class QBarSet;
class QChart;
class QChartView;
class QColor;
class QGraphicsSimpleTextItem;
class QPushButton;
class QValueAxis;

namespace orv {

// The shared widgets of a chart window's form.
struct ChartWidgets {
  QChartView* ChartView = nullptr;
  QPushButton* btn_SavePicture = nullptr;
  QPushButton* btn_Close = nullptr;
};

template <class Form>
ChartWidgets chartWidgets(Form& ui) {
  return {ui.ChartView, ui.btn_SavePicture, ui.btn_Close};
}

// The colour of a cost element in every chart, by its place in the global order: ten
// colours that tell apart well, then further hues spread around the circle.
QColor costElementColour(std::size_t colourIndex);

// A figure as the sheet shows it.
QString chartNumber(double value, NumberStyle style);

// The value axis's title: "Amount" with the currencies of the figures ("Amount (EUR)").
QString amountTitle(const std::vector<std::string>& currencies);

// Where a label stands beside its point; Upright: centred on it, reading upwards.
enum class LabelSide { Right, Left, Above, Below, Centre, Upright };

struct StackedChartData;

// Names of the categories of an axis, which must differ: a name that came before gets
// zero-width spaces appended, so two quotes of one name keep a bar each.
QStringList uniqueCategories(const QStringList& names);

class ChartWindow : public QDialog {
  Q_OBJECT
 public:
  ~ChartWindow() override;

  // "Save Picture": asks for a file and writes the chart there as it is shown, a .png
  // picture of the chart's size or a .svg drawing. The name's suffix (.png or .svg)
  // decides, else the file type chosen in the dialog, whose suffix is added. An existing
  // file is replaced only once the new one is complete; a failed write keeps it and is
  // reported with its reason. Guarded.
  void btn_SavePictureClick();

  QChart* chart() const;
  QChartView* chartView() const { return widgets_.ChartView; }
  // The texts beside the bars and in the plot area, in the order they were added.
  QStringList labelTexts() const;

  // The picture file types offered.
  static constexpr const char* kPictureFilter = "PNG picture (*.png);;SVG picture (*.svg)";

 protected:
  explicit ChartWindow(QWidget* parent);

  // Takes the form's widgets, wires them and sets the help keyword; called once by the
  // window's constructor.
  void setUp(const ChartWidgets& widgets, const char* helpKeyword);

  // Starts the chart afresh with its title (the previous chart goes with everything on it).
  QChart* newChart(const QString& title);
  // A value axis over [min, max] with 0 in it and room on the side(s) where texts stand
  // beside bars; its labels are NumberText's, in `style`, `title` below it.
  QValueAxis* addValueAxis(double min, double max, const QString& title, NumberStyle style, Qt::Alignment side,
                           double roomBelow, double roomAbove);
  // A text beside a point (in the values of `series`), kept there as the chart is resized.
  QGraphicsSimpleTextItem* addLabel(const QString& text, QAbstractSeries* series, QPointF at, LabelSide side);
  // A text in the middle of the plot area: the chart's empty state.
  QGraphicsSimpleTextItem* addNote(const QString& text);
  // A bar's hover shows `texts`[index] as its tooltip.
  void setToolTips(QBarSet* set, QStringList texts);
  // One stacked bar per bar of the figures, a segment per cost element in its colour; the
  // revenue as a marker on each bar, the margin in a label above it, and with
  // `marginAxis` the margin as a share of the revenue on a second axis; a bar's gap as
  // an upright text in its place, and the empty state in the plot area.
  void drawStacked(const StackedChartData& figures, bool marginAxis);
  // The room the chart needs for `bars` bars across (Qt::Vertical: rows of horizontal
  // bars): the view grows beyond the window and scrolls when they need more.
  void setBarRoom(int bars, Qt::Orientation orientation);

  void showEvent(QShowEvent* event) override;

 private:
  struct Label {
    QGraphicsSimpleTextItem* Item;
    QAbstractSeries* Series;  // null: the note in the middle of the plot area
    QPointF At;
    LabelSide Side;
  };
  void placeLabels();
  void savePicture(const QString& fileName, bool svg);

  ChartWidgets widgets_;
  std::vector<Label> labels_;
  bool shown_ = false;
};

}  // namespace orv
