// The worksheet on screen: what the sheet holds is what the view shows, the title row
// stays as the view's header, only the rule's cells take an entry, and an entry reaches
// the window as a number or not at all.

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

#include "core/NumberText.h"
#include "quoting/WorksheetView.h"
#include "quoting/model/Worksheet.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// A header row, a merged two-row title and two line rows.
Worksheet smallSheet() {
  Worksheet s;
  CellFormat header;
  header.Bold = true;
  header.Background = 0xC0C0C0;
  s.setText(0, 0, " Data title ", header);
  s.setText(0, 1, " Value ", header);
  CellFormat title;
  title.Size = 13;
  s.setText(1, 0, "Quote\n2024-01-01", title);
  // The view test expects a two-row, two-column span at view cell 0,0, so this merge covers sheet
  // rows 1 to 2 and columns 0 to 1.
  s.merge(1, 0, 2, 1);
  s.setText(3, 0, "Weight");
  s.setNumber(3, 1, 12.5);
  s.setText(4, 0, "Price");
  s.setNumber(4, 1, 30);
  // With one frozen row, sheet row 0 becomes the view's header and not a data row. Sheet row r
  // then shows at view row r-1, so the five sheet rows give four model rows.
  s.setFrozenRows(1);
  s.setColumnWidth(0, 20);
  return s;
}

}  // namespace

class TestWorksheetView : public QObject {
  Q_OBJECT
 private slots:
  // Each view index below is the sheet cell one row lower. For example, view index 2,1 is sheet
  // cell 3,1, which holds 12.5.
  void showsWhatTheSheetHolds() {
    test::TestEnvironment env(false);
    Worksheet sheet = smallSheet();
    WorksheetView view;
    view.showSheet(sheet);
    // The model pointer is taken once and read again after the second showSheet, so showing a
    // sheet again must refresh this model and not leave it stale.
    QAbstractItemModel* m = view.model();
    QCOMPARE(m->rowCount(), 4);  // the header row is the view's title row
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString(" Value "));
    QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(m->index(2, 1).data().toString(), QString("12.5"));
    QCOMPARE(view.rowSpan(0, 0), 2);
    QCOMPARE(view.columnSpan(0, 0), 2);
    // The merged title at sheet row 1 is view row 0, and it keeps the size of 13 set on its
    // format.
    QCOMPARE(m->index(0, 0).data(Qt::FontRole).value<QFont>().pointSize(), 13);
    // Only column 0 is given a width (20), so it must come out wider than column 1, which keeps
    // its default.
    QVERIFY(view.columnWidth(0) > view.columnWidth(1));
    // Rewritten and shown again, the view follows the sheet.
    sheet.setNumber(3, 1, 7);
    // A width of 0 must reach the view as a column of width 0.
    sheet.setColumnWidth(1, 0);
    view.showSheet(sheet);
    QCOMPARE(m->index(2, 1).data().toString(), QString("7"));
    QCOMPARE(view.columnWidth(1), 0);
  }

  // The separator column sets the decimal separator for the row. An empty received value means the
  // entry handler must not be called at all.
  void entriesGoToTheWindowAsNumbers_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("received");  // empty: no entry
    QTest::newRow("number") << '.' << "12.75" << "12.75";
    QTest::newRow("comma locale") << ',' << "1,5" << "1.5";
    QTest::newRow("empty text") << '.' << "" << "";
    QTest::newRow("no number") << '.' << "1-2" << "";
    QTest::newRow("zero") << '.' << "0" << "0";
    // Pasted texts that read as no finite value: the cell keeps its old text.
    QTest::newRow("not a number") << '.' << "nan" << "";
    QTest::newRow("infinity") << '.' << "inf" << "";
    QTest::newRow("negative infinity") << ',' << "-Inf" << "";
    QTest::newRow("exponent beyond the range") << '.' << "1e400" << "";
    // A run of 100000 nines is beyond the range of a double, so, like 1e400, it reads as no finite
    // value and is dropped.
    QTest::newRow("100000 digits") << '.' << QString(100000, '9') << "";
    QTest::newRow("100000 negative digits") << ',' << "-" + QString(100000, '9') << "";
  }
  void entriesGoToTheWindowAsNumbers() {
    QFETCH(char, separator);
    QFETCH(QString, typed);
    QFETCH(QString, received);
    test::TestEnvironment env(false);
    // The separator is set per row, after the test environment is created, and before the sheet is
    // shown and the text is typed.
    setDecimalSeparator(separator);
    Worksheet sheet = smallSheet();
    WorksheetView view;
    // The rule works in sheet coordinates, so sheet cell 3,1 is view index 2,1. The flag checks
    // below confirm that only that cell is editable, and neither the row under it nor the cell
    // beside it.
    view.setEditRule([](int row, int column) { return row == 3 && column == 1; });
    QStringList got;
    // The value is formatted with the current separator and any comma is turned back into a point,
    // so expectations read the same in both locales. For example, "1,5" gives 1.5, which formats
    // as "1,5" and is compared as "1.5".
    view.setEntryHandler([&](int row, int column, double v) {
      got << QString("%1,%2:%3").arg(row).arg(column).arg(QString::fromStdString(formatNumber(v)).replace(',', '.'));
    });
    view.showSheet(sheet);
    QAbstractItemModel* m = view.model();
    QVERIFY(m->flags(m->index(2, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(3, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));
    m->setData(m->index(2, 1), typed);
    // A set value may reach the handler only through the event loop, so events are processed
    // before the handler's calls are compared.
    QCoreApplication::processEvents();
    // The handler gets sheet coordinates (3,1), not the view index 2,1 that was edited.
    QCOMPARE(got, received.isEmpty() ? QStringList{} : QStringList{"3,1:" + received});
    // The cell shows the sheet, not the typing.
    QCOMPARE(m->index(2, 1).data().toString(), QString("12.5").replace('.', QChar(separator)));
  }

  // The filter keeps digits, any number of minus signs and one decimal separator. Both a point and
  // a comma type the current separator.
  void keyFilter_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters dropped") << '.' << "1a2b" << "12";
    QTest::newRow("second separator dropped") << '.' << "1.2.3" << "1.23";
    QTest::newRow("minus anywhere, more than once") << '.' << "1-2-" << "1-2-";
    QTest::newRow("point types the comma") << ',' << "1.5" << "1,5";
    QTest::newRow("comma types the point") << '.' << "1,5" << "1.5";
  }
  void keyFilter() {
    QFETCH(char, separator);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    test::TestEnvironment env(false);
    setDecimalSeparator(separator);
    Worksheet sheet = smallSheet();
    WorksheetView view;
    view.setEditRule([](int row, int column) { return row == 3 && column == 1; });
    view.showSheet(sheet);
    // The view is shown and exposed so that edit() opens a real editor widget that keys can be
    // sent to.
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(view.model()->index(2, 1));
    view.edit(view.currentIndex());
    auto* editor = view.findChild<QLineEdit*>();
    QVERIFY(editor);
    // The editor opens with the cell's text, so it is cleared and only the typed keys remain.
    editor->clear();
    QTest::keyClicks(editor, keys);
    QCOMPARE(editor->text(), text);
  }

  // commitEntry hands over what is still in the editor, or already on its way, at once.
  void commitEntryHandsOverAtOnce_data() {
    QTest::addColumn<bool>("editorOpen");
    QTest::newRow("still in the editor") << true;
    QTest::newRow("committed, not yet handed over") << false;
  }
  // In one row, text is still in an open editor; in the other, the value has been set but not yet
  // handed over. In both, commitEntry must call the handler before it returns.
  void commitEntryHandsOverAtOnce() {
    QFETCH(bool, editorOpen);
    test::TestEnvironment env(false);
    Worksheet sheet = smallSheet();
    WorksheetView view;
    view.setEditRule([](int row, int column) { return row == 3 && column == 1; });
    QStringList got;
    // QString::arg turns the double 3 into "3", so the expected entry is "3:3" for sheet row 3.
    view.setEntryHandler([&](int row, int, double v) { got << QString("%1:%2").arg(row).arg(v); });
    view.showSheet(sheet);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex index = view.model()->index(2, 1);
    if (editorOpen) {
      view.setCurrentIndex(index);
      view.edit(index);
      auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index));
      QVERIFY(editor);
      editor->setText("3");
    } else {
      view.model()->setData(index, "3");
    }
    view.commitEntry();
    QCOMPARE(got, QStringList{"3:3"});
    // commitEntry also closes the editor, so no widget is left on the cell.
    QVERIFY(!view.indexWidget(index));
    // Running the event loop afterwards lets any queued handover fire. The list must still hold
    // one entry, so the value is not handed over twice.
    QCoreApplication::processEvents();
    QCOMPARE(got, QStringList{"3:3"});  // once
  }

  void hintComesFromTheWindow() {
    test::TestEnvironment env(false);
    Worksheet sheet = smallSheet();
    WorksheetView view;
    // Hints are keyed by sheet row. Sheet row 3 ("Weight") is view row 2, and every other row has
    // no hint.
    view.setHintSource([](int row, int) -> std::optional<QString> {
      if (row == 3) return QString("[Weight]*2");
      return std::nullopt;
    });
    view.showSheet(sheet);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint over = view.visualRect(view.model()->index(2, 0)).center();
    // The tooltip event carries viewport coordinates and is sent to the viewport, as a hover would
    // be.
    QHelpEvent help(QEvent::ToolTip, over, view.viewport()->mapToGlobal(over));
    QApplication::sendEvent(view.viewport(), &help);
    QCOMPARE(view.toolTip(), QString("[Weight]*2"));
    // The title is view row 0, which is sheet row 1. It has no hint, so the tooltip must stay as
    // the previous event left it.
    const QPoint title = view.visualRect(view.model()->index(0, 0)).center();
    QHelpEvent help2(QEvent::ToolTip, title, view.viewport()->mapToGlobal(title));
    QApplication::sendEvent(view.viewport(), &help2);
    QCOMPARE(view.toolTip(), QString("[Weight]*2"));  // left as it was
  }
};

QTEST_MAIN(TestWorksheetView)
#include "tst_WorksheetView.moc"
