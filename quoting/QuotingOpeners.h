#pragma once
// How the quoting windows open each other (and how the main window reaches the quote
// worksheet); tests replace openers to script what a window does.

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

#include "quoting/model/ChartData.h"

class QWidget;

namespace orv {

struct QuotingOpeners {
  // "Edit Quote": the worksheet of one quote, modal.
  std::function<void(QWidget*, qint64 quoteId)> editQuote;
  // "Create New Quote" as header editor of an existing quote; returns its modal result.
  std::function<int(QWidget*, qint64 quoteId)> editHeader;
  // "Packages", from the header window's "New Package".
  std::function<int(QWidget*)> packages;
  // "Edit Package": the worksheet of a package's quotes, modal.
  std::function<void(QWidget*, qint64 packageId)> editPackage;
  // "Volume Scenarios": the profit and loss of one scenario, modal.
  std::function<void(QWidget*, qint64 volumeId, const QString& caption)> viewPnL;
  // "Quote Chart": the quotes of a worksheet to choose from and the one shown first, modal.
  std::function<void(QWidget*, const std::vector<QuoteChartData>& quotes, std::size_t current)> quoteChart;
  // "Scenario Chart": a scenario's figures as its view calculated them, modal.
  std::function<void(QWidget*, const StackedChartData& data)> scenarioChart;
  // "Scenario Comparison": the scenarios of a package in the order of their tabs, modal.
  std::function<void(QWidget*, const QString& packageName, const std::vector<ScenarioRef>& scenarios)>
      compareScenarios;
};

// The openers in force; the real windows unless a test replaced some.
QuotingOpeners& quotingOpeners();

}  // namespace orv
