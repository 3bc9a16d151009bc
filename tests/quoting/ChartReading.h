#pragma once
// Reads what a chart draws, as text the chart tests compare: the segments of its stacked
// bars and the points of its marker and line series.

#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QStringList>
#include <QXYSeries>

namespace orv::test {

// Each set of the stacked bars as "name=value,value,..." (a value per bar).
inline QStringList stackedSegments(const QChart* chart) {
  QStringList out;
  for (QAbstractSeries* s : chart->series())
    if (auto* bars = qobject_cast<QStackedBarSeries*>(s))
      for (QBarSet* set : bars->barSets()) {
        QStringList values;
        for (int i = 0; i < set->count(); ++i) values << QString::number(set->at(i));
        out << set->label() + "=" + values.join(',');
      }
  return out;
}

// Each series of points as "name x:y ...", in the chart's order; `inLegend`, when given,
// counts those named `legendName` that have a visible legend entry.
inline QStringList pointSeries(const QChart* chart, int* inLegend = nullptr, const QString& legendName = {}) {
  QStringList out;
  if (inLegend) *inLegend = 0;
  for (QAbstractSeries* s : chart->series())
    if (auto* xy = qobject_cast<QXYSeries*>(s)) {
      QString line = xy->name();
      for (const QPointF& p : xy->points()) line += QString(" %1:%2").arg(p.x()).arg(p.y());
      out << line;
      if (inLegend && xy->name() == legendName) *inLegend += chart->legend()->markers(xy).constFirst()->isVisible();
    }
  return out;
}

}  // namespace orv::test
