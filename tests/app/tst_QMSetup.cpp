// "Quote Model Setup": the tree of the chosen model, the controls that follow the
// selected item, the item selected after each write, the questions and messages, and the
// lock of a model with quote lines. Where the writes put the rows is core/ModelStructure's
// and tested there.

#include <QAbstractItemView>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/QMSetup.h"
#include "core/Globals.h"
#include "tests/fixtures/FakeDialogs.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/WindowTest.h"
#include "ui/Help.h"
#include "ui/LookupCombo.h"
#include "ui/ModalResult.h"

using namespace orv;
using namespace orv::test;

namespace {

// The stored structure as "A(x,y) B()" (see ModelBuilder::structure).
QString structure(qint64 model) { return QString::fromStdString(ModelBuilder().structure(model)); }

// These look up the form's widgets by their object names.
QTreeWidget* tree(QWidget& w) { return w.findChild<QTreeWidget*>("ModTree"); }
QListWidget* list(QWidget& w, const char* name) { return w.findChild<QListWidget*>(name); }
LookupCombo* modelCombo(QWidget& w) { return w.findChild<LookupCombo*>("ModelCombo"); }

// The tree in the form of structure(); "no root" without the root node.
QString treeText(QWidget& w) {
  QTreeWidget* t = tree(w);
  // "empty" means no root at all, unlike "no root" where some other item stands first.
  if (t->topLevelItemCount() == 0) return "empty";
  QTreeWidgetItem* root = t->topLevelItem(0);
  if (root->text(0) != "Quote Model Structure") return "no root";
  QStringList centers;
  for (int c = 0; c < root->childCount(); ++c) {
    QTreeWidgetItem* center = root->child(c);
    QStringList positions;
    for (int p = 0; p < center->childCount(); ++p) positions << center->child(p)->text(0);
    QString name = center->text(0);
    // Every center's caption ends in "..". A caption without it returns a marker that makes any
    // comparison fail. For example, "A.." with positions x and y becomes "A(x,y)".
    if (!name.endsWith("..")) return "center without ..";
    name.chop(2);
    centers << name + "(" + positions.join(',') + ")";
  }
  return centers.join(' ');
}

// "root", "A" (a center) or "A/x" (a position); empty: nothing selected.
QString selected(QWidget& w) {
  const auto items = tree(w)->selectedItems();
  if (items.isEmpty()) return {};
  QTreeWidgetItem* item = items.first();
  if (!item->parent()) return "root";
  // A position's parent is a center, and a center's parent is the root, which has no parent. So
  // "A.." holding "x" gives "A/x".
  QString center = (item->parent()->parent() ? item->parent() : item)->text(0);
  center.chop(2);
  return item->parent()->parent() ? center + "/" + item->text(0) : center;
}

// Walks from the root by caption. A name that matches nothing leaves the last item found selected.
void select(QWidget& w, const QString& path) {
  QTreeWidgetItem* item = tree(w)->topLevelItem(0);
  if (path != "root") {
    // The part before '/' is the center's name; the tree shows it with "..".
    const QString center = path.section('/', 0, 0) + "..";
    for (int c = 0; c < item->childCount(); ++c)
      if (item->child(c)->text(0) == center) {
        item = item->child(c);
        break;
      }
    if (path.contains('/')) {
      const QString element = path.section('/', 1);
      for (int p = 0; p < item->childCount(); ++p)
        if (item->child(p)->text(0) == element) {
          item = item->child(p);
          break;
        }
    }
  }
  // Making the item current is what selects it and updates the enabled controls.
  tree(w)->setCurrentItem(item);
}

// The enabled states of up, down, delete and the two lists, as "01011".
QString controls(QWidget& w) {
  // One character per control, in the order up, down, delete, centers list, cost elements list:
  // '1' for enabled, '0' for disabled.
  QString out;
  for (const char* name : {"btn_up", "btn_down", "btn_delete"})
    out += w.findChild<QToolButton*>(name)->isEnabled() ? '1' : '0';
  for (const char* name : {"wclist", "celist"}) out += list(w, name)->isEnabled() ? '1' : '0';
  return out;
}

QStringList entries(QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

void chooseModel(TQMSForm& w, qint64 key) {
  // Sets the key without opening the popup, then calls the close-up handler that the popup's
  // closing would run.
  QVERIFY(modelCombo(w)->selectKey(key));
  w.ModelComboCloseUp();
}

// Double-clicks the list entry that starts with `text`.
void insertFrom(TQMSForm& w, const char* listName, const QString& text) {
  QListWidget* l = list(w, listName);
  // The loop never breaks, so the last entry that starts with the text becomes current. "D"
  // matches "D : fourth".
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->text().startsWith(text)) l->setCurrentRow(i);
  // Calls the double-click handler directly instead of sending a mouse event.
  if (QString(listName) == "wclist")
    w.wclistDblClick();
  else
    w.celistDblClick();
}

// "center" inserts center D, "element" cost element w; "up", "down", "delete" press
// their button.
void perform(TQMSForm& w, const QString& action) {
  if (action == "center") insertFrom(w, "wclist", "D");
  if (action == "element") insertFrom(w, "celist", "w");
  if (action == "up") w.btn_upClick();
  if (action == "down") w.btn_downClick();
  if (action == "delete") w.btn_deleteClick();
}

// Centers A (x, y, u), B (z), C (no position) in model M; centers D and E and cost
// element w stand outside it.
struct Seeded {
  qint64 model = 0;
  qint64 a = 0, b = 0, c = 0;
  qint64 x = 0, y = 0, u = 0, z = 0;
  // D, E and w are created but never added to M, so the lists offer them. The order of the
  // modelCenter and position calls sets the seeded orders.
  Seeded() {
    ModelBuilder m;
    a = m.center("A", "first");
    b = m.center("B", "second");
    c = m.center("C", "third");
    m.center("D", "fourth");
    m.center("E", "fifth");
    x = m.costElement("x");
    y = m.costElement("y");
    u = m.costElement("u");
    z = m.costElement("z");
    m.costElement("w");
    model = m.model("M");
    for (qint64 center : {a, b, c}) m.modelCenter(model, center);
    for (qint64 element : {x, y, u}) m.position(model, a, element, "1");
    m.position(model, b, z, "1");
  }
};

// The structure text of Seeded before any write, in the notation of structure() and treeText().
const QString kSeeded = "A(x,y,u) B(z) C()";

}  // namespace

class TestQMSetup : public WindowTest {
  Q_OBJECT

 private slots:
  void opensWithNothingToEdit() {
    ModelBuilder m;
    m.model("beta", "EUR", 2);
    // Added out of order, this checks that the combo sorts without regard to case: "Alpha" before
    // "beta".
    m.model("Alpha", "EUR", 1);
    m.center("Nul");
    // Runs while "Nul" is the only center, so only its description becomes NULL. It is then shown
    // as "Nul : ".
    m.db().exec("UPDATE WC SET WC_Description=NULL");
    m.center("Lathe", "turning");
    m.costElement("b");
    m.costElement("A");
    TQMSForm w;
    QCOMPARE(w.windowTitle(), QString("Quote Model Setup"));
    QCOMPARE(helpKeywordFor(&w), QString("html/QuoteModelSetup.html"));
    QCOMPARE(modelCombo(w)->currentIndex(), -1);
    QStringList models;
    for (int i = 0; i < modelCombo(w)->count(); ++i) models << modelCombo(w)->itemText(i);
    // The first entry is blank and has key -1, so no model is chosen at the start.
    QCOMPARE(models, QStringList({"", "Alpha Rev: 1", "beta Rev: 2"}));
    QCOMPARE(modelCombo(w)->itemData(0).toLongLong(), -1);
    QCOMPARE(entries(list(w, "wclist")), QStringList({"Lathe : turning", "Nul : "}));
    QCOMPARE(entries(list(w, "celist")), QStringList({"A", "b"}));
    QCOMPARE(treeText(w), QString("empty"));
    QCOMPARE(controls(w), QString("00000"));
    // The form starts locked when no model has been chosen.
    QVERIFY(w.ModelLocked);
    QCOMPARE(modelCombo(w)->toolTip(), QString("Select the model you want to edit!"));
    QCOMPARE(tree(w)->toolTip(), QString("Select the item to move or delete!"));
    QCOMPARE(w.findChild<QToolButton*>("btn_down")->toolTip(), QString("Move item doen"));
    QVERIFY(dialogs().calls.empty());
  }

  void choosingAModel() {
    Seeded s;
    TQMSForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Closing the list without a choice changes nothing but the lock.
    modelCombo(w)->showPopup();
    QTRY_VERIFY(modelCombo(w)->view()->isVisible());
    QTest::keyClick(modelCombo(w)->view(), Qt::Key_Escape);
    QTRY_VERIFY(!w.ModelLocked);
    QCOMPARE(w.EditedModelID, -1);
    QCOMPARE(treeText(w), QString("empty"));

    // The list's own close-up runs the choice.
    modelCombo(w)->showPopup();
    QAbstractItemView* view = modelCombo(w)->view();
    QTRY_VERIFY(view->isVisible());
    // Row 1, because row 0 is the blank entry.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QTRY_COMPARE(w.EditedModelID, s.model);
    QCOMPARE(treeText(w), kSeeded);
    QVERIFY(tree(w)->topLevelItem(0)->child(0)->isExpanded());
    QCOMPARE(selected(w), QString());
    // Only centers outside the model are offered: D and E.
    QCOMPARE(entries(list(w, "wclist")), QStringList({"D : fourth", "E : fifth"}));
    QCOMPARE(controls(w), QString("00000"));
    QVERIFY(!w.ModelLocked);
    QVERIFY(dialogs().calls.empty());

    select(w, "B");
    QCOMPARE(controls(w), QString("11111"));
    // Choosing the same model again reads the tree again and clears the selection.
    chooseModel(w, s.model);  // chosen again: read again, nothing selected
    QCOMPARE(selected(w), QString());
    QCOMPARE(controls(w), QString("00000"));

    chooseModel(w, LookupCombo::kEmptyKey);
    QCOMPARE(w.EditedModelID, -1);
    QCOMPARE(treeText(w), QString("empty"));
    // With no model, all five centers are offered again.
    QCOMPARE(entries(list(w, "wclist")).size(), 5);
    QCOMPARE(controls(w), QString("00000"));
  }

  void controlsFollowTheSelection_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");  // up, down, delete, centers, cost elements
    QTest::newRow("root") << "root" << "00010";
    // The first center cannot move up, while all other controls are enabled.
    QTest::newRow("first center") << "A" << "01111";
    QTest::newRow("first position") << "A/x" << "01101";
    QTest::newRow("middle position") << "A/y" << "11101";
    QTest::newRow("last position") << "A/u" << "10101";
    QTest::newRow("middle center") << "B" << "11111";
    // B's only position has no neighbour to swap with. Positions take cost elements but not
    // centers, so this gives "00101".
    QTest::newRow("only position") << "B/z" << "00101";
    // C is the last center, so down is disabled. A center enables both lists.
    QTest::newRow("last center, no positions") << "C" << "10111";
  }
  void controlsFollowTheSelection() {
    QFETCH(QString, item);
    QFETCH(QString, expected);
    Seeded s;
    TQMSForm w;
    chooseModel(w, s.model);
    select(w, item);
    QCOMPARE(selected(w), item);
    QCOMPARE(controls(w), expected);
    select(w, "root");  // the root after an item
    QCOMPARE(controls(w), QString("00010"));
    tree(w)->clearSelection();
    QCOMPARE(controls(w), QString("00000"));
  }

  void inserts_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("selectedAfter");
    // With the root selected, a new center is put before all others.
    QTest::newRow("center after the root comes first") << "root" << "wclist" << "D" << "D() " + kSeeded << "D";
    QTest::newRow("center after the last") << "C" << "wclist" << "E" << kSeeded + " E()" << "E";
    QTest::newRow("position after the first") << "A/x" << "celist" << "w" << "A(x,w,y,u) B(z) C()" << "A/w";
    QTest::newRow("first position of an empty center") << "C" << "celist" << "w" << "A(x,y,u) B(z) C(w)" << "C/w";
    // Inserting a cost element that the center already holds changes nothing, keeps the selection
    // and shows one error.
    QTest::newRow("cost element the center holds") << "A/x" << "celist" << "u" << kSeeded << "A/x";
    QTest::newRow("held one after the center") << "B" << "celist" << "z" << kSeeded << "B";
  }
  void inserts() {
    QFETCH(QString, item);
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QFETCH(QString, selectedAfter);
    Seeded s;
    TQMSForm w;
    chooseModel(w, s.model);
    select(w, item);
    insertFrom(w, list.toLatin1().constData(), entry);
    QCOMPARE(structure(s.model), expected);
    QCOMPARE(treeText(w), expected);
    QCOMPARE(selected(w), selectedAfter);
    // Only the refused rows expect an unchanged structure, which is how the row is recognised
    // here.
    const bool refused = expected == kSeeded;
    QCOMPARE(dialogs().calls.size(), size_t(refused ? 1 : 0));
    if (refused) {
      QCOMPARE(dialogs().calls[0].caption, QString("Cost Element Exists"));
      QCOMPARE(dialogs().calls[0].text, QString("This cost element is already used in this calculation center!"));
      QCOMPARE(dialogs().calls[0].icon, DialogIcon::Error);
    }
    // A center stands once in a model: an inserted one is no longer offered.
    const QStringList offered = entries(::list(w, "wclist"));
    // Inserting a center removes it from the two offered, leaving one; inserting a position leaves
    // both.
    QCOMPARE(offered.size(), list == "wclist" ? 1 : 2);
    if (list == "wclist") QVERIFY(!offered.first().startsWith(entry));
  }

  void moves_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("center up") << "B" << "up" << "B(z) A(x,y,u) C()";
    QTest::newRow("position up") << "A/y" << "up" << "A(y,x,u) B(z) C()";
    // A move with no neighbour writes nothing, and the tree is still rebuilt without a selection.
    QTest::newRow("first center up: no neighbour") << "A" << "up" << kSeeded;
    QTest::newRow("last position down: no neighbour") << "A/u" << "down" << kSeeded;
  }
  void moves() {
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    Seeded s;
    TQMSForm w;
    chooseModel(w, s.model);
    select(w, item);
    perform(w, button);
    QCOMPARE(structure(s.model), expected);
    QCOMPARE(treeText(w), expected);
    // After any move the tree is rebuilt and nothing stays selected, so all controls are disabled.
    QCOMPARE(selected(w), QString());  // rebuilt without a selection
    QCOMPARE(controls(w), QString("00000"));
    // With nothing selected a further press writes nothing.
    w.btn_upClick();
    w.btn_downClick();
    QCOMPARE(structure(s.model), expected);
    QVERIFY(dialogs().calls.empty());
  }

  void deletes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("middle position: the next takes its place")
        << "A/y" << int(mrYes) << "A(x,u) B(z) C()" << "A/u";
    QTest::newRow("last position: nothing selected") << "A/u" << int(mrYes) << "A(x,y) B(z) C()" << "";
    // Deleting a center takes its positions with it, and the next center becomes selected.
    QTest::newRow("center with its positions") << "A" << int(mrYes) << "B(z) C()" << "B";
    QTest::newRow("last center") << "C" << int(mrYes) << "A(x,y,u) B(z)" << "";
    QTest::newRow("No keeps it") << "A" << int(mrNo) << kSeeded << "A";
    // A dismissed question counts as No: nothing is deleted and the item stays selected.
    QTest::newRow("dismissed keeps it") << "B/z" << int(kDismissed) << kSeeded << "B/z";
  }
  void deletes() {
    QFETCH(QString, item);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(QString, selectedAfter);
    Seeded s;
    TQMSForm w;
    chooseModel(w, s.model);
    select(w, item);
    dialogs().answers = {answer};
    w.btn_deleteClick();
    QCOMPARE(structure(s.model), expected);
    QCOMPARE(treeText(w), expected);
    QCOMPARE(selected(w), selectedAfter);
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Warning!"));
    QCOMPARE(dialogs().calls[0].text,
             QString("Are you sure to delete this structure item? This is not a reversible action!"));
    QCOMPARE(dialogs().calls[0].icon, DialogIcon::Confirmation);
    // The question shows "No" first, as the default button.
    QCOMPARE(dialogs().calls[0].buttons[0].caption, QString("No"));
    QVERIFY(dialogs().calls[0].buttons[0].isDefault);
    // A deleted center is offered again.
    const bool centerGone = !item.contains('/') && answer == mrYes;
    QCOMPARE(entries(list(w, "wclist")).size(), centerGone ? 3 : 2);
  }

  void lockedWhenQuoteLinesUseTheModel() {
    Seeded s;
    ModelBuilder m;
    const qint64 quote = m.quote(s.model);
    // One quote line on model M is enough to lock it.
    m.db().exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID) VALUES (:q, :c, :e)",
                {{":q", quote}, {":c", s.a}, {":e", s.x}});
    const qint64 headerOnly = m.model("N");
    m.modelCenter(headerOnly, s.a);
    // Model N only has a quote header, which must not lock it.
    m.quote(headerOnly);  // a quote without lines does not lock
    TQMSForm w;
    chooseModel(w, s.model);
    QVERIFY(w.ModelLocked);
    QCOMPARE(treeText(w), kSeeded);  // still shown
    QCOMPARE(dialogs().calls.size(), size_t(1));
    QCOMPARE(dialogs().calls[0].caption, QString("Model used"));
    QCOMPARE(dialogs().calls[0].text,
             QString("This model is already used in a quote, so model structure cannot be edited!"));
    QCOMPARE(dialogs().calls[0].icon, DialogIcon::Information);
    // While locked, no item enables any control, not even the root.
    for (const char* item : {"root", "A", "A/y", "C"}) {
      select(w, item);
      QCOMPARE(controls(w), QString("00000"));
    }
    // Nothing gets through to the table.
    select(w, "B");
    w.btn_upClick();
    dialogs().answers = {mrYes};
    w.btn_deleteClick();
    insertFrom(w, "wclist", "D");
    insertFrom(w, "celist", "w");
    QCOMPARE(structure(s.model), kSeeded);

    // Choosing the locked model again shows the message again. Choosing N shows none.
    chooseModel(w, s.model);  // the message each time the model is chosen
    QCOMPARE(dialogs().of("message").size(), size_t(2));
    chooseModel(w, headerOnly);
    QVERIFY(!w.ModelLocked);
    QCOMPARE(dialogs().of("message").size(), size_t(2));
    select(w, "A");
    // A is N's only center: it can be deleted but has no neighbour to move past.
    QCOMPARE(controls(w), QString("00111"));  // its only center
  }

  void failedWriteIsRolledBackAndReported_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    // Each trigger refuses a later statement of the write: the earlier ones come back.
    QTest::newRow("insert center: after the shift")
        << "AFTER INSERT ON QuoteModelSetup" << "A" << "center";
    QTest::newRow("insert position: after the shift") << "AFTER INSERT ON ModelWC" << "A/x" << "element";
    // The WHEN clause lets the earlier updates pass and refuses only the one on a row whose order
    // is 0.
    QTest::newRow("move center: its last step")
        << "BEFORE UPDATE ON QuoteModelSetup WHEN OLD.ModelSWCOrder=0" << "B" << "up";
    QTest::newRow("move position: its last step")
        << "BEFORE UPDATE ON ModelWC WHEN OLD.ModelWCOrder=0" << "A/y" << "down";
    QTest::newRow("delete center: after its positions went")
        << "BEFORE DELETE ON QuoteModelSetup" << "A" << "delete";
    QTest::newRow("delete position: closing the gap") << "BEFORE UPDATE ON ModelWC" << "A/x" << "delete";
  }
  void failedWriteIsRolledBackAndReported() {
    QFETCH(QString, trigger);
    QFETCH(QString, item);
    QFETCH(QString, action);
    Seeded s;
    // A trigger takes no bound parameters; its text is one of the fixed ones above.
    sql("CREATE TRIGGER nope " + trigger.toStdString() + " BEGIN SELECT RAISE(ABORT, 'write refused'); END");
    TQMSForm w;
    // Each row's action fails partway through, after at least one statement of the write has
    // succeeded.
    chooseModel(w, s.model);
    select(w, item);
    dialogs().answers = {mrYes};
    perform(w, action);
    // The earlier statements are rolled back, so the table, the tree and the selection are as they
    // were before.
    QCOMPARE(structure(s.model), kSeeded);
    QCOMPARE(treeText(w), kSeeded);
    QCOMPARE(selected(w), item);  // the same item, ready for another try
    const auto m = dialogs().of("message");
    QCOMPARE(m.size(), size_t(1));
    QCOMPARE(m[0].caption, QString("Error"));
    // The message carries the database's error text from the trigger.
    QVERIFY(m[0].text.contains("write refused"));
    // A failed center insert leaves both centers offered.
    QCOMPARE(entries(list(w, "wclist")), QStringList({"D : fourth", "E : fifth"}));
  }

  // The tree counts the items 1..n whatever the stored orders, and a write reaches the
  // item selected in it.
  void ordersOfAFileWithGapsBecome1ToN_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::newRow("center up") << "B" << "up" << "B(z) A(x,y,u) C()";
    QTest::newRow("position inserted") << "A/y" << "element" << "A(x,y,w,u) B(z) C()";
    QTest::newRow("position deleted") << "A/y" << "delete" << "A(x,u) B(z) C()";
  }
  void ordersOfAFileWithGapsBecome1ToN() {
    QFETCH(QString, item);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    Seeded s;
    // As a write broken off between its statements leaves them: a gap, a parked 0.
    sql("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder*3");
    // x is set to 0 and u to 7, so the stored position orders are no longer a plain sequence.
    sql("UPDATE ModelWC SET ModelWCOrder=0 WHERE ModelWCCostElement=:x", {{":x", s.x}});
    sql("UPDATE ModelWC SET ModelWCOrder=7 WHERE ModelWCCostElement=:u", {{":u", s.u}});
    // structure() refuses to read orders that are not 1..n; the next check shows the tree still
    // does.
    QCOMPARE(structure(s.model), QString("order broken"));
    TQMSForm w;
    chooseModel(w, s.model);
    // The tree follows the stored order (x at 0, then y, then u at 7) and shows the seeded
    // structure.
    QCOMPARE(treeText(w), kSeeded);
    select(w, item);
    dialogs().answers = {mrYes};
    perform(w, action);
    QCOMPARE(structure(s.model), expected);
    QCOMPARE(treeText(w), expected);
  }

  void positionsAreKnownByTheirCostElement() {
    Seeded s;
    // An empty name makes the position show as a blank entry, "A(x,,u)".
    sql("UPDATE CostElement SET CostElementName='' WHERE CostElementID=:y", {{":y", s.y}});
    TQMSForm w;
    chooseModel(w, s.model);
    QCOMPARE(treeText(w), QString("A(x,,u) B(z) C()"));
    select(w, "A/u");
    // Up stays enabled for u, because the unnamed y is still counted as its neighbour.
    QCOMPARE(controls(w), QString("10101"));  // the unnamed position counts as its neighbour
    dialogs().answers = {mrYes};
    w.btn_deleteClick();
    // The entry deleted is the one selected, u, even though the entry before it has no name.
    QCOMPARE(structure(s.model), QString("A(x,) B(z) C()"));
    QCOMPARE(treeText(w), QString("A(x,) B(z) C()"));
  }

  void duplicatePositionsOfAnOlderFileStillLoad() {
    Seeded s;
    // A second z in B with formula "2". The formula tells the two rows apart, since their names
    // are the same.
    ModelBuilder().position(s.model, s.b, s.z, "2");
    TQMSForm w;
    chooseModel(w, s.model);
    QCOMPARE(treeText(w), QString("A(x,y,u) B(z,z) C()"));
    // Selected by position, because select() would stop at the first z.
    tree(w)->setCurrentItem(tree(w)->topLevelItem(0)->child(1)->child(1));
    QCOMPARE(controls(w), QString("10101"));
    w.btn_upClick();
    // Swapping the two z rows leaves the text unchanged. The query below shows the row with
    // formula "2" is now first.
    QCOMPARE(structure(s.model), QString("A(x,y,u) B(z,z) C()"));
    Database db = GlobalSettings.openDatabase();
    QCOMPARE(QString::fromStdString(
                 db.queryOne("SELECT ModelWCFormula FROM ModelWC WHERE ModelWCWCID=:b AND ModelWCOrder=1",
                             {{":b", s.b}})
                     ->text("ModelWCFormula")),
             QString("2"));
  }

  void keyboardAndMouse() {
    Seeded s;
    TQMSForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(QTest::qWaitForWindowActive(&w));
    chooseModel(w, s.model);
    // Tabbing into the tree selects its current item, so the keyboard reaches the root.
    modelCombo(w)->setFocus();
    QTest::keyClick(modelCombo(w), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tree(w));
    QCOMPARE(selected(w), QString("root"));
    QTest::keyClick(tree(w), Qt::Key_Down);
    QCOMPARE(selected(w), QString("A"));
    // Enter in the list inserts its current entry; the list keeps the focus.
    list(w, "wclist")->setFocus();
    // Row 1 is E; with A selected, Enter puts E right after A.
    list(w, "wclist")->setCurrentRow(1);
    QTest::keyClick(list(w, "wclist"), Qt::Key_Return);
    QCOMPARE(structure(s.model), QString("A(x,y,u) E() B(z) C()"));
    QCOMPARE(QApplication::focusWidget(), list(w, "wclist"));
    QVERIFY(w.isVisible());
    // A double-click on a cost element inserts it after the selection.
    select(w, "A/y");
    QListWidget* ce = list(w, "celist");
    const int row = int(entries(ce).indexOf("w"));
    const QRect rect = ce->visualItemRect(ce->item(row));
    QVERIFY(ce->isEnabled());
    // The click makes w current and the double-click inserts it after A/y.
    QTest::mouseClick(ce->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(ce->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(structure(s.model), QString("A(x,y,w,u) E() B(z) C()"));
    // Delete in the tree asks, then deletes.
    tree(w)->setFocus();
    select(w, "E");
    dialogs().answers = {mrYes};
    // The Delete key asks the queued question; on Yes, E is deleted and B, the next center,
    // becomes selected.
    QTest::keyClick(tree(w), Qt::Key_Delete);
    QCOMPARE(structure(s.model), QString("A(x,y,w,u) B(z) C()"));
    QCOMPARE(selected(w), QString("B"));
  }
};

QTEST_MAIN(TestQMSetup)
#include "tst_QMSetup.moc"
