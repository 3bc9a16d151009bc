/*
 * Draws a quote's cost elements as a horizontal bar chart and lets the user switch between several
 * quotes. Init stores the quotes, refills the list without signals, clamps the starting index and
 * draws that quote directly. After that, each change of the list's index redraws through
 * cb_QuoteChange, which ignores indexes outside the stored quotes. Each draw starts a new chart
 * with one bar set per cost element, a dashed price line across every row and a text at each bar's
 * end.
 */
#include "quoting/QuoteChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

#include "ui/ErrorReport.h"
#include "ui_QuoteChart.h"

namespace orv {
namespace {

// How a bar says that its results do not all count in the price.
QString inclusionNote(PriceInclusion inPrice) {
  switch (inPrice) {
    case PriceInclusion::NotIncluded: return QStringLiteral("not in price");
    case PriceInclusion::Partly: return QStringLiteral("partly in price");
    default: return {};
  }
}

// Results that count only partly, or not at all, are hatched. Every other case is drawn solid.
Qt::BrushStyle inclusionBrush(PriceInclusion inPrice) {
  switch (inPrice) {
    case PriceInclusion::NotIncluded: return Qt::BDiagPattern;
    case PriceInclusion::Partly: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

// "5 EUR · 25 %", and what does not count in the price.
QString barText(const QuoteChartBar& bar, const QString& currency) {
  QStringList parts{chartNumber(bar.Amount, QuoteChartData::AmountStyle) + QLatin1Char(' ') + currency};
  if (bar.Share) parts << chartNumber(*bar.Share, NumberStyle::Share);
  if (const QString note = inclusionNote(bar.InPrice); !note.isEmpty()) parts << note;
  // With an empty currency and no other part, the text would end in a space, e.g. "5 ". trimmed
  // removes it.
  return parts.join(QStringLiteral(" · ")).trimmed();
}

}  // namespace

QuoteChart::QuoteChart(QWidget* parent) : ChartWindow(parent), ui(std::make_unique<Ui::QuoteChart>()) {
  ui->setupUi(this);
  setUp(chartWidgets(*ui), kHelpKeyword);
  connect(ui->cb_Quote, &QComboBox::currentIndexChanged, this, &QuoteChart::cb_QuoteChange);
}

QuoteChart::~QuoteChart() = default;

void QuoteChart::Init(std::vector<QuoteChartData> quotes, std::size_t current) {
  quotes_ = std::move(quotes);
  const bool several = quotes_.size() > 1;
  ui->lbl_Quote->setVisible(several);
  ui->cb_Quote->setVisible(several);
  {
    // Clearing and adding items would otherwise emit index changes and draw while the list is half
    // filled. The single draw happens below instead.
    const QSignalBlocker quiet(ui->cb_Quote);
    ui->cb_Quote->clear();
    for (const QuoteChartData& q : quotes_) ui->cb_Quote->addItem(QString::fromStdString(q.title()));
  }
  // With no quotes, the list stays empty and nothing is drawn.
  if (quotes_.empty()) return;
  // For example, with 3 quotes a requested index of 7 becomes 2.
  current = std::min(current, quotes_.size() - 1);
  ui->cb_Quote->setCurrentIndex(static_cast<int>(current));
  // Drawn directly, because setCurrentIndex emits nothing when the index is already current, e.g.
  // 0 after the first addItem.
  cb_QuoteChange(static_cast<int>(current));
}

void QuoteChart::cb_QuoteChange(int index) {
  guarded([&] {
    // An index of -1 (an empty list) or any index past the end draws nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < quotes_.size()) draw(quotes_[static_cast<std::size_t>(index)]);
  });
}

void QuoteChart::draw(const QuoteChartData& quote) {
  QChart* c = newChart(QString::fromStdString(quote.title()));
  // A quote with a note shows only that note and no bars.
  if (const std::string note = quote.note(); !note.empty()) {
    addNote(QString::fromStdString(note));
    return;
  }
  const QString currency = QString::fromStdString(quote.Currency);
  const auto n = static_cast<int>(quote.Bars.size());
  QStringList names;
  for (const QuoteChartBar& bar : quote.Bars) names << QString::fromStdString(bar.Element.Name);

  // A set per cost element with its amount on its own row only: every bar its own colour
  // and legend entry. Rows count from the bottom: the block's first cost element is the
  // top row.
  const auto rowOf = [n](int i) { return n - 1 - i; };
  auto* series = new QHorizontalStackedBarSeries;
  series->setBarWidth(0.6);
  // Relies on Price holding a value whenever there is no note. Starting the range at the price
  // keeps the price line inside the value axis.
  double low = *quote.Price, high = *quote.Price;
  for (int i = 0; i < n; ++i) {
    const QuoteChartBar& bar = quote.Bars[static_cast<std::size_t>(i)];
    QString name = names[i];
    if (const QString note = inclusionNote(bar.InPrice); !note.isEmpty()) name += QStringLiteral(" (%1)").arg(note);
    auto* set = new QBarSet(name);
    const QColor colour = costElementColour(bar.Element.ColourIndex);
    set->setBrush(QBrush(colour, inclusionBrush(bar.InPrice)));
    set->setPen(QPen(colour.darker(130), 1));
    // Each set has its amount only in its own row and 0 in all others. For example, with n = 3 and
    // i = 0 the values are [0, 0, amount], so each row shows one coloured bar.
    for (int row = 0; row < n; ++row) set->append(row == rowOf(i) ? bar.Amount : 0.0);
    QStringList tips;
    // There are n identical tips, one per row, because the set's only visible segment is in its
    // own row.
    for (int j = 0; j < n; ++j) tips << names[i] + QStringLiteral(": ") + barText(bar, currency);
    setToolTips(set, tips);
    series->append(set);
    low = std::min(low, bar.Amount);
    high = std::max(high, bar.Amount);
  }
  c->addSeries(series);

  auto* categoryAxis = new QBarCategoryAxis;
  QStringList rows = uniqueCategories(names);
  // Category 0 is the bottom row, so the names are reversed to match rowOf.
  std::reverse(rows.begin(), rows.end());
  categoryAxis->append(rows);
  c->addAxis(categoryAxis, Qt::AlignLeft);
  // Room for the texts beside the bars' ends.
  QValueAxis* valueAxis = addValueAxis(low, high, amountTitle({quote.Currency}), QuoteChartData::AmountStyle,
                                       Qt::AlignBottom, low < 0 ? 0.4 : 0.0, high > 0 ? 0.4 : 0.0);
  series->attachAxis(categoryAxis);
  series->attachAxis(valueAxis);

  auto* price = new QLineSeries;
  price->setName(QStringLiteral("Price: %1 %2").arg(chartNumber(*quote.Price, QuoteChartData::AmountStyle), currency).trimmed());
  price->setPen(QPen(QColor(0x20, 0x20, 0x20), 2, Qt::DashLine));
  // Running from -0.5 to n - 0.5 spans every category row. With n = 3, the line covers rows 0 to 2
  // completely.
  price->append(*quote.Price, -0.5);
  price->append(*quote.Price, n - 0.5);
  c->addSeries(price);
  price->attachAxis(categoryAxis);
  price->attachAxis(valueAxis);

  for (int i = 0; i < n; ++i) {
    const QuoteChartBar& bar = quote.Bars[static_cast<std::size_t>(i)];
    // A negative amount's text goes to the left of its bar's end, so it stays beside the bar.
    addLabel(barText(bar, currency), series, QPointF(bar.Amount, rowOf(i)),
             bar.Amount < 0 ? LabelSide::Left : LabelSide::Right);
  }
  setBarRoom(n, Qt::Vertical);
}

}  // namespace orv
