#pragma once
// "Quote Chart": where the money of a quote goes. One horizontal bar per cost element of
// the quote, in the order of its profit-and-loss block, each labelled with its amount and
// its share of the price; cost elements whose results do not count in the price are
// hatched and say so. The price stands as a line across the bars. Opened from "Edit
// Quote" for its quote, and from "Edit Package" for the quote of the current cell's block,
// with a list to choose another quote of the package. It shows what the worksheet's last
// calculation gave; it does not follow later edits.

#include <memory>
#include <vector>

#include "quoting/ChartWindow.h"
#include "quoting/model/ChartData.h"

namespace Ui {
class QuoteChart;
}

namespace orv {

class QuoteChart : public ChartWindow {
  Q_OBJECT
 public:
  explicit QuoteChart(QWidget* parent = nullptr);
  ~QuoteChart() override;

  // The quotes to choose from, in the worksheet's order, and the one shown first. With a
  // single quote there is no list.
  void Init(std::vector<QuoteChartData> quotes, std::size_t current);

  // The list's choice: quote `index` is drawn. Guarded.
  void cb_QuoteChange(int index);

  static constexpr const char* kHelpKeyword = "html/QuoteChart.html";

 private:
  void draw(const QuoteChartData& quote);

  std::unique_ptr<Ui::QuoteChart> ui;
  std::vector<QuoteChartData> quotes_;
};

}  // namespace orv
