// The structure of a quote model: inserts, moves and deletes keep both orders 1..n,
// touch no other model, write one transaction each, and address the n-th row also in a
// file whose orders have gaps.

#include <QtTest>
#include <map>

#include "core/Errors.h"
#include "core/ModelStructure.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using orv::test::ModelBuilder;
using orv::test::TestEnvironment;

namespace {

// Centers A (x, y, u), B (z), C (no position) in model M; centers D and E and cost
// element w stand outside it. Model N holds A (x) and B, and no write for M may touch it.
struct Fixture {
  TestEnvironment env;
  ModelBuilder m;
  std::int64_t model = 0, other = 0;
  std::map<QString, std::int64_t> id;  // centers and cost elements by name

  Fixture() {
    for (const char* name : {"A", "B", "C", "D", "E"}) id[name] = m.center(name);
    for (const char* name : {"x", "y", "u", "z", "w"}) id[name] = m.costElement(name);
    model = m.model("M");
    for (const char* center : {"A", "B", "C"}) m.modelCenter(model, id[center]);
    for (const char* element : {"x", "y", "u"}) m.position(model, id["A"], id[element], "1");
    m.position(model, id["B"], id["z"], "1");
    other = m.model("N");
    m.modelCenter(other, id["A"]);
    m.modelCenter(other, id["B"]);
    m.position(other, id["A"], id["x"], "1");
  }

  QString structure(std::int64_t of) { return QString::fromStdString(m.structure(of)); }

  // Runs one write on model M, as the window would for the tree item `item`: "root", a
  // center "A" or a position "A/y" (places as the seeded structure has them).
  // "center" inserts the center `entry` after the item, "element" the cost element
  // `entry`; "up", "down", "delete" the rest. Returns "done", "nothing" or "exists".
  QString perform(const QString& action, const QString& item, const QString& entry = {}) {
    static const std::map<QString, std::int64_t> places{{"root", 0}, {"A", 1}, {"B", 2},
                                                         {"C", 3},    {"x", 1}, {"y", 2},
                                                         {"u", 3},    {"z", 1}};
    const QString center = item.section('/', 0, 0);
    const std::int64_t centerPos = places.at(center);
    const std::int64_t elementPos = item.contains('/') ? places.at(item.section('/', 1)) : 0;
    const std::int64_t centerId = center == "root" ? 0 : id.at(center);
    ModelStructure s(m.db(), model);
    const auto done = [](bool written) { return written ? QString("done") : QString("nothing"); };
    if (action == "center") {
      s.insertCenter(centerPos, id.at(entry));
      return "done";
    }
    if (action == "element")
      return s.insertPosition(centerId, elementPos, id.at(entry)) == PositionInsert::Inserted ? "done" : "exists";
    if (action == "delete") return done(elementPos ? s.deletePosition(centerId, elementPos) : s.deleteCenter(centerPos));
    const int step = action == "up" ? -1 : +1;
    return done(elementPos ? s.movePosition(centerId, elementPos, step) : s.moveCenter(centerPos, step));
  }
};

const QString kSeeded = "A(x,y,u) B(z) C()";
const QString kOther = "A(x) B()";

}  // namespace

class TestModelStructure : public QObject {
  Q_OBJECT
 private slots:
  void writes_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    QTest::newRow("center after the root comes first") << "center" << "root" << "D" << "done" << "D() " + kSeeded;
    QTest::newRow("center after the first") << "center" << "A" << "D" << "done" << "A(x,y,u) D() B(z) C()";
    QTest::newRow("center after the last") << "center" << "C" << "E" << "done" << kSeeded + " E()";
    QTest::newRow("position first in its center") << "element" << "A" << "w" << "done" << "A(w,x,y,u) B(z) C()";
    QTest::newRow("position after the first") << "element" << "A/x" << "w" << "done" << "A(x,w,y,u) B(z) C()";
    QTest::newRow("position after the last") << "element" << "A/u" << "w" << "done" << "A(x,y,u,w) B(z) C()";
    QTest::newRow("first position of an empty center")
        << "element" << "C" << "w" << "done" << "A(x,y,u) B(z) C(w)";
    QTest::newRow("another center's cost element")
        << "element" << "A/x" << "z" << "done" << "A(x,z,y,u) B(z) C()";
    QTest::newRow("cost element the center holds") << "element" << "A/x" << "u" << "exists" << kSeeded;
    QTest::newRow("held one after the center") << "element" << "B" << "z" << "exists" << kSeeded;

    QTest::newRow("center up") << "up" << "B" << "" << "done" << "B(z) A(x,y,u) C()";
    QTest::newRow("center down") << "down" << "B" << "" << "done" << "A(x,y,u) C() B(z)";
    QTest::newRow("last center up") << "up" << "C" << "" << "done" << "A(x,y,u) C() B(z)";
    QTest::newRow("position up") << "up" << "A/y" << "" << "done" << "A(y,x,u) B(z) C()";
    QTest::newRow("position down") << "down" << "A/y" << "" << "done" << "A(x,u,y) B(z) C()";
    QTest::newRow("first position down") << "down" << "A/x" << "" << "done" << "A(y,x,u) B(z) C()";
    QTest::newRow("first center up: no neighbour") << "up" << "A" << "" << "nothing" << kSeeded;
    QTest::newRow("last center down: no neighbour") << "down" << "C" << "" << "nothing" << kSeeded;
    QTest::newRow("first position up: no neighbour") << "up" << "A/x" << "" << "nothing" << kSeeded;
    QTest::newRow("last position down: no neighbour") << "down" << "A/u" << "" << "nothing" << kSeeded;
    QTest::newRow("only position down: no neighbour") << "down" << "B/z" << "" << "nothing" << kSeeded;

    QTest::newRow("middle position deleted") << "delete" << "A/y" << "" << "done" << "A(x,u) B(z) C()";
    QTest::newRow("first position deleted") << "delete" << "A/x" << "" << "done" << "A(y,u) B(z) C()";
    QTest::newRow("last position deleted") << "delete" << "A/u" << "" << "done" << "A(x,y) B(z) C()";
    QTest::newRow("center deleted with its positions") << "delete" << "A" << "" << "done" << "B(z) C()";
    QTest::newRow("middle center deleted") << "delete" << "B" << "" << "done" << "A(x,y,u) C()";
    QTest::newRow("last center deleted") << "delete" << "C" << "" << "done" << "A(x,y,u) B(z)";
    QTest::newRow("no center at the place") << "delete" << "root" << "" << "nothing" << kSeeded;
  }
  void writes() {
    QFETCH(QString, action);
    QFETCH(QString, item);
    QFETCH(QString, entry);
    QFETCH(QString, result);
    QFETCH(QString, expected);
    Fixture f;
    f.m.calcVariable(f.model, f.id["A"], f.id["y"], "Result y");
    QCOMPARE(f.perform(action, item, entry), result);
    QCOMPARE(f.structure(f.model), expected);
    QCOMPARE(f.structure(f.other), kOther);
    // No position of the model outlives its center; calculated variables stay.
    QCOMPARE(f.m.db()
                 .queryOne("SELECT count(*) FROM ModelWC WHERE ModelWCModelID=:m AND ModelWCWCID NOT IN "
                           "(SELECT ModelSWCID FROM QuoteModelSetup WHERE ModelSModelID=:m)",
                           {{":m", f.model}})
                 ->at(0)
                 .toInt(),
             std::int64_t(0));
    QCOMPARE(f.m.db().queryOne("SELECT count(*) FROM CalcVariable")->at(0).toInt(), std::int64_t(1));
  }

  void insertedPositionHasNoFormulaAndCountsForThePrice() {
    Fixture f;
    QCOMPARE(f.perform("element", "C", "w"), QString("done"));
    const auto row = f.m.db().queryOne("SELECT * FROM ModelWC WHERE ModelWCWCID=:c", {{":c", f.id["C"]}});
    QVERIFY(row.has_value());
    QVERIFY(row->isNull("ModelWCFormula"));
    QCOMPARE(row->integer("ModelWCisAdder"), std::int64_t(1));
    QCOMPARE(row->integer("ModelWCModelID"), f.model);
    QCOMPARE(row->integer("ModelWCCostElement"), f.id["w"]);
  }

  // Another program adds the same cost element to the center as this one inserts it: the
  // center holds it once, and this insert is refused.
  void insertMeetsTheSameInsertOfAnotherProgram() {
    Fixture f;
    test::SecondProgram second(
        [&](Database& db) { ModelStructure(db, f.model).insertPosition(f.id["B"], 1, f.id["w"]); });
    QCOMPARE(f.perform("element", "B/z", "w"), QString("exists"));
    QVERIFY(second.ran());
    QCOMPARE(f.structure(f.model), QString("A(x,y,u) B(z,w) C()"));
  }

  void failedWriteLeavesNothingBehind_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    // Each trigger refuses a later statement of the write: the earlier ones come back.
    QTest::newRow("insert center: after the shift") << "AFTER INSERT ON QuoteModelSetup" << "A" << "center";
    QTest::newRow("insert position: after the shift") << "AFTER INSERT ON ModelWC" << "A/x" << "element";
    QTest::newRow("move center: its last step")
        << "BEFORE UPDATE ON QuoteModelSetup WHEN OLD.ModelSWCOrder=0" << "B" << "up";
    QTest::newRow("move position: its last step")
        << "BEFORE UPDATE ON ModelWC WHEN OLD.ModelWCOrder=0" << "A/y" << "down";
    QTest::newRow("delete center: after its positions went") << "BEFORE DELETE ON QuoteModelSetup" << "A" << "delete";
    QTest::newRow("delete position: closing the gap") << "BEFORE UPDATE ON ModelWC" << "A/x" << "delete";
  }
  void failedWriteLeavesNothingBehind() {
    QFETCH(QString, trigger);
    QFETCH(QString, item);
    QFETCH(QString, action);
    Fixture f;
    // A trigger takes no bound parameters; its text is one of the fixed ones above.
    f.m.db().exec("CREATE TRIGGER nope " + trigger.toStdString() +
                  " BEGIN SELECT RAISE(ABORT, 'write refused'); END");
    QVERIFY_THROWS_EXCEPTION(DbError, f.perform(action, item, action == "element" ? "w" : "D"));
    QCOMPARE(f.structure(f.model), kSeeded);
    QCOMPARE(f.structure(f.other), kOther);
    // Nothing is left open: the next write goes through.
    f.m.db().exec("DROP TRIGGER nope");
    QCOMPARE(f.perform("up", "B"), QString("done"));
    QCOMPARE(f.structure(f.model), QString("B(z) A(x,y,u) C()"));
  }

  void ordersOfAFileWithGapsBecome1ToN_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::newRow("center up") << "B" << "up" << "B(z) A(x,y,u) C()";
    QTest::newRow("position down") << "A/x" << "down" << "A(y,x,u) B(z) C()";
    QTest::newRow("no neighbour: numbered all the same") << "A/u" << "down" << kSeeded;
    QTest::newRow("center inserted") << "B" << "center" << "A(x,y,u) B(z) D() C()";
    QTest::newRow("position inserted") << "A/y" << "element" << "A(x,y,w,u) B(z) C()";
    QTest::newRow("position deleted") << "A/y" << "delete" << "A(x,u) B(z) C()";
    QTest::newRow("center deleted") << "B" << "delete" << "A(x,y,u) C()";
  }
  void ordersOfAFileWithGapsBecome1ToN() {
    QFETCH(QString, item);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    Fixture f;
    // As a write broken off between its statements leaves them: a gap, a parked 0.
    f.m.db().exec("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder*3 WHERE ModelSModelID=:m",
                  {{":m", f.model}});
    f.m.db().exec("UPDATE ModelWC SET ModelWCOrder=0 WHERE ModelWCModelID=:m AND ModelWCCostElement=:x",
                  {{":m", f.model}, {":x", f.id["x"]}});
    f.m.db().exec("UPDATE ModelWC SET ModelWCOrder=7 WHERE ModelWCCostElement=:u", {{":u", f.id["u"]}});
    QCOMPARE(f.structure(f.model), QString("order broken"));
    f.perform(action, item, action == "center" ? "D" : "w");
    QCOMPARE(f.structure(f.model), expected);
    QCOMPARE(f.structure(f.other), kOther);
  }
};

QTEST_GUILESS_MAIN(TestModelStructure)
#include "tst_ModelStructure.moc"
