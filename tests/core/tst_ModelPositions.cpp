// The lists a model's structure is built from: each in the order and with the text the
// structure window shows, and the centers a model can still take.

#include <QtTest>

#include "core/ModelPositions.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using orv::test::ModelBuilder;
using orv::test::TestEnvironment;

namespace {

// Each entry as "text" and the ids in the same order.
QStringList texts(const std::vector<TListEntry>& entries) {
  QStringList out;
  for (const TListEntry& e : entries) out << QString::fromStdString(e.Name);
  return out;
}
std::vector<std::int64_t> ids(const std::vector<TListEntry>& entries) {
  std::vector<std::int64_t> out;
  for (const TListEntry& e : entries) out.push_back(e.ID);
  return out;
}

}  // namespace

class TestModelPositions : public QObject {
  Q_OBJECT
 private slots:
  // By name without regard to case; byte-wise order would put "Clamp" before "bracket".
  void modelRevisions() {
    TestEnvironment env;
    ModelBuilder b;
    const auto clamp = b.model("Clamp", "EUR", 3);
    const auto bracket = b.model("bracket", "EUR", 2);
    const auto axle = b.model("Axle");
    const auto list = orv::modelRevisions(b.db());
    QCOMPARE(texts(list), QStringList({"Axle Rev: 1", "bracket Rev: 2", "Clamp Rev: 3"}));
    QCOMPARE(ids(list), std::vector<std::int64_t>({axle, bracket, clamp}));
  }

  void centersToInsert_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("offered");
    // A missing name or description shows empty; a missing name sorts first.
    QTest::newRow("none chosen: every center")
        << "none" << QStringList({" : nameless", "A : first", "b : second", "C : "});
    QTest::newRow("the model's own centers left out") << "M" << QStringList({" : nameless", "C : "});
    QTest::newRow("another model's centers offered") << "N" << QStringList({" : nameless", "A : first", "C : "});
  }
  void centersToInsert() {
    QFETCH(QString, model);
    QFETCH(QStringList, offered);
    TestEnvironment env;
    ModelBuilder b;
    const auto centerB = b.center("b", "second");
    const auto centerA = b.center("A", "first");
    b.db().exec("INSERT INTO WC (WC_Name, WC_Description) VALUES ('C', NULL)");
    b.db().exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (NULL, 'nameless')");
    const auto m = b.model("M");
    b.modelCenter(m, centerA);
    b.modelCenter(m, centerB);
    const auto n = b.model("N");
    b.modelCenter(n, centerB);
    const std::int64_t id = model == "M" ? m : model == "N" ? n : -1;
    QCOMPARE(texts(orv::centersToInsert(b.db(), id)), offered);
  }

  void costElementsByName() {
    TestEnvironment env;
    ModelBuilder b;
    const auto gamma = b.costElement("Gamma");
    const auto beta = b.costElement("beta");
    const auto alpha = b.costElement("Alpha");
    const auto list = orv::costElementsByName(b.db());
    QCOMPARE(texts(list), QStringList({"Alpha", "beta", "Gamma"}));
    QCOMPARE(ids(list), std::vector<std::int64_t>({alpha, beta, gamma}));
  }
};

QTEST_GUILESS_MAIN(TestModelPositions)
#include "tst_ModelPositions.moc"
