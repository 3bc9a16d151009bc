/*
 * Draws the charts of the chart windows and saves them as pictures. A derived window calls setUp
 * once, which wires the buttons and installs an empty chart; each drawing then starts with
 * newChart, which replaces the view's chart and forgets the labels whose items belonged to the old
 * one. Axes come from addValueAxis, and texts from addLabel or addNote, which keep a series and a
 * value point so that placeLabels can map them to pixels again whenever the plot area changes.
 * drawStacked builds a whole cost chart from these helpers, and Save Picture renders the view into
 * memory before writing the file.
 */
#include "quoting/ChartWindow.h"

#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgGenerator>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <string_view>

#include <QBarCategoryAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>

#include "core/Errors.h"
#include "core/FileReplacement.h"
#include "quoting/model/ChartData.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/Openers.h"

namespace orv {
namespace {

// Room per bar: a row of a horizontal bar, a column of a vertical one; and what the title,
// the legend and an axis take besides.
constexpr int kBarRow = 26;
// With these figures, 10 bars side by side need a minimum width of 10 × 96 + 190 = 1150 pixels
// (see setBarRoom).
constexpr int kBarColumn = 96;
constexpr int kChartChrome = 190;
// Pixels between a text and its point for the Right, Left, Above and Below sides; Centre and
// Upright use no gap.
constexpr int kLabelGap = 4;
// addValueAxis divides the padded span by this to get a raw step, which niceStep only ever rounds
// up, so an axis has at most about this many intervals.
constexpr int kAxisSteps = 6;

// A step of 1, 2, 2.5 or 5 times a power of ten near `raw`, no finer than `finest`.
double niceStep(double raw, double finest) {
  // Raising raw to finest first keeps log10 away from zero, because finest is always positive.
  raw = std::max(raw, finest);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  // Worked example: raw 37 gives power 10 and m 3.7, so mantissa 5 and a step of 50; raw 7 gives m
  // 7, mantissa 10 and a step of 10.
  const double mantissa = m <= 1 ? 1 : m <= 2 ? 2 : m <= 2.5 ? 2.5 : m <= 5 ? 5 : 10;
  return std::max(mantissa * power, finest);
}

// The finest step whose labels still differ in a style.
double finestStep(NumberStyle style) {
  switch (style) {
    case NumberStyle::Amount2: return 0.01;
    case NumberStyle::Share: return 0.0001;  // 0.01 %
    // Any other style falls back to the share's step.
    default: return 0.0001;
  }
}

}  // namespace

QColor costElementColour(std::size_t colourIndex) {
  static const QColor first[] = {QColor(0x4E79A7), QColor(0xF28E2B), QColor(0xE15759), QColor(0x76B7B2),
                                 QColor(0x59A14F), QColor(0xEDC948), QColor(0xB07AA1), QColor(0xFF9DA7),
                                 QColor(0x9C755F), QColor(0xBAB0AC)};
  constexpr std::size_t kFirst = std::size(first);
  // Indices 0 to 9 take the fixed list; every later index is computed, so there is no upper limit.
  if (colourIndex < kFirst) return first[colourIndex];
  // The golden angle keeps every next hue far from the ones before; three shades more.
  const std::size_t k = colourIndex - kFirst;
  // Worked example: index 10 gives k 0, hue 0.11, saturation 0.55 and value 0.85; index 11 gives k
  // 1, hue 0.728, saturation 0.7 and value 0.65; the three shades repeat every three indices.
  const double hue = std::fmod(0.11 + static_cast<double>(k) * 0.618033988749895, 1.0);
  static const double value[] = {0.85, 0.65, 0.95};
  static const double saturation[] = {0.55, 0.7, 0.4};
  return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation[k % 3]),
                          static_cast<float>(value[k % 3]));
}

QString chartNumber(double value, NumberStyle style) {
  return QString::fromStdString(Worksheet::numberText(value, style));
}

QStringList uniqueCategories(const QStringList& names) {
  QStringList out;
  for (const QString& name : names) {
    // Each name is checked against every earlier output, not just earlier inputs: A, A, B, A
    // becomes A, A plus one zero-width space, B, A plus two.
    QString unique = name;
    while (out.contains(unique)) unique += QChar(0x200B);
    out << unique;
  }
  return out;
}

QString amountTitle(const std::vector<std::string>& currencies) {
  QStringList names;
  for (const std::string& c : currencies)
    if (!c.empty()) names << QString::fromStdString(c);
  // Empty codes are dropped and the rest are joined in order, without removing repeats: {EUR, "",
  // USD} gives "Amount (EUR, USD)", {EUR, EUR} gives "Amount (EUR, EUR)", and no codes give
  // "Amount".
  return names.isEmpty() ? QStringLiteral("Amount") : QStringLiteral("Amount (%1)").arg(names.join(QStringLiteral(", ")));
}

ChartWindow::ChartWindow(QWidget* parent) : QDialog(parent) {}

ChartWindow::~ChartWindow() = default;

void ChartWindow::setUp(const ChartWidgets& widgets, const char* helpKeyword) {
  // widgets_ must be stored first, because every call below and chart() reach the view through it.
  widgets_ = widgets;
  setHelpKeyword(this, helpKeyword);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  withoutDefaultButtons(this);
  widgets_.ChartView->setRenderHint(QPainter::Antialiasing);
  widgets_.ChartView->setFocusPolicy(Qt::NoFocus);  // nothing in it takes a key
  connect(widgets_.btn_SavePicture, &QPushButton::clicked, this, [this] { btn_SavePictureClick(); });
  connect(widgets_.btn_Close, &QPushButton::clicked, this, &QDialog::reject);
  // Installs an untitled chart with this window's settings and its plotAreaChanged link before any
  // drawing, replacing the view's own.
  newChart(QString());
}

void ChartWindow::showEvent(QShowEvent* event) {
  // Only the first show places the window; later shows leave it where it is.
  if (!shown_) placeWindow(this);
  shown_ = true;
  QDialog::showEvent(event);
}

QChart* ChartWindow::chart() const { return widgets_.ChartView->chart(); }

QStringList ChartWindow::labelTexts() const {
  QStringList texts;
  for (const Label& l : labels_) texts << l.Item->text();
  return texts;
}

// ---- drawing

QChart* ChartWindow::newChart(const QString& title) {
  labels_.clear();  // their items go with the old chart
  auto* chart = new QChart;
  chart->setTitle(title);
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  chart->setTitleFont(titleFont);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  // Each chart gets its own connection, which goes away when that chart is deleted.
  connect(chart, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
  QChart* old = widgets_.ChartView->chart();
  widgets_.ChartView->setChart(chart);
  // setChart releases the chart it replaces rather than deleting it, so it is deleted here, and
  // with it the items of the old labels.
  delete old;
  // Drops the minimum size that setBarRoom gave the previous chart, so the next drawing starts
  // from none.
  widgets_.ChartView->setMinimumSize(0, 0);
  return chart;
}

QValueAxis* ChartWindow::addValueAxis(double min, double max, const QString& title, NumberStyle style,
                                      Qt::Alignment side, double roomBelow, double roomAbove) {
  // The range always contains 0, so bars start at the axis origin. Only when both ends are 0 are
  // low and high equal; they then get a span of 1, or 0.01 for shares.
  double low = std::min(0.0, min), high = std::max(0.0, max);
  if (low == high) high = low + (style == NumberStyle::Share ? 0.01 : 1.0);
  const double span = high - low;
  // The room values are fractions of the span: a span of 340 with roomAbove 0.18 adds 61.2 on top.
  low -= span * roomBelow;
  high += span * roomAbove;
  // Worked example with finest 0.01: low 0 and high 401.2 give a raw step of 66.87, rounded to
  // 100. first is 0 and last is 500, the start is -0.0001, and the axis has six ticks labelled 0
  // to 500.
  const double step = niceStep((high - low) / kAxisSteps, finestStep(style));
  const double first = std::ceil(low / step) * step;
  // last is rounded up, so the top tick lies at or above high and the axis ends on a labelled
  // tick.
  const double last = std::ceil(high / step) * step;

  // A category axis whose boundaries are the ticks, each labelled on its value, so that
  // every label is NumberText's rather than a printf format's. The axis starts at the
  // lowest figure, or a hair below the first tick, whose label would not be drawn
  // otherwise: its start has no label.
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const double start = std::min(low, first - step * 1e-6);
  axis->setStartValue(start);
  // llround absorbs floating error in the quotient, so that 4.9999999 still counts as five
  // intervals.
  const auto ticks = static_cast<int>(std::llround((last - first) / step));
  for (int k = 0; k <= ticks; ++k) {
    double tick = first + k * step;
    if (std::fabs(tick) < step * 1e-9) tick = 0;  // no "-0" from a sum of steps
    axis->append(chartNumber(tick, style), tick);
  }
  axis->setRange(start, last);
  axis->setTitleText(title);
  chart()->addAxis(axis, side);
  return axis;
}

QGraphicsSimpleTextItem* ChartWindow::addLabel(const QString& text, QAbstractSeries* series, QPointF at,
                                               LabelSide side) {
  // The chart is the item's parent, so deleting the chart deletes the item; labels_ only refers to
  // it.
  auto* item = new QGraphicsSimpleTextItem(text, chart());
  item->setZValue(10);
  labels_.push_back({item, series, at, side});
  // Placed at once, because plotAreaChanged fires only on the next change of the plot area.
  placeLabels();
  return item;
}

QGraphicsSimpleTextItem* ChartWindow::addNote(const QString& text) {
  auto* item = new QGraphicsSimpleTextItem(text, chart());
  QFont font = item->font();
  font.setPointSizeF(font.pointSizeF() * 1.2);
  item->setFont(font);
  item->setZValue(10);
  // A null series makes placeLabels centre this text on the plot area.
  labels_.push_back({item, nullptr, {}, LabelSide::Centre});
  placeLabels();
  return item;
}

void ChartWindow::placeLabels() {
  QChart* c = chart();
  for (const Label& l : labels_) {
    // mapToPosition turns a value point on the axes of the series into chart coordinates, so a
    // label follows its bar through every resize.
    const QPointF at = l.Series ? c->mapToPosition(l.At, l.Series) : c->plotArea().center();
    const QRectF r = l.Item->boundingRect();
    switch (l.Side) {
      case LabelSide::Right: l.Item->setPos(at.x() + kLabelGap, at.y() - r.height() / 2); break;
      case LabelSide::Left: l.Item->setPos(at.x() - r.width() - kLabelGap, at.y() - r.height() / 2); break;
      case LabelSide::Above: l.Item->setPos(at.x() - r.width() / 2, at.y() - r.height() - kLabelGap); break;
      case LabelSide::Below: l.Item->setPos(at.x() - r.width() / 2, at.y() + kLabelGap); break;
      case LabelSide::Centre: l.Item->setPos(at.x() - r.width() / 2, at.y() - r.height() / 2); break;
      // Rotated -90 degrees about its top-left origin, the box runs upwards by its width and to
      // the right by its height; moving the origin left by half the height and down by half the
      // width centres the text on the point.
      case LabelSide::Upright:
        l.Item->setRotation(-90);
        l.Item->setPos(at.x() - r.height() / 2, at.y() + r.width() / 2);
        break;
    }
  }
}

void ChartWindow::setToolTips(QBarSet* set, QStringList texts) {
  // The lambda owns the texts. Leaving the bar, or an index outside the texts, hides the tooltip.
  connect(set, &QBarSet::hovered, this, [texts = std::move(texts)](bool status, int index) {
    if (status && index >= 0 && index < texts.size())
      QToolTip::showText(QCursor::pos(), texts[index]);
    else
      QToolTip::hideText();
  });
}

void ChartWindow::setBarRoom(int bars, Qt::Orientation orientation) {
  // Vertical sets a minimum height from the rows of horizontal bars; any other value sets a
  // minimum width from the columns.
  if (orientation == Qt::Vertical)
    widgets_.ChartView->setMinimumHeight(bars * kBarRow + kChartChrome);
  else
    widgets_.ChartView->setMinimumWidth(bars * kBarColumn + kChartChrome);
}

void ChartWindow::drawStacked(const StackedChartData& figures, bool marginAxis) {
  QChart* c = newChart(QString::fromStdString(figures.Title));
  // With an empty-state text, only the note is drawn: no axes, series or labels.
  if (!figures.Empty.empty()) {
    addNote(QString::fromStdString(figures.Empty));
    return;
  }
  QStringList labels;
  for (const StackedBar& bar : figures.Bars) labels << QString::fromStdString(bar.Label);
  // The names must differ or equal labels would share one bar; tooltips below use the plain
  // labels, without the zero-width spaces.
  const QStringList categories = uniqueCategories(labels);
  const auto bars = static_cast<int>(figures.Bars.size());

  // The reach of every bar: its costs above and below 0, and its revenue.
  double low = 0, high = 0;
  std::vector<double> tops(figures.Bars.size(), 0.0);
  for (std::size_t b = 0; b < figures.Bars.size(); ++b) {
    const StackedBar& bar = figures.Bars[b];
    double up = 0, down = 0;
    // Positive and negative amounts stack away from 0 on their own sides: amounts {30, -10, 50}
    // give up 80 and down -10, and a revenue of 90 then lifts up to 90.
    for (double a : bar.Amounts) (a >= 0 ? up : down) += a;
    if (bar.Revenue) up = std::max(up, *bar.Revenue), down = std::min(down, *bar.Revenue);
    // tops keeps each bar's highest reach, where its margin label stands.
    tops[b] = up;
    high = std::max(high, up);
    low = std::min(low, down);
  }

  auto* categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  c->addAxis(categoryAxis, Qt::AlignBottom);
  // Room below is left only when something is negative; the 18% on top holds the labels set above
  // the bars.
  QValueAxis* valueAxis = addValueAxis(low, high, amountTitle(figures.Currencies), StackedChartData::AmountStyle,
                                       Qt::AlignLeft, low < 0 ? 0.08 : 0.0, 0.18);

  if (!figures.Elements.empty()) {
    auto* series = new QStackedBarSeries;
    for (std::size_t e = 0; e < figures.Elements.size(); ++e) {
      const ChartElement& element = figures.Elements[e];
      auto* set = new QBarSet(QString::fromStdString(element.Name));
      set->setColor(costElementColour(element.ColourIndex));
      set->setBorderColor(costElementColour(element.ColourIndex).darker(130));
      QStringList tips;
      for (const StackedBar& bar : figures.Bars) {
        // A bar with no amounts gets 0 in every segment; otherwise its Amounts are read by element
        // index, so they need one entry for each element.
        const double amount = bar.Amounts.empty() ? 0.0 : bar.Amounts[e];
        set->append(amount);
        // Each segment's tooltip reads "bar label, element name: amount currency".
        tips << QStringLiteral("%1, %2: %3 %4")
                    .arg(QString::fromStdString(bar.Label), set->label(), chartNumber(amount, StackedChartData::AmountStyle),
                         QString::fromStdString(bar.Currency));
      }
      setToolTips(set, tips);
      series->append(set);
    }
    c->addSeries(series);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
  }

  // The revenue markers; the series also places the texts of every bar, with or without one.
  auto* revenue = new QScatterSeries;
  revenue->setName(QStringLiteral("Revenue"));
  revenue->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  revenue->setMarkerSize(11);
  revenue->setColor(QColor(0x30, 0x30, 0x30));
  revenue->setBorderColor(Qt::white);
  // Bars without revenue add no point, and a point's x is its bar index; the hover lambda relies
  // on both.
  for (int b = 0; b < bars; ++b)
    if (const auto& r = figures.Bars[static_cast<std::size_t>(b)].Revenue) revenue->append(b, *r);
  c->addSeries(revenue);
  revenue->attachAxis(categoryAxis);
  revenue->attachAxis(valueAxis);
  // With no revenue at all, the empty series still serves as the series the labels map through,
  // but its legend entry is hidden; a scatter series has one marker, hence constFirst.
  if (revenue->count() == 0) c->legend()->markers(revenue).constFirst()->setVisible(false);
  QStringList currencies;
  for (const StackedBar& bar : figures.Bars) currencies << QString::fromStdString(bar.Currency);
  connect(revenue, &QScatterSeries::hovered, this, [labels, currencies](const QPointF& point, bool state) {
    // The marker's x is a bar index held as a double; rounding recovers it.
    const auto b = static_cast<qsizetype>(std::llround(point.x()));
    if (!state || b < 0 || b >= labels.size()) return QToolTip::hideText();
    QToolTip::showText(QCursor::pos(), QStringLiteral("%1, Revenue: %2 %3")
                                           .arg(labels[b], chartNumber(point.y(), StackedChartData::AmountStyle),
                                                currencies[b]));
  });

  if (marginAxis) {
    double lowShare = 0, highShare = 0;
    // Only bars with a share widen the range, which always keeps 0.
    for (const StackedBar& bar : figures.Bars)
      if (bar.MarginShare) lowShare = std::min(lowShare, *bar.MarginShare), highShare = std::max(highShare, *bar.MarginShare);
    QValueAxis* shareAxis = addValueAxis(lowShare, highShare, QStringLiteral("Margin (% of revenue)"),
                                         NumberStyle::Share, Qt::AlignRight, 0.05, 0.1);
    // Grid lines come only from the amount axis, so two grids of different scale do not cross.
    shareAxis->setGridLineVisible(false);
    // One line per run of bars that have a margin share; a bar without one breaks it.
    QLineSeries* line = nullptr;
    bool legendNamed = false;
    for (int b = 0; b < bars; ++b) {
      const auto& share = figures.Bars[static_cast<std::size_t>(b)].MarginShare;
      // Worked example: shares on bars 0, 1 and 3 but not on 2 give two lines, {0, 1} and {3}, and
      // only the first shows in the legend.
      if (!share) {
        line = nullptr;
        continue;
      }
      if (!line) {
        line = new QLineSeries;
        line->setName(QStringLiteral("Margin %"));
        line->setPointsVisible(true);
        line->setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5));
        c->addSeries(line);
        line->attachAxis(categoryAxis);
        line->attachAxis(shareAxis);
        // One legend entry for all of them.
        if (legendNamed) c->legend()->markers(line).constFirst()->setVisible(false);
        legendNamed = true;
      }
      line->append(b, *share);
    }
  }

  for (int b = 0; b < bars; ++b) {
    const StackedBar& bar = figures.Bars[static_cast<std::size_t>(b)];
    const QString currency = QString::fromStdString(bar.Currency);
    // A gap takes the place of the margin label; the bar's margin is skipped.
    if (!bar.Gap.empty()) {
      // Beside the bar's revenue marker, where it has one.
      const double x = bar.Revenue ? b - 0.25 : b;
      // The y value is the middle of the value axis, so the upright text is centred in the plot's
      // height. It maps through the revenue series, which shares both axes.
      addLabel(QString::fromStdString(bar.Gap), revenue, QPointF(x, (valueAxis->min() + valueAxis->max()) / 2),
               LabelSide::Upright);
      continue;
    }
    if (!bar.Margin) continue;
    QString text = QStringLiteral("Margin: %1 %2").arg(chartNumber(*bar.Margin, StackedChartData::AmountStyle), currency);
    if (bar.MarginShare) text += QLatin1Char('\n') + chartNumber(*bar.MarginShare, NumberStyle::Share);
    // trimmed removes the trailing space that an empty currency leaves when no share line follows.
    addLabel(text.trimmed(), revenue, QPointF(b, tops[static_cast<std::size_t>(b)]), LabelSide::Above);
  }
  // Qt::Horizontal sets the view's minimum width from the number of bars.
  setBarRoom(bars, Qt::Horizontal);
}

// ---- the picture

void ChartWindow::btn_SavePictureClick() {
  guarded([this] {
    // On first use, before any export folder is remembered, the dialog opens in the database
    // folder.
    const QString folder = lastExportFolder().isEmpty() ? databaseFolder() : lastExportFolder();
    QString filter;
    QString file = Dialogs().saveFileName(this, QString(), folder, QString::fromLatin1(kPictureFilter),
                                          /*confirmOverwrite=*/true, QStringLiteral("png"), &filter);
    if (file.isEmpty()) return;
    QString suffix = QFileInfo(file).suffix().toLower();
    // The file name's own suffix wins; otherwise the chosen filter's suffix is added. "chart" with
    // the SVG filter becomes "chart.svg", and "chart.jpg" with the PNG filter becomes
    // "chart.jpg.png".
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
      suffix = filterSuffix(filter).toLower() == QLatin1String("svg") ? QStringLiteral("svg") : QStringLiteral("png");
      file += QLatin1Char('.') + suffix;
    }
    savePicture(file, suffix == QLatin1String("svg"));
    // Set only after savePicture returns: a save that throws leaves the remembered folder as it
    // was and shows no "saved" message.
    lastExportFolder() = QFileInfo(file).absolutePath();
    Dialogs().message(this, QStringLiteral("File Saved"), QStringLiteral("Your file saved!"), DialogIcon::Information);
  });
}

void ChartWindow::savePicture(const QString& fileName, bool svg) {
  QChartView* view = widgets_.ChartView;
  // The whole picture is made in memory first, so the file is written only with complete content.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (svg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(view->size());
    // Size and view box both equal the view's size, so one drawing unit is one pixel of the chart
    // as shown.
    generator.setViewBox(QRect(QPoint(0, 0), view->size()));
    generator.setResolution(96);  // a browser's pixels: the drawing opens at the chart's size
    generator.setTitle(windowTitle());
    generator.setDescription(chart()->title());
    // The painter ends when this block closes, which completes the SVG in the buffer before it is
    // written out.
    QPainter painter(&generator);
    view->render(&painter);
  } else if (!view->grab().save(&buffer, "PNG")) {
    throw IoError(writeFailureMessage(QFile::encodeName(fileName).toStdString(), "the picture could not be made"));
  }
  replaceFileContent(QFile::encodeName(fileName).toStdString(),
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace orv
