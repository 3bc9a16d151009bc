/*
 * Drives the worksheet view by sheet rows: each helper finds the grid by its object name and turns
 * a sheet row into the view's own row through the sheet model before building an index. Typing
 * goes through the real line edit with key clicks, and stored reads the Quote table directly
 * instead of the screen.
 */
#include "tests/quoting/WorksheetDriver.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QtTest>

#include "quoting/QuoteWorksheet.h"
#include "quoting/WorksheetView.h"
#include "quoting/model/QuoteSheet.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/model/WorkedQuote.h"

namespace orv::test {

WorksheetView* grid(QuoteWorksheet& w) { return w.findChild<WorksheetView*>("QuoteGrid"); }

QModelIndex indexOf(QuoteWorksheet& w, int sheetRow, int column) {
  WorksheetView* g = grid(w);
  // viewRow maps the sheet row to the row of the view's model; only the row is mapped, and the
  // column is used unchanged.
  return g->model()->index(g->sheetModel()->viewRow(sheetRow), column);
}

QString shown(QuoteWorksheet& w, int line, int column) {
  return indexOf(w, QuoteSheet::kFirstLineRow + line, column).data().toString();
}

QStringList values(QuoteWorksheet& w) {
  QStringList out;
  for (int i = 0; i < kWorkedLines; ++i) out << shown(w, i);
  return out;
}

void startTyping(QuoteWorksheet& w, int line, const QString& keys) {
  WorksheetView* g = grid(w);
  const QModelIndex index = indexOf(w, QuoteSheet::kFirstLineRow + line, 1);
  g->setCurrentIndex(index);
  g->edit(index);
  auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(index));
  QVERIFY(editor);
  // Selecting all and then pressing Backspace clears the text the editor opened with, so the typed
  // keys replace the old value instead of adding to it.
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, keys);
}

void type(QuoteWorksheet& w, int line, const QString& keys, Qt::Key end) {
  startTyping(w, line, keys);
  WorksheetView* g = grid(w);
  const QModelIndex index = indexOf(w, QuoteSheet::kFirstLineRow + line, 1);
  QWidget* editor = g->indexWidget(index);
  QVERIFY(editor);
  QTest::keyClick(editor, end);
  // The editor hands its text over after the key, and the entry reaches the window after
  // that.
  QTRY_VERIFY(!g->indexWidget(index));
  QCoreApplication::processEvents();
}

QStringList stored(std::int64_t quote) {
  // Rows come back in QuoteOrder, which is the same line order the worked quote's line indexes
  // follow.
  return queryRows("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:Q ORDER BY QuoteOrder", {{":Q", quote}});
}

}  // namespace orv::test
