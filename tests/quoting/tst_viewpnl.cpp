// "Volume Scenarios": the scenario's profit and loss on screen, read-only; info columns
// hidden and shown; the export read back with openpyxl and with LibreOffice (under the
// point and a real comma locale), and an export that fails.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "core/DebugTrace.h"
#include "tests/fixtures/XlsxReadBack.h"
#include "core/Globals.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/WorksheetView.h"
#include "quoting/viewpnl.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "tests/quoting/model/ScenarioWorld.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

// What openpyxl reads from the file.
QJsonObject readBack(const QString& file) { return test::readXlsx(file); }

QJsonObject cell(const QJsonObject& dump, const char* name) { return test::xlsxCell(dump, name); }

WorksheetView* grid(TViewPnLForm& w) { return w.findChild<WorksheetView*>("QuoteGrid"); }

// What the view shows in a cell of the sheet (row 0 is the view's title row).
QString shown(TViewPnLForm& w, int sheetRow, int column) {
  const WorksheetModel* m = grid(w)->sheetModel();
  if (sheetRow == 0) return m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return m->index(m->viewRow(sheetRow), column).data().toString();
}

// The scenario "Spring" of quotes A (100), B (50) and, when asked, D (30), whose price is
// invalid.
std::int64_t seedSpring(bool withInvalidPrice = false) {
  ModelBuilder b;
  const ScenarioWorld w = seedScenarioWorld(b);
  std::vector<std::pair<std::int64_t, double>> quotes{{w.A, 100}, {w.B, 50}};
  if (withInvalidPrice) quotes.emplace_back(w.D, 30);
  return seedScenario(b, w.package, "Spring", quotes);
}

}  // namespace

class TestViewPnL : public WindowTest {
  Q_OBJECT
 private slots:
  void initTestCase() { setTraceSink(discardTrace); }
  void cleanupTestCase() { setTraceSink(nullptr); }

  // The opener runs the window modally for the scenario and its caption; Esc closes it
  // and nothing is asked.
  void opensThroughTheOpener() {
    const std::int64_t scenario = seedSpring();
    QString caption, total;
    bool editable = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<TViewPnLForm*>(QApplication::activeModalWidget());
      QVERIFY(w);
      caption = w->windowTitle();
      total = shown(*w, 1, 10);
      const QAbstractItemModel* m = grid(*w)->model();
      for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) editable |= bool(m->flags(m->index(r, c)) & Qt::ItemIsEditable);
      QTest::keyClick(w, Qt::Key_Escape);
    });
    quotingOpeners().viewPnL(nullptr, scenario, "Spring");
    QCOMPARE(caption, QString("Volume Scenarios"));
    QCOMPARE(total, QString("Total for\nSpring"));
    QVERIFY(!editable);
    QVERIFY(dialogs().calls.empty());
  }

  // The blocks as the grid shows them; keys typed into a cell change nothing.
  void showsTheScenario() {
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QVERIFY(w.Loaded);
    QCOMPARE(helpKeywordFor(&w), QString("html/VolumesAndPnLs.html"));
    QCOMPARE(shown(w, 0, 5), QString(" Data title "));
    QCOMPARE(shown(w, 1, 0), QString("A\n2024-03-01"));
    QCOMPARE(grid(w)->columnSpan(0, 5), 5);
    QCOMPARE(grid(w)->rowSpan(0, 5), 4);
    QCOMPARE(shown(w, 7, 1), QString("20"));
    QCOMPARE(shown(w, 8, 6), QString("500"));
    QCOMPARE(shown(w, 8, 10), QString("Total Revenue: "));
    QCOMPARE(shown(w, 8, 11), QString("2500"));
    QCOMPARE(shown(w, 11, 11), QString("30 %"));

    WorksheetView* view = grid(w);
    const WorksheetModel* m = view->sheetModel();
    view->setCurrentIndex(m->index(m->viewRow(7), 1));
    QTest::keyClicks(view, "5");
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!view->findChild<QLineEdit*>());  // no editor opened
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(shown(w, 7, 1), QString("20"));
    for (QPushButton* b : w.findChildren<QPushButton*>()) QVERIFY(!b->autoDefault() && !b->isDefault());
  }

  // Columns 3 and 4 of every block, the Total block's included.
  void hideAndShowInfoColumns() {
    TViewPnLForm w;
    w.Init(seedSpring(true), "Spring");
    w.show();
    QCOMPARE(shown(w, 7, 13), QString("Line not ok"));
    const QList<int> info{3, 4, 8, 9, 13, 14, 18, 19};
    QTest::mouseClick(w.findChild<QPushButton*>("btn_hide"), Qt::LeftButton);
    for (int c : info) QCOMPARE(grid(w)->columnWidth(c), 0);
    QVERIFY(grid(w)->columnWidth(11) > 0);
    QTest::mouseClick(w.findChild<QPushButton*>("btn_showhidden"), Qt::LeftButton);
    for (int c : info) QVERIFY2(grid(w)->columnWidth(c) > 0, qPrintable(QString::number(c)));
    QVERIFY(grid(w)->columnWidth(14) > grid(w)->columnWidth(4));  // "Calculation error, check variables!"
  }

  // The whole sheet as a workbook; an existing file is replaced without a question, and
  // a name without an extension gets ".xlsx".
  void exportsTheSheet_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("existing file") << "spring.xlsx" << "spring.xlsx";
    QTest::newRow("no extension") << "spring" << "spring.xlsx";
  }
  void exportsTheSheet() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QFile old(env().qpath("spring.xlsx"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    dialogs().files.push_back(env().qpath(chosen));
    QTest::mouseClick(w.findChild<QPushButton*>("btn_hide"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("btn_Export"), Qt::LeftButton);

    QCOMPARE(dialogs().calls.size(), std::size_t(2));
    QCOMPARE(dialogs().calls[0].kind, QString("save"));
    QVERIFY(!dialogs().calls[0].confirmOverwrite);
    QCOMPARE(dialogs().calls[1].kind, QString("message"));
    QCOMPARE(dialogs().calls[1].caption, QString("File Saved"));
    QCOMPARE(dialogs().calls[1].text, QString("Your file saved!"));
    QCOMPARE(dialogs().calls[1].icon, DialogIcon::Information);

    const QJsonObject dump = readBack(env().qpath(written));
    QCOMPARE(dump["merges"].toArray(), (QJsonArray{"A2:E5", "F2:J5", "K2:O5"}));
    QCOMPARE(dump["freeze"].toString(), QString("A2"));
    QCOMPARE(cell(dump, "K1")["value"].toString(), QString(" Data title "));
    QCOMPARE(cell(dump, "O1")["fill"].toString(), QString("FFC0C0C0"));
    QVERIFY(!dump["cells"].toObject().contains("P1"));
    QCOMPARE(cell(dump, "K2")["value"].toString(), QString("Total for\nSpring"));
    QCOMPARE(cell(dump, "F7")["value"].toString(), QString("Volume: "));
    QCOMPARE(cell(dump, "G7")["value"].toDouble(), 50.0);
    QCOMPARE(cell(dump, "B8")["value"].toDouble(), 20.0);
    QCOMPARE(cell(dump, "C8")["value"].toString(), QString(" EUR"));
    QCOMPARE(cell(dump, "B9")["value"].toDouble(), 2000.0);
    QCOMPARE(cell(dump, "L9")["value"].toDouble(), 2500.0);
    const QJsonObject amount = cell(dump, "L11");
    QCOMPARE(amount["value"].toDouble(), 750.0);
    QVERIFY(amount["bold"].toBool() && amount["italic"].toBool());
    const QJsonObject share = cell(dump, "L12");
    QCOMPARE(share["value"].toDouble(), 0.3);
    QCOMPARE(share["format"].toString(), QString("0\\ %"));
    QVERIFY(!share["bold"].toBool() && share["italic"].toBool());
    QCOMPARE(cell(dump, "G12")["value"].toDouble(), 0.5);
    const QJsonObject columns = dump["columns"].toObject();
    QVERIFY(columns["N"]["hidden"].toBool());
    QVERIFY(!columns["L"]["hidden"].toBool());
  }

  // A spreadsheet program shows the numbers the screen shows, whether the workbook was
  // written under the point locale or under a comma locale of the C library, whose printf
  // writes "0,3" (which LibreOffice would show as 0 %).
  void exportShowsInLibreOffice() {
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    const QStringList wrong =
        differencesInLibreOffice(env().qpath(""), {{"Spring", [&](const QString& file) -> const Worksheet& {
                                                      dialogs().files.push_back(file);
                                                      QTest::mouseClick(w.findChild<QPushButton*>("btn_Export"),
                                                                        Qt::LeftButton);
                                                      return w.sheet();
                                                    }}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  }

  // A file that cannot be written is reported as the error it is, never as saved; a
  // cancelled dialog does nothing.
  void exportFailsOrIsCancelled_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("missing folder") << "no such folder/spring.xlsx";
    QTest::newRow("cancelled") << "";
  }
  void exportFailsOrIsCancelled() {
    QFETCH(QString, chosen);
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    const QString file = chosen.isEmpty() ? QString() : env().qpath(chosen);
    dialogs().files.push_back(file);
    QTest::mouseClick(w.findChild<QPushButton*>("btn_Export"), Qt::LeftButton);

    const auto messages = dialogs().of("message");
    if (chosen.isEmpty()) {
      QVERIFY(messages.empty());
      return;
    }
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
    QVERIFY2(messages[0].text.contains(file), qPrintable(messages[0].text));
    QVERIFY(w.isVisible());
  }

  // A scenario that cannot be read is reported, not shown as an empty one.
  void unreadableScenario() {
    GlobalSettings.DataBaseDir = env().path("gone.db");
    TViewPnLForm w;
    w.Init(1, "Spring");
    w.show();
    const auto messages = dialogs().of("message");
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].caption, QString("Error"));
    QVERIFY(!w.Loaded);
    QCOMPARE(w.sheet().columnCount(), 0);
  }

  // Nothing is chosen in a read-only sheet: it opens, and takes the focus, with no cell
  // current or selected, so no cell is painted as chosen.
  void opensWithNoCellChosen() {
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    WorksheetView* view = grid(w);
    QVERIFY(view->hasFocus());
    QCOMPARE(view->currentIndex(), QModelIndex());
    QVERIFY(!view->selectionModel()->hasSelection());
  }

  // The keys scroll the sheet, which has no current cell to move: Home and End to the
  // ends of its rows, with Ctrl to its first and last cell, as in every sheet.
  void theKeysScrollTheSheet_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("at");  // where the sheet stands: across, then down
    QTest::newRow("End") << QStringList{"End"} << "right top";
    QTest::newRow("End, then Home") << QStringList{"End", "Home"} << "left top";
    QTest::newRow("Ctrl+End") << QStringList{"Ctrl+End"} << "right bottom";
    QTest::newRow("Ctrl+End, then Ctrl+Home") << QStringList{"Ctrl+End", "Ctrl+Home"} << "left top";
    QTest::newRow("Page Down") << QStringList{"PgDn"} << "left between";
  }
  void theKeysScrollTheSheet() {
    QFETCH(QStringList, keys);
    QFETCH(QString, at);
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    WorksheetView* view = grid(w);
    view->setMaximumSize(300, 120);  // a sheet more than two pages long and wide
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(view->hasFocus());
    const QScrollBar* across = view->horizontalScrollBar();
    const QScrollBar* down = view->verticalScrollBar();
    QVERIFY(across->maximum() > 2 * across->pageStep() && down->maximum() > 2 * down->pageStep());
    for (const QString& key : keys) {
      const Qt::KeyboardModifiers ctrl = key.startsWith("Ctrl+") ? Qt::ControlModifier : Qt::NoModifier;
      const QString name = key.mid(ctrl ? 5 : 0);
      QTest::keyClick(view, name == "Home" ? Qt::Key_Home : name == "End" ? Qt::Key_End : Qt::Key_PageDown, ctrl);
    }
    auto where = [](const QScrollBar* bar, const char* start, const char* end) {
      return QString(bar->value() == 0 ? start : bar->value() == bar->maximum() ? end : "between");
    };
    QCOMPARE(where(across, "left", "right") + " " + where(down, "top", "bottom"), at);
    QCOMPARE(view->currentIndex(), QModelIndex());
  }

  // "Chart" hands the chart the figures of the sheet: a bar per quote and the total.
  void chartOfTheScenario() {
    std::vector<StackedChartData> charted;
    quotingOpeners().scenarioChart = [&](QWidget*, const StackedChartData& d) { charted.push_back(d); };
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QPushButton* chart = w.findChild<QPushButton*>("btn_Chart");
    QVERIFY(chart->isEnabled());
    chart->click();
    QCOMPARE(charted.size(), std::size_t(1));
    const StackedChartData& d = charted[0];
    QCOMPARE(QString::fromStdString(d.Title), QString("Scenario Spring"));
    QStringList bars;
    for (const StackedBar& b : d.Bars) {
      QStringList amounts;
      for (double a : b.Amounts) amounts << QString::number(a);
      bars << QString("%1: %2 rev %3").arg(QString::fromStdString(b.Label), amounts.join(' ')).arg(*b.Revenue);
    }
    QCOMPARE(bars, (QStringList{"A: 500 1500 rev 2000", "B: 250 250 rev 500", "Total: 750 1750 rev 2500"}));
    QCOMPARE(shown(w, 12, 11), QString("1750"));
  }

  // Cells are chosen for copying only, with the mouse (a click, a Shift+click at
  // "row:column") or with Shift and the arrow keys, which without a choice start from the
  // cell at the top left of the view; Ctrl+C copies them as a spreadsheet takes them. No
  // cell becomes current, so the keys go on scrolling.
  void copiesChosenCells_data() {
    QTest::addColumn<QString>("clicked");  // empty: no click
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("copied");
    QTest::newRow("a click and Shift with the arrow keys")
        << "6:0" << "Shift+Right Shift+Down Shift+Down" << "Volume: \t100\nPrice: \t20\nRevenue: \t2000";
    QTest::newRow("a Shift+click") << "7:1" << "8:2" << "20\t EUR\n2000\t EUR";
    QTest::newRow("Shift and an arrow key alone: from the top left") << "" << "Shift+Right" << "\"A\n2024-03-01\"\t";
    QTest::newRow("nothing chosen") << "" << "Down" << "before";
  }
  void copiesChosenCells() {
    QFETCH(QString, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, copied);
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    WorksheetView* view = grid(w);
    const WorksheetModel* m = view->sheetModel();
    auto click = [&](const QString& cell, Qt::KeyboardModifiers modifiers) {
      const QModelIndex at = m->index(m->viewRow(cell.section(':', 0, 0).toInt()), cell.section(':', 1).toInt());
      QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(at).center());
    };
    if (!clicked.isEmpty()) click(clicked, {});
    for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
      if (key.contains(':')) {
        click(key, Qt::ShiftModifier);
      } else {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(view, combination.key(), combination.keyboardModifiers());
      }
    }
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(view->currentIndex(), QModelIndex());
  }

  void closeAsksNothing() {
    TViewPnLForm w;
    w.Init(seedSpring(), "Spring");
    w.show();
    QTest::mouseClick(w.findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(dialogs().calls.empty());
  }
};

QTEST_MAIN(TestViewPnL)
#include "tst_viewpnl.moc"
