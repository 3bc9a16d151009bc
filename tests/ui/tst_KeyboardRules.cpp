// The keyboard rules every window shares: Enter on a focused button, leaving a grid that
// takes Tab, the focus ring, Tab out of an open drop-down list, and Enter on a row.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/fixtures/TestEnvironment.h"
#include "ui/KeyboardRules.h"

using namespace orv;

namespace {

// A dialog in reading order: an edit, a grid of 3 x 2 cells (editable), a drop-down, a
// plain button, a tool button and the default button "OK".
struct Form {
  QDialog dialog;
  QLineEdit* edit = new QLineEdit;
  QTableView* grid = new QTableView;
  // Three rows and two columns; the constructor fills each cell with r * 10 + c, so row 2, column
  // 1 reads "21".
  QStandardItemModel model{3, 2};
  QComboBox* combo = new QComboBox;
  QPushButton* plain = new QPushButton(QStringLiteral("Add"));
  QToolButton* tool = new QToolButton;
  QPushButton* ok = new QPushButton(QStringLiteral("OK"));
  // The texts of the clicked buttons, in click order, appended by the connections made in the
  // constructor; the tests compare it with "Add", ">" or "OK".
  QStringList clicked;

  Form() {
    auto* layout = new QVBoxLayout(&dialog);
    // The order in which the widgets join the layout is the reading order the Tab rows expect:
    // edit, grid, combo, plain, tool, ok; e.g. Tab after the grid's last cell lands on combo.
    for (QWidget* w : std::initializer_list<QWidget*>{edit, grid, combo, plain, tool, ok}) layout->addWidget(w);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(QString::number(r * 10 + c)));
    grid->setModel(&model);
    combo->addItems({"alpha", "beta", "gamma"});
    tool->setText(QStringLiteral(">"));
    // The tool button takes focus by Tab and by click alike, so Tab stops on it after plain and
    // setFocus gives it the focus like the other buttons.
    tool->setFocusPolicy(Qt::StrongFocus);
    // With autoDefault off, a focused push button is not pressed by the dialog's own Enter
    // handling, so the Enter rows show what installKeyboardRules adds.
    for (QPushButton* b : {plain, ok}) b->setAutoDefault(false);
    // The default button is what Enter presses when the focus is on a control that is no button,
    // such as the edit.
    ok->setDefault(true);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{plain, tool, ok})
      QObject::connect(b, &QAbstractButton::clicked, &dialog, [this, b] { clicked << b->text(); });
    dialog.show();
    // The window must be active for setFocus to move the keyboard focus; ready() waits for this
    // and each test checks it before it sets any focus.
    dialog.activateWindow();
  }
  bool ready() { return QTest::qWaitForWindowActive(&dialog); }
};

// The key goes to whatever has the focus at that moment, so a run of presses follows the focus as
// it moves from control to control.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

}  // namespace

class TestKeyboardRules : public QObject {
  Q_OBJECT

 private slots:
  // The rules are installed once for the whole application, before any Form is built, and they
  // stay installed for every test function.
  void initTestCase() { installKeyboardRules(); }

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("an edit: the default button") << "edit" << "OK";
    QTest::newRow("a plain button: itself") << "plain" << "Add";
    QTest::newRow("a tool button: itself") << "tool" << ">";
    QTest::newRow("the default button: itself") << "ok" << "OK";
  }
  // Return and then keypad Enter each press exactly one button; e.g. with focus on plain, clicked
  // grows from ["Add"] to ["Add", "Add"], and OK is never pressed as well.
  void enterPressesTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(QString, pressed);
    Form f;
    QVERIFY(f.ready());
    const std::map<QString, QWidget*> widgets{{"edit", f.edit}, {"plain", f.plain}, {"tool", f.tool}, {"ok", f.ok}};
    widgets.at(focus)->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(f.clicked, QStringList{pressed});
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.clicked, QStringList({pressed, pressed}));
  }

  void aGridThatTakesTabIsLeftWithCtrlTab_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");  // t Tab, T Shift+Tab, c Ctrl+Tab, C Ctrl+Shift+Tab
    QTest::addColumn<QString>("focus");  // "grid r,c" or the control that has the focus
    QTest::newRow("Tab moves to the next cell") << 0 << 0 << "t" << "grid 0,1";
    QTest::newRow("Tab wraps to the next row") << 0 << 1 << "t" << "grid 1,0";
    QTest::newRow("Shift+Tab moves back") << 1 << 0 << "T" << "grid 0,1";
    QTest::newRow("Ctrl+Tab leaves forward") << 1 << 0 << "c" << "combo";
    QTest::newRow("Ctrl+Shift+Tab leaves backward") << 1 << 0 << "C" << "edit";
    QTest::newRow("Tab after the last cell leaves") << 2 << 1 << "t" << "combo";
    QTest::newRow("Shift+Tab before the first cell leaves") << 0 << 0 << "T" << "edit";
    QTest::newRow("and Tab goes on through the buttons") << 2 << 1 << "ttt" << "tool";
  }
  // Each row starts on a cell and types its keys; e.g. "ttt" from cell 2,1 goes grid to combo,
  // combo to plain, plain to tool.
  void aGridThatTakesTabIsLeftWithCtrlTab() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    Form f;
    QVERIFY(f.ready());
    f.grid->setFocus();
    // The start cell is set after the focus, so that a Tab is judged from this cell.
    f.grid->setCurrentIndex(f.model.index(row, column));
    for (QChar k : keys) {
      if (k == 't') press(Qt::Key_Tab);
      if (k == 'T') press(Qt::Key_Backtab, Qt::ShiftModifier);
      if (k == 'c') press(Qt::Key_Tab, Qt::ControlModifier);
      if (k == 'C') press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QWidget* now = QApplication::focusWidget();
    // Any other widget reads "?", so a wrong focus fails the comparison with a readable value
    // instead of a pointer.
    QString seen = now == f.edit ? "edit" : now == f.combo ? "combo" : now == f.tool ? "tool" : "?";
    if (now == f.grid)
      seen = QString("grid %1,%2").arg(f.grid->currentIndex().row()).arg(f.grid->currentIndex().column());
    QCOMPARE(seen, focus);
  }

  // Ctrl+Tab leaves a list as it leaves a grid; on a page of a tab widget with more pages
  // it turns the page, as from every other control there.
  void ctrlTabLeavesAListOrTurnsItsPage_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("after");
    QTest::newRow("a list: left") << 0 << "button";
    QTest::newRow("on the only page: left") << 1 << "button";
    QTest::newRow("on one of two pages: the page turns") << 2 << "page 1";
  }
  void ctrlTabLeavesAListOrTurnsItsPage() {
    QFETCH(int, pages);
    QFETCH(QString, after);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget;
    list->addItems({"a", "b"});
    // Zero pages puts the list straight into the dialog; otherwise the list is page 0 of a tab
    // widget, and each further page holds a list of its own.
    QTabWidget* tabs = pages > 0 ? new QTabWidget : nullptr;
    layout->addWidget(tabs ? static_cast<QWidget*>(tabs) : list);
    for (int p = 0; p < pages; ++p) tabs->addTab(p == 0 ? list : new QListWidget, QString::number(p));
    auto* button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(button);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    list->setFocus();
    press(Qt::Key_Tab, Qt::ControlModifier);
    const QString seen =
        QApplication::focusWidget() == button ? "button" : QString("page %1").arg(tabs ? tabs->currentIndex() : -1);
    QCOMPARE(seen, after);
  }

  // The text typed into the open cell editor must reach the model when Ctrl+Tab leaves the grid,
  // and the focus must land on the combo after the grid.
  void ctrlTabFromTheCellEditorKeepsTheEntry() {
    Form f;
    QVERIFY(f.ready());
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.model.index(1, 1));
    f.grid->edit(f.grid->currentIndex());
    // The cell editor opens as a line edit inside the grid; the keys below go to it only once it
    // holds the focus.
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), "77");
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), f.combo);
    QCOMPARE(f.model.item(1, 1)->text(), QString("77"));
  }

  void theFocusShowsOnEveryKindOfControl_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("grid") << "grid";
    QTest::newRow("drop-down") << "combo";
    QTest::newRow("push button") << "plain";
    QTest::newRow("tool button") << "tool";
  }
  // A 3-pixel margin around the control is grabbed before and after it takes the focus; any
  // difference in the pixels shows that a focus ring was drawn.
  void theFocusShowsOnEveryKindOfControl() {
    QFETCH(QString, control);
    Form f;
    QVERIFY(f.ready());
    const std::map<QString, QWidget*> widgets{{"grid", f.grid}, {"combo", f.combo}, {"plain", f.plain}, {"tool", f.tool}};
    QWidget* target = widgets.at(control);
    const QRect around = target->geometry().adjusted(-3, -3, 3, 3);
    f.edit->setFocus();
    QCOMPARE(focusRingTarget(), nullptr);  // an edit shows its focus itself
    const QImage before = f.dialog.grab(around).toImage();
    target->setFocus();
    QCOMPARE(focusRingTarget(), target);
    // Posted events are handled first, so the repaint with the ring has happened before the second
    // grab.
    test::processPostedEvents();
    QVERIFY(f.dialog.grab(around).toImage() != before);
  }

  void tabLeavesAnOpenListWithItsMarkedEntry_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "plain";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << "grid";
  }
  // Alt+Down opens the list on "alpha", Down marks "beta", and Tab or Shift+Tab closes the list
  // with "beta" chosen and activated once. The focus then moves on to plain, or back to grid.
  void tabLeavesAnOpenListWithItsMarkedEntry() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    Form f;
    QVERIFY(f.ready());
    f.combo->setFocus();
    QSignalSpy activated(f.combo, &QComboBox::activated);
    press(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(f.combo->view()->isVisible());
    press(Qt::Key_Down);
    // While the list is open the focus widget is the popup, so the key is sent there; Backtab
    // needs Shift to act as Shift+Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(!f.combo->view()->isVisible());
    QCOMPARE(f.combo->currentText(), QString("beta"));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(QApplication::focusWidget(), focus == "plain" ? static_cast<QWidget*>(f.plain) : f.grid);
  }

  // A focused button that disables itself on its click: the focus goes to the first list
  // it acts on that shows a row, else to the first list; never on to the next button.
  void aButtonThatDisablesItselfHandsTheFocusToItsList_data() {
    QTest::addColumn<int>("gridRows");
    QTest::addColumn<int>("listRows");
    QTest::addColumn<bool>("question");  // the click asks a question before the button goes
    QTest::addColumn<QString>("focus");
    QTest::newRow("the first list shows rows") << 3 << 2 << false << "grid";
    QTest::newRow("the first list is empty") << 0 << 2 << false << "list";
    QTest::newRow("neither shows a row") << 0 << 0 << false << "grid";
    QTest::newRow("after a question") << 3 << 2 << true << "grid";
  }
  // The extra list is added after OK, and actOn ties plain to both grid and list. E.g. with 0 grid
  // rows and 2 list rows the focus goes to list; with neither showing a row it goes to grid, the
  // first list.
  void aButtonThatDisablesItselfHandsTheFocusToItsList() {
    QFETCH(int, gridRows);
    QFETCH(int, listRows);
    QFETCH(bool, question);
    QFETCH(QString, focus);
    Form f;
    auto* list = new QTableView;
    QStandardItemModel listModel(listRows, 1);
    list->setModel(&listModel);
    f.dialog.layout()->addWidget(list);
    QVERIFY(f.ready());
    // The grid's rows are set after the window is ready; 0 empties it, which decides which list
    // shows a row.
    f.model.setRowCount(gridRows);
    actOn({f.plain}, {f.grid, list});
    QObject::connect(f.plain, &QPushButton::clicked, f.plain, [&f, question] {
      // A question leaves the window inactive while the click goes on.
      QDialog asked;
      if (question) {
        asked.show();
        asked.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&asked));
        asked.hide();
      }
      f.plain->setEnabled(false);
    });
    f.plain->setFocus();
    press(Qt::Key_Return);
    // The question may leave the dialog inactive, and the focus is compared only once the dialog
    // is active again.
    f.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QCOMPARE(QApplication::focusWidget(), focus == "grid" ? f.grid : list);
    // The ring follows the focus to the list that took it.
    QCOMPARE(focusRingTarget(), QApplication::focusWidget());
  }

  // Enter on row 2 acts like a double-click on it and does not press OK; once no row is left,
  // Enter goes on to the default button.
  void enterOnARowDoesWhatADoubleClickDoes() {
    Form f;
    QVERIFY(f.ready());
    QList<int> chosen;
    onRowChosen(f.grid, [&](const QModelIndex& index) { chosen << index.row(); });
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.model.index(2, 0));
    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen, QList<int>({2, 2}));
    QCOMPARE(f.clicked, QStringList());  // the default button is not pressed
    const QRect cell = f.grid->visualRect(f.model.index(1, 0));
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, cell.center());  // as a real double-click
    QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(chosen, QList<int>({2, 2, 1}));
    f.model.removeRows(0, 3);  // no row: Enter goes on to the default button
    press(Qt::Key_Return);
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(f.clicked, QStringList{"OK"});
  }
};

QTEST_MAIN(TestKeyboardRules)
#include "tst_KeyboardRules.moc"
