// "Model Tree": the check tree with its markers, and the double-click that hands a
// position back only from its label.

#include <QtTest>
#include <QPushButton>
#include <QTreeWidget>

#include "app/formulatree.h"
#include "ui/ModalResult.h"

using namespace orv;

namespace {

// Builds one check entry. An empty cost element name stands for a center without positions and
// gets CEID 0, otherwise 1; ErrorKind follows HasError.
TQuoteErrorList entry(std::int64_t wc, const std::string& wcName, const std::string& ce, bool error) {
  TQuoteErrorList e;
  e.WCID = wc;
  e.WCName = wcName;
  e.CEName = ce;
  e.CEID = ce.empty() ? 0 : 1;
  e.HasError = error;
  e.ErrorKind = error ? 1 : 0;
  return e;
}

// The tree as lines: two blanks per level, a position's marker as "+" (passes) or "x".
QStringList outline(TModelTree& t, const QIcon& passes) {
  // Walks the tree depth-first from each top-level item. Icons cannot be compared directly, so
  // each marker is rendered at 16 pixels and compared as an image with the passing icon. The
  // QVERIFY also requires every node that has children to be expanded.
  QStringList out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    QString mark;
    if (!item->icon(0).isNull())
      mark = item->icon(0).pixmap(16).toImage() == passes.pixmap(16).toImage() ? " +" : " x";
    out << QString(depth * 2, ' ') + item->text(0) + mark;
    QVERIFY(item->isExpanded() || item->childCount() == 0);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < t.tree()->topLevelItemCount(); ++i) walk(t.tree()->topLevelItem(i), 0);
  return out;
}

QPoint centreOf(const QRect& r) { return r.center(); }

}  // namespace

class TestModelTree : public QObject {
  Q_OBJECT

 private slots:
  void treeFromTheCheck_data() {
    QTest::addColumn<std::vector<TQuoteErrorList>>("entries");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no centers: the root only")
        << std::vector<TQuoteErrorList>{} << QStringList{"Quote Model Cost Element Formulas Check"};
    // Assembly, with an empty cost element name and an error, gets a child with empty text: four
    // blanks for depth two, nothing, then " x".
    QTest::newRow("a center without positions: an empty red child")
        << std::vector<TQuoteErrorList>{entry(4, "Machining", "Material", false), entry(9, "Assembly", "", true)}
        << QStringList{"Quote Model Cost Element Formulas Check", "  Machining..", "    Material +", "  Assembly..",
                       "     x"};
    QTest::newRow("a center shown once while its entries follow each other")
        << std::vector<TQuoteErrorList>{entry(4, "Machining", "Material", true), entry(4, "Machining", "Labour", false),
                                        entry(9, "Assembly", "Overhead", false)}
        << QStringList{"Quote Model Cost Element Formulas Check", "  Machining..", "    Material x", "    Labour +",
                       "  Assembly..", "    Overhead +"};
  }
  void treeFromTheCheck() {
    QFETCH(std::vector<TQuoteErrorList>, entries);
    QFETCH(QStringList, expected);
    TModelTree t;
    // The last index is size minus one so that all entries are taken; for no entries that index is
    // -1.
    t.SetUpTree(entries, int(entries.size()) - 1);
    // The passing marker is whatever a passing position carries; the failing one differs.
    TModelTree reference;
    reference.SetUpTree({entry(1, "c", "p", false)}, 0);
    const QIcon passes = reference.Nodes.at(0).Node->icon(0);
    QCOMPARE(outline(t, passes), expected);
    QCOMPARE(t.windowTitle(), QString("Model Tree"));
  }

  void markersAreGreenAndRed() {
    TModelTree t;
    t.SetUpTree({entry(1, "c", "ok", false), entry(1, "c", "bad", true)}, 1);
    const QImage ok = t.Nodes[0].Node->icon(0).pixmap(16).toImage();
    const QImage bad = t.Nodes[1].Node->icon(0).pixmap(16).toImage();
    // Pixel (8,3) lies near the top middle of each marker: green in the passing one, red in the
    // failing one's rim.
    const QColor okCentre = ok.pixelColor(8, 3), badRim = bad.pixelColor(8, 3);
    QVERIFY(okCentre.green() > 100 && okCentre.red() < 60);
    QVERIFY(badRim.red() > 150 && badRim.green() < 60);
    QCOMPARE(bad.pixelColor(8, 8), QColor(Qt::white));  // the cross
  }

  // Three centers with two positions each. The centers have WCIDs 10, 20 and 30, so numbers 1 to 3
  // show that centers are counted by position, not by id, and that position numbers restart at 1
  // for each center.
  void numbersCountFromOnePerCenter() {
    TModelTree t;
    std::vector<TQuoteErrorList> entries;
    for (int c = 1; c <= 3; ++c)
      for (const char* p : {"first", "second"}) entries.push_back(entry(c * 10, "C" + std::to_string(c), p, false));
    t.SetUpTree(entries, int(entries.size()) - 1);
    QStringList numbers;
    for (const auto& n : t.Nodes) numbers << QString("%1.%2").arg(n.WCIndex).arg(n.CEIndex);
    QCOMPARE(numbers, (QStringList{"1.1", "1.2", "2.1", "2.2", "3.1", "3.2"}));
    // `last` bounds the entries taken.
    t.SetUpTree(entries, 2);
    QCOMPARE(t.Nodes.size(), size_t(3));
  }

  // Only a double-click on a position's label ends the window with OK; every other spot leaves the
  // result at 0 and the window open.
  void onlyAPositionsLabelChooses_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("result");
    QTest::newRow("the label") << "label" << int(mrOK);
    QTest::newRow("the marker") << "marker" << 0;
    QTest::newRow("right of the label") << "right" << 0;
    QTest::newRow("the expand area") << "branch" << 0;
    QTest::newRow("a center's label") << "center" << 0;
    QTest::newRow("the root's label") << "root" << 0;
    QTest::newRow("below every node") << "empty" << 0;
  }
  void onlyAPositionsLabelChooses() {
    QFETCH(QString, where);
    QFETCH(int, result);
    TModelTree t;
    t.SetUpTree({entry(4, "Machining", "Material", false), entry(9, "Assembly", "Overhead", true)}, 1);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    // Nodes[1] is Overhead under Assembly, the second center, hence the expected indices 2 and 1.
    QTreeWidgetItem* position = t.Nodes[1].Node;
    const QRect label = t.labelRect(position);
    const QRect row = t.tree()->visualItemRect(position);
    QPoint at;
    if (where == "label") at = centreOf(label);
    // The marker sits left of the label, so 10 pixels left of it falls on the icon.
    if (where == "marker") at = QPoint(label.left() - 10, label.center().y());
    if (where == "right") at = QPoint(label.right() + 20, label.center().y());
    // 8 pixels left of the row rectangle is the indentation, where the expand decoration is drawn.
    if (where == "branch") at = QPoint(row.left() - 8, row.center().y());
    if (where == "center") at = centreOf(t.labelRect(position->parent()));
    if (where == "root") at = centreOf(t.labelRect(t.tree()->topLevelItem(0)));
    // 3 pixels above the viewport's bottom lies below every node.
    if (where == "empty") at = QPoint(label.center().x(), t.tree()->viewport()->height() - 3);
    // This guards the "right" case, making sure its point still falls inside the row but outside
    // the label.
    QVERIFY(row.right() > label.right() + 20);
    // Through the window, so the tree sees the presses and releases around the double-click
    // as the window system delivers them.
    QTest::mouseDClick(t.windowHandle(), Qt::LeftButton, {}, t.tree()->viewport()->mapTo(&t, at));
    QCOMPARE(t.result(), result);
    // Nowhere does a double-click fold a node away: the tree stays fully expanded.
    QVERIFY(t.tree()->topLevelItem(0)->isExpanded());
    QVERIFY(position->parent()->isExpanded());
    // Only OK closes the window, so it stays visible when nothing was chosen.
    QCOMPARE(t.isVisible(), result == 0);
    if (result == mrOK) {
      QCOMPARE(t.SelectedWCIndex, 2);
      QCOMPARE(t.SelectedCEIndex, 1);
    }
  }

  // A fresh, empty tree for each of the three ways; the cancel button, Escape and close() must
  // each end it with Cancel.
  void cancelAndEscapeAndTitleBarCancel() {
    for (int way = 0; way < 3; ++way) {
      TModelTree t;
      t.show();
      QVERIFY(QTest::qWaitForWindowExposed(&t));
      if (way == 0) t.findChild<QPushButton*>("btn_Cancel")->click();
      if (way == 1) QTest::keyClick(&t, Qt::Key_Escape);
      if (way == 2) t.close();
      QCOMPARE(t.result(), int(mrCancel));
    }
  }
};

QTEST_MAIN(TestModelTree)
#include "tst_formulatree.moc"
