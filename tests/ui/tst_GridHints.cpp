// The hints of a grid: a cut-off cell shows its whole text where the grid has cell
// hints; everywhere else the grid's own hint shows, over rows and empty space alike.

#include <QTableView>
#include <QtTest>

#include "ui/GridHints.h"
#include "ui/TableModel.h"

using namespace orv;

class TestGridHints : public QObject {
  Q_OBJECT
 private slots:
  void hintAt_data() {
    QTest::addColumn<QString>("gridHint");
    QTest::addColumn<bool>("cellHints");
    QTest::addColumn<QString>("where");  // "short", "long" cell, or "empty" area
    QTest::addColumn<QString>("expected");
    const QString lng(60, 'W');
    QTest::newRow("cut-off cell") << "Grid" << true << "long" << lng;
    QTest::newRow("cell that fits") << "Grid" << true << "short" << "Grid";
    QTest::newRow("empty area") << "Grid" << true << "empty" << "Grid";
    QTest::newRow("no cell hints") << "Grid" << false << "long" << "Grid";
    QTest::newRow("no hint at all") << "" << false << "long" << "";
    QTest::newRow("no grid hint, cell that fits") << "" << true << "short" << "";
  }
  void hintAt() {
    QFETCH(QString, gridHint);
    QFETCH(bool, cellHints);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    QTableView grid;
    TableModel model;
    model.setColumns({{"A"}});
    model.setRows({{"ab"}, {QString(60, 'W')}});
    grid.setModel(&model);
    grid.setColumnWidth(0, 80);
    grid.resize(300, 300);
    auto* hints = new GridHints(&grid, gridHint, cellHints);
    const QPoint at = where == "empty"  ? QPoint(5, grid.viewport()->height() - 5)
                      : where == "long" ? grid.visualRect(model.index(1, 0)).center()
                                        : grid.visualRect(model.index(0, 0)).center();
    QCOMPARE(hints->hintAt(at), expected);
    QVERIFY(grid.toolTip().isEmpty());  // the view's own tooltip would hide the rows' hint
  }
};

QTEST_MAIN(TestGridHints)
#include "tst_GridHints.moc"
