// Whether a base-data row is still used: each test asks exactly its tables; and whether
// a name is taken by another row.

#include <QtTest>
#include <map>

#include "core/InUse.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

// Each row seeds a single statement that refers to row 7 and then asks a single lookup. The "not
// asked" rows show tables that a lookup does not consult.
class TestInUse : public QObject {
  Q_OBJECT
 private slots:
  void rowsInUse_data() {
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("seed");  // one statement that uses row 7
    QTest::addColumn<bool>("used");
    QTest::newRow("center in a model") << "center" << "INSERT INTO QuoteModelSetup (ModelSWCID) VALUES (7)" << true;
    QTest::newRow("center in a quote") << "center" << "INSERT INTO Quote (QuoteWCID) VALUES (7)" << true;
    QTest::newRow("center: positions not asked") << "center" << "INSERT INTO ModelWC (ModelWCWCID) VALUES (7)"
                                                  << false;
    QTest::newRow("element in a model") << "element" << "INSERT INTO ModelWC (ModelWCCostElement) VALUES (7)" << true;
    QTest::newRow("element in a quote") << "element" << "INSERT INTO Quote (QuoteCEID) VALUES (7)" << true;
    QTest::newRow("element names a result") << "element" << "INSERT INTO CalcVariable (CalcVarCE) VALUES (7)" << true;
    QTest::newRow("element unused") << "element" << "INSERT INTO Quote (QuoteWCID) VALUES (7)" << false;
    QTest::newRow("model with a center") << "model" << "INSERT INTO QuoteModelSetup (ModelSModelID) VALUES (7)"
                                         << true;
    QTest::newRow("model with a quote") << "model" << "INSERT INTO QuoteSetup (QS_Model) VALUES (7)" << true;
    QTest::newRow("model: positions not asked") << "model" << "INSERT INTO ModelWC (ModelWCModelID) VALUES (7)"
                                                << false;
    QTest::newRow("package with a quote") << "package" << "INSERT INTO QuoteSetup (QS_Package) VALUES (7)" << true;
    QTest::newRow("package: scenarios not asked") << "package" << "INSERT INTO Volumes (VolumePackage) VALUES (7)"
                                                  << false;
  }
  void rowsInUse() {
    QFETCH(QString, test);
    QFETCH(QString, seed);
    QFETCH(bool, used);
    test::TestEnvironment env;
    Database db(env.database());
    db.exec(seed.toStdString());
    bool got = false;
    // Only one branch matches each row. A name not listed here would leave got false.
    if (test == "center") got = isWCExists(db, 7);
    if (test == "element") got = isCostExists(db, 7);
    if (test == "model") got = isModelUsed(db, 7);
    if (test == "package") got = isPackageUsed(db, 7);
    QCOMPARE(got, used);
  }

  void variableNameInFormulas_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("used");
    // A name counts only when it is whole, inside square brackets and compared without regard to
    // letter case. Characters that are wildcards in SQL LIKE patterns match only themselves.
    QTest::newRow("inside a longer formula") << "Rate" << "(1+[Rate])*[Qty]/2" << true;
    QTest::newRow("letter case ignored") << "Rate" << "[rATE]" << true;
    QTest::newRow("without brackets") << "Rate" << "Rate*2" << false;
    QTest::newRow("in braces") << "Rate" << "{Rate}*2" << false;
    QTest::newRow("part of a longer name") << "Rate" << "[Rates]" << false;
    QTest::newRow("underscore is literal") << "a_b" << "[axb]" << false;
    QTest::newRow("percent is literal") << "50%" << "[50 percent]" << false;
    QTest::newRow("underscore matches itself") << "a_b" << "[a_b]+1" << true;
    QTest::newRow("quote in the name") << "it's \"q\"" << "[it's \"q\"]" << true;
    QTest::newRow("no formula yet") << "Rate" << "" << false;
  }
  void variableNameInFormulas() {
    QFETCH(QString, name);
    QFETCH(QString, formula);
    QFETCH(bool, used);
    test::TestEnvironment env;
    Database db(env.database());
    db.exec("INSERT INTO ModelWC (ModelWCModelID, ModelWCFormula) VALUES (1, :F)",
            {{":F", formula.isEmpty() ? Value() : Value(formula.toStdString())}});
    QCOMPARE(isVariableNameUsed(db, name.toStdString()), used);
  }

  // Renaming the row `renamed` to `name`: refused only for another row's exact name.
  void namesTaken_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("renamed");  // "Mill" or "Lathe"
    QTest::addColumn<bool>("taken");
    // The same four cases run for each of the three tables. Only an exact match with another row's
    // name is taken.
    for (const char* table : {"center", "package", "variable"}) {
      const QString t = table;
      QTest::addRow("%s: another row's name", table) << t << "Mill" << "Lathe" << true;
      QTest::addRow("%s: the row's own name", table) << t << "Mill" << "Mill" << false;
      QTest::addRow("%s: other case", table) << t << "mill" << "Lathe" << false;
      QTest::addRow("%s: trailing blank", table) << t << "Mill " << "Lathe" << false;
    }
    QTest::newRow("variable: a calculated variable's name") << "variable" << "Total" << "Lathe" << true;
  }
  void namesTaken() {
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, renamed);
    QFETCH(bool, taken);
    test::TestEnvironment env;
    test::ModelBuilder b;
    std::map<QString, std::int64_t> id;
    if (table == "center")
      for (const char* n : {"Mill", "Lathe"}) id[n] = b.center(n);
    if (table == "package")
      for (const char* n : {"Mill", "Lathe"}) id[n] = b.package(n);
    if (table == "variable") {
      id["Mill"] = b.manualVariable("Mill");
      id["Lathe"] = b.rateVariable("Lathe");
      // A calculated variable named Total exists, so the variable check must also look beyond the
      // manual and rate variables.
      b.calcVariable(b.model("M"), b.center("A"), -1, "Total");
    }
    // All three checks take the database, the new name and the id of the row being renamed, which
    // is excluded from the comparison.
    const auto test = table == "center"    ? isCenterNameTaken
                      : table == "package" ? isPackageNameTaken
                                           : isVariableNameTaken;
    // id.at throws for a key missing from the map. The rows only use "Mill" and "Lathe", which are
    // always inserted.
    QCOMPARE(test(b.db(), name.toStdString(), id.at(renamed)), taken);
  }

  // The version a new model of the name gets, from the versions the file holds for names
  // ("name:version", "-" a NULL version); other names and versions of them never count.
  void nextModelVersion_data() {
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<qint64>("version");
    const QStringList file{"Bracket:1", "Bracket:3", "Frame:9", "bracket:7"};
    QTest::newRow("no model") << QStringList() << "Bracket" << false << qint64(1);
    // Bracket has versions 1 and 3, so the next is 3 + 1 = 4, while the count is only 2. "Frame:9"
    // and "bracket:7" are ignored.
    QTest::newRow("the highest + 1, not the count") << file << "Bracket" << true << qint64(4);
    QTest::newRow("other case is another name") << file << "BRACKET" << false << qint64(1);
    QTest::newRow("trailing blank is another name") << file << "Bracket " << false << qint64(1);
    QTest::newRow("apostrophe") << QStringList{"O'Neil:2"} << "O'Neil" << true << qint64(3);
    // 4294967296 is 2^32, so the next version, 4294967297, must not wrap in a 32-bit value.
    QTest::newRow("beyond 32 bits") << QStringList{"Bracket:1", "Bracket:4294967296"} << "Bracket" << true
                                    << qint64(4294967297);
    // A name whose only version is NULL still exists, but its next version is 1.
    QTest::newRow("no version stored") << QStringList{"Bracket:-"} << "Bracket" << true << qint64(1);
  }
  void nextModelVersion() {
    QFETCH(QStringList, models);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(qint64, version);
    test::TestEnvironment env;
    test::ModelBuilder b;
    for (const QString& m : models) {
      const QStringList parts = m.split(':');
      const std::int64_t id = b.model(parts[0].toStdString());
      // model() creates the row with its own version, which is then overwritten with the version
      // from the row's list.
      b.db().exec("UPDATE QuoteModel SET ModelVersion=:V WHERE ModelID=:ID",
                  {{":V", parts[1] == "-" ? Value() : Value(parts[1].toLongLong())}, {":ID", id}});
    }
    // next starts at 0, so the rows expecting 1 show that the lookup sets it even when the name is
    // absent.
    std::int64_t next = 0;
    QCOMPARE(isNameExists(b.db(), name.toStdString(), next), exists);
    QCOMPARE(next, version);
  }
};

QTEST_GUILESS_MAIN(TestInUse)
#include "tst_InUse.moc"
