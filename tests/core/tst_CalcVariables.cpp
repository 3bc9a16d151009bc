// Calculated variables: naming, renaming and removing a position's result or a center's
// total, the names that are refused, and the list a position may use.

#include <QtTest>

#include <string>
#include <vector>

#include "core/CalcVariables.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using orv::test::ModelBuilder;
using orv::test::TestEnvironment;

namespace {

// Two centers of one model: A with the positions a1, a2 and B with b1, b2, b3; every
// result but b3's and both totals named.
struct World {
  // Members are built in declaration order, so tmp and b must come before the IDs whose
  // initializers call b.
  TestEnvironment tmp;
  ModelBuilder b;
  std::int64_t model = b.model("Bracket");
  std::int64_t A = b.center("A"), B = b.center("B");
  std::int64_t a1 = b.costElement("a1"), a2 = b.costElement("a2");
  std::int64_t b1 = b.costElement("b1"), b2 = b.costElement("b2"), b3 = b.costElement("b3");

  // Each position gets the formula "1"; a cost element of -1 stands for the center's total instead
  // of a position.
  World() {
    b.modelCenter(model, A);
    b.modelCenter(model, B);
    for (auto ce : {a1, a2}) b.position(model, A, ce, "1");
    for (auto ce : {b1, b2, b3}) b.position(model, B, ce, "1");
    b.calcVariable(model, A, -1, "A total");
    b.calcVariable(model, A, a1, "A1 sum");
    b.calcVariable(model, A, a2, "A2 sum");
    b.calcVariable(model, B, -1, "B total");
    b.calcVariable(model, B, b1, "B1 sum");
    b.calcVariable(model, B, b2, "B2 sum");
    b.manualVariable("Hours");
    b.rateVariable("Rate");
  }
  // An unknown name gives -1, the same value the calls use for a center's total.
  std::int64_t ce(const QString& name) const {
    for (auto [n, id] : {std::pair{"a1", a1}, {"a2", a2}, {"b1", b1}, {"b2", b2}, {"b3", b3}})
      if (name == n) return id;
    return -1;
  }
  // Keeps the names in the order availableCalcVariables returns them, so the comparisons also
  // check that order.
  QStringList available(std::int64_t wcOrder, std::int64_t ceOrder) {
    QStringList names;
    for (const TListEntry& e : availableCalcVariables(b.db(), model, wcOrder, ceOrder))
      names << QString::fromStdString(e.Name);
    return names;
  }
  // Takes the first column of the first row, so it serves for both count(*) and single-value
  // queries.
  int count(const std::string& sql) { return int(b.db().queryOne(sql)->at(0).toInt()); }
  // One more link of an existing variable, as a copied model has.
  void link(std::int64_t variable, std::int64_t toModel, std::int64_t wc, std::int64_t ce) {
    // Bound parameters add only a CalcVariable link; no new Variables row is made.
    b.db().exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) VALUES (:V, :M, :WC, :CE)",
                {{":V", variable}, {":M", toModel}, {":WC", wc}, {":CE", ce}});
  }
};

}  // namespace

class TestCalcVariables : public QObject {
  Q_OBJECT

 private slots:
  void availableToAPosition_data() {
    QTest::addColumn<int>("wcOrder");
    QTest::addColumn<int>("ceOrder");
    QTest::addColumn<QStringList>("expected");
    // Orders start at 1; with 0 for both nothing is offered.
    QTest::newRow("no position chosen") << 0 << 0 << QStringList{};
    QTest::newRow("first position of the first center") << 1 << 1 << QStringList{};
    // Position (1,2) sees the earlier position's result but not its own center's total.
    QTest::newRow("second position: the first one's result, not the own total")
        << 1 << 2 << QStringList{"A1 sum"};
    QTest::newRow("first position of the second center: everything of the first")
        << 2 << 1 << QStringList{"A total", "A1 sum", "A2 sum"};
    // Position (2,3) gets all three of A's names plus the results of b1 and b2, but not B's total.
    QTest::newRow("third position of the second center")
        << 2 << 3 << QStringList{"A total", "A1 sum", "A2 sum", "B1 sum", "B2 sum"};
  }
  void availableToAPosition() {
    QFETCH(int, wcOrder);
    QFETCH(int, ceOrder);
    QFETCH(QStringList, expected);
    World w;
    // The same center and cost element named in another model never show here.
    const auto other = w.b.model("Other");
    w.b.modelCenter(other, w.A);
    w.b.position(other, w.A, w.a1, "1");
    w.b.calcVariable(other, w.A, -1, "Other total");
    w.b.calcVariable(other, w.A, w.a1, "Other a1");
    QCOMPARE(w.available(wcOrder, ceOrder), expected);
  }

  void availableLeavesOutVanishedPositions() {
    World w;
    // With a2's position gone from ModelWC, A2 sum drops out although its CalcVariable link still
    // exists.
    w.b.db().exec("DELETE FROM ModelWC WHERE ModelWCCostElement=:CE", {{":CE", w.a2}});
    QCOMPARE(w.available(2, 1), (QStringList{"A total", "A1 sum"}));
    // A center taken out of the model takes its total and results along.
    w.b.db().exec("DELETE FROM QuoteModelSetup WHERE ModelSWCID=:WC", {{":WC", w.A}});
    QCOMPARE(w.available(2, 3), (QStringList{"B1 sum", "B2 sum"}));
  }

  void nameAndRenameAndDescribeAndRemove() {
    World w;
    Database& db = w.b.db();
    QVERIFY(!loadCalcVariable(db, w.model, w.B, w.b3));
    // With no stored ID (-1), the save creates a new variable and its link.
    QCOMPARE(saveCalcVariable(db, w.model, w.B, w.b3, -1, "Tom's", ""), CalcSaveResult::Saved);
    auto v = loadCalcVariable(db, w.model, w.B, w.b3);
    QVERIFY(v);
    QCOMPARE(v->Name, std::string("Tom's"));
    // The doubled quote is SQL escaping for Tom's; the check reads VariableType, so it expects the
    // type value 2.
    QCOMPARE(w.count("SELECT VariableType FROM Variables WHERE VariableName='Tom''s'"), 2);

    // Passing the stored ID renames the same variable and sets its description.
    QCOMPARE(saveCalcVariable(db, w.model, w.B, w.b3, v->VariableID, "B3 sum", "it's the last"), CalcSaveResult::Saved);
    v = loadCalcVariable(db, w.model, w.B, w.b3);
    QCOMPARE(v->Name, std::string("B3 sum"));
    QCOMPARE(v->Description, std::string("it's the last"));

    // An empty name removes the link and the Variables row; the description is not stored.
    QCOMPARE(saveCalcVariable(db, w.model, w.B, w.b3, v->VariableID, "", "ignored"), CalcSaveResult::Saved);
    QVERIFY(!loadCalcVariable(db, w.model, w.B, w.b3));
    QCOMPARE(w.count("SELECT count(*) FROM Variables WHERE VariableName='B3 sum'"), 0);
    // Nothing named and nothing stored: nothing happens.
    QCOMPARE(saveCalcVariable(db, w.model, w.B, w.b3, -1, "", "typed"), CalcSaveResult::Saved);
    // Six links are the ones World made, so the last save added none.
    QCOMPARE(w.count("SELECT count(*) FROM CalcVariable"), 6);
  }

  // Another program named b3's result after this window read it unnamed: that name is
  // changed, and the result keeps one link.
  void namingAResultThatAnotherProgramNamed() {
    World w;
    {
      // This second connection closes at the end of the block, before the window's own save.
      Database other(w.tmp.database());
      QCOMPARE(saveCalcVariable(other, w.model, w.B, w.b3, -1, "B3 first", ""), CalcSaveResult::Saved);
    }
    QCOMPARE(saveCalcVariable(w.b.db(), w.model, w.B, w.b3, -1, "B3 sum", "mine"), CalcSaveResult::Saved);
    QCOMPARE(w.count("SELECT count(*) FROM CalcVariable WHERE CalcVarCE=" + std::to_string(w.b3)), 1);
    QCOMPARE(loadCalcVariable(w.b.db(), w.model, w.B, w.b3)->Name, std::string("B3 sum"));
    // LIKE 'B3 %' matches both names, so only one of the two variables may be left.
    QCOMPARE(w.count("SELECT count(*) FROM Variables WHERE VariableName LIKE 'B3 %'"), 1);
  }

  void removingASharedNameKeepsTheOtherLink() {
    World w;
    Database& db = w.b.db();
    // A model copied from this one shares the center's total.
    const auto copy = w.b.model("Bracket copy");
    w.b.modelCenter(copy, w.A);
    const auto shared = loadCalcVariable(db, w.model, w.A, -1)->VariableID;
    // Both models now link the same variable for A's total.
    w.link(shared, copy, w.A, -1);

    // Removing the name from the first model keeps the variable, because the copy still links it.
    saveCalcVariable(db, w.model, w.A, -1, shared, "", "");
    QVERIFY(!loadCalcVariable(db, w.model, w.A, -1));
    QCOMPARE(loadCalcVariable(db, copy, w.A, -1)->Name, std::string("A total"));

    // Once its last link is removed, the Variables row is deleted too.
    saveCalcVariable(db, copy, w.A, -1, shared, "", "");
    QCOMPARE(w.count("SELECT count(*) FROM Variables WHERE VariableName='A total'"), 0);
  }

  void takenNames_data() {
    QTest::addColumn<QString>("position");  // the position named; "-" for B's total
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a manual variable's name") << "b3" << "Hours" << true;
    QTest::newRow("a rate variable's name") << "b3" << "Rate" << true;
    QTest::newRow("another result of the model") << "b3" << "A1 sum" << true;
    QTest::newRow("another total of the model") << "b3" << "A total" << true;
    QTest::newRow("a result of another model") << "b3" << "Elsewhere" << false;
    // Names are compared by exact case, so "hours" is free although "Hours" exists.
    QTest::newRow("letter case differs") << "b3" << "hours" << false;
    QTest::newRow("its own name again") << "b2" << "B2 sum" << false;
    QTest::newRow("a total renamed to a result's name") << "-" << "B1 sum" << true;
  }
  void takenNames() {
    QFETCH(QString, position);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    World w;
    const auto other = w.b.model("Other");
    w.b.modelCenter(other, w.A);
    w.b.calcVariable(other, w.A, -1, "Elsewhere");
    Database& db = w.b.db();
    const std::int64_t ce = position == "-" ? -1 : w.ce(position);
    const auto stored = loadCalcVariable(db, w.model, w.B, ce);
    // An unnamed position has no stored variable, so -1 asks for a new one.
    const std::int64_t id = stored ? stored->VariableID : -1;
    const int before = w.count("SELECT count(*) FROM Variables");
    QCOMPARE(saveCalcVariable(db, w.model, w.B, ce, id, name.toStdString(), "d"),
             taken ? CalcSaveResult::NameTaken : CalcSaveResult::Saved);
    // A refused name adds no Variables row and leaves the position named or unnamed as it was.
    if (taken) {
      QCOMPARE(w.count("SELECT count(*) FROM Variables"), before);
      QCOMPARE(loadCalcVariable(db, w.model, w.B, ce).has_value(), stored.has_value());
    } else {
      QCOMPARE(loadCalcVariable(db, w.model, w.B, ce)->Name, name.toStdString());
    }
  }

  void aSharedVariableIsCheckedInEveryModelThatUsesIt() {
    World w;
    Database& db = w.b.db();
    const auto copy = w.b.model("Bracket copy");
    w.b.modelCenter(copy, w.B);
    w.b.calcVariable(copy, w.B, w.b3, "Copy only");
    const auto shared = loadCalcVariable(db, w.model, w.B, w.b1)->VariableID;
    w.link(shared, copy, w.B, w.b1);
    // "Copy only" exists only in the copy, but the shared variable is also linked there, so the
    // name counts as taken even when asked for the first model.
    QVERIFY(isCalcNameTaken(db, w.model, shared, "Copy only"));
  }

  void aFailingWriteLeavesNothing() {
    World w;
    Database& db = w.b.db();
    // The trigger makes every insert into CalcVariable fail, so the save fails after the Variables
    // row would have been written.
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON CalcVariable BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QVERIFY_THROWS_EXCEPTION(DbError, saveCalcVariable(db, w.model, w.B, w.b3, -1, "B3 sum", ""));
    // The throw must not leave a Variables row without a link.
    QCOMPARE(w.count("SELECT count(*) FROM Variables WHERE VariableName='B3 sum'"), 0);
  }

  void traceTextNamesThePosition() {
    // The numbers go into the text directly, in model, center, cost element order.
    QCOMPARE(calcVariableSelectText(3, 7, 12),
             std::string("SELECT * FROM CalcVariable LEFT JOIN Variables ON CalcVarVarID=VariableID WHERE "
                         "CalcVarModel=3 AND CalcVarWC=7 AND CalcVarCE=12"));
  }
};

// No widgets are used, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestCalcVariables)
#include "tst_CalcVariables.moc"
