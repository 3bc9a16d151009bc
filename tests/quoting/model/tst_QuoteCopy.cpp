// Copying a quote onto its own model and onto a new copy of its model.

#include <QtTest>
#include <map>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/Globals.h"
#include "quoting/model/QuoteCopy.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using Status = QuoteCopyResult::Status;

namespace {

// Shared by lines() and World::line(), so the rows the fixture writes and the rows the tests
// compare use the same columns in the same order; QuoteID and QuoteSetupID are left out so a copy
// and its source can compare equal.
const std::string kLineColumns =
    "QuoteLine, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, QuoteVariableValue, QuoteVarType, "
    "QuoteAdder, QuoteOk, QuoteOrder";

// One stored value with its storage class, so that 2.75 and "2.75", 0 and NULL differ.
QString cell(const Value& v) {
  if (v.isNull()) return "NULL";
  // Each storage class gets its own prefix, so a NULL integer column written as zero shows up as
  // "int:0" and not "NULL".
  if (v.isInteger()) return "int:" + QString::number(v.toInt());
  if (v.isReal()) return "real:" + QString::fromStdString(v.toText());  // shortest text that reads back exactly
  return "text:" + QString::fromStdString(v.toText());
}

// Binds id to :ID, turns each row into its cells joined by '|' and returns one string per row, so
// a whole slice of a table compares in one QCOMPARE; row order is whatever the SQL's ORDER BY
// gives.
QStringList render(Database& db, const std::string& sql, std::int64_t id) {
  QStringList out;
  for (const Row& r : db.query(sql, {{":ID", id}})) {
    QStringList cells;
    for (size_t i = 0; i < r.size(); ++i) cells << cell(r.at(i));
    out << cells.join('|');
  }
  return out;
}

// Ordered by QuoteID, so lines come back in the order they were inserted, not in QuoteOrder.
QStringList lines(Database& db, std::int64_t quoteId) {
  return render(db, "SELECT " + kLineColumns + " FROM Quote WHERE QuoteSetupID=:ID ORDER BY QuoteID", quoteId);
}

QStringList header(Database& db, std::int64_t quoteId) {
  return render(db,
                "SELECT QS_Name, QS_Description, QS_Model, QS_Date, QS_Package, QS_Currency, QS_Locked "
                "FROM QuoteSetup WHERE QS_ID=:ID",
                quoteId);
}

// This helper and the two below it leave out the model id column, so the rows of a copied model
// compare equal to the source model's rows.
QStringList centers(Database& db, std::int64_t modelId) {
  return render(db, "SELECT ModelSWCID, ModelSWCOrder FROM QuoteModelSetup WHERE ModelSModelID=:ID ORDER BY ModelSID",
                modelId);
}

QStringList positions(Database& db, std::int64_t modelId) {
  return render(db,
                "SELECT ModelWCWCID, ModelWCCostElement, ModelWCFormula, ModelWCOrder, ModelWCisAdder "
                "FROM ModelWC WHERE ModelWCModelID=:ID ORDER BY ModelWCID",
                modelId);
}

QStringList links(Database& db, std::int64_t modelId) {
  return render(db,
                "SELECT CalcVarVarID, CalcVarWC, CalcVarCE FROM CalcVariable WHERE CalcVarModel=:ID "
                "ORDER BY CalcVarID",
                modelId);
}

using Counts = std::map<std::string, std::int64_t>;

// count(*) always yields one row, so dereferencing queryOne's result is sound for each of the
// eight tables.
Counts counts(Database& db) {
  Counts c;
  for (auto table : {"QuoteModel", "QuoteModelSetup", "ModelWC", "CalcVariable", "QuoteSetup", "Quote", "Variables",
                     "VolumeQuotes"})
    c[table] = db.queryOne(std::string("SELECT count(*) FROM ") + table)->at(0).toInt();
  return c;
}

// The tables that grew, as "Table+n".
QStringList growth(const Counts& before, const Counts& after) {
  // The std::map iterates in name order, so the result is sorted alphabetically; for example
  // "CalcVariable+2" comes before "ModelWC+3". A shrinking table shows as "Table-n", because the
  // sign comes from QString::number.
  QStringList out;
  // The keys of before and after match because both come from counts(), so before.at() cannot
  // throw here.
  for (const auto& [table, n] : after)
    if (const std::int64_t d = n - before.at(table); d != 0)
      out << QString::fromStdString(table) + (d > 0 ? "+" : "") + QString::number(d);
  return out;
}

// A two-center model "Pump" with a quote of six lines, next to a model and a quote whose
// rows must stay where they are.
struct World {
  test::TestEnvironment env;
  test::ModelBuilder b;
  // Members are initialised in declaration order, so b already exists when db binds to its
  // database.
  Database& db = b.db();
  std::int64_t machining = 0, assembly = 0, material = 0, labour = 0;
  std::int64_t model = 0, quote = 0;

  World() {
    machining = b.center("Machining");
    assembly = b.center("Assembly");
    material = b.costElement("Material");
    labour = b.costElement("Labour");
    const std::int64_t weight = b.manualVariable("Weight");
    const std::int64_t rate = b.rateVariable("Rate");

    // Version 3 is the source version; the missing-model case deletes Pump by this version, which
    // leaves the EUR Pump at version 1 untouched.
    model = b.model("Pump", "USD", 3, "Pump model");
    b.modelCenter(model, machining);
    b.modelCenter(model, assembly);
    b.position(model, machining, material, "[Weight]*2");
    // The only position with a NULL formula; newModelCopiesModelAndQuote checks that it stays NULL
    // in the copy.
    b.position(model, machining, labour, std::nullopt, /*isAdder=*/false);
    // The only formula starting with '{', which is the row the "last position" failure trigger
    // matches.
    b.position(model, assembly, labour, "{Machining total}*[Rate]");
    b.calcVariable(model, machining, -1, "Machining total");
    // The only link whose cost element is not -1, which is the row the "second link" failure
    // trigger matches.
    b.calcVariable(model, machining, material, "Machining material");

    // Valve's rows share centers and cost elements with Pump; the growth checks show that none of
    // them is copied.
    const std::int64_t other = b.model("Valve");
    b.modelCenter(other, assembly);
    b.position(other, assembly, material, "1");
    b.calcVariable(other, assembly, -1, "Valve total");
    b.model("Pump", "EUR", 1);  // the name and version an empty prefix gives

    quote = b.quote(model, "Source", "2024-03-15", 4, "Source description");
    // QS_Locked is set to 5, while the tests expect the copy's header to show int:1.
    db.exec("UPDATE QuoteSetup SET QS_Currency='USD', QS_Locked=5 WHERE QS_ID=:ID", {{":ID", quote}});
    // The arguments follow kLineColumns: QuoteLine, center, cost element, variable, name, value,
    // type, adder, ok, order. The values cover NULL, negative, tiny and long reals.
    line(quote, Value(), machining, 0, weight, "Weight", 2.75, 1, 0, 0, 1);
    line(quote, 7, machining, material, 0, "Material", -1.5, 3, 1, 1, 3);
    line(quote, Value(), machining, labour, 0, "Labour", Value(), 3, 0, 0, 4);
    line(quote, Value(), machining, -1, 0, "Machining", 1e-300, 4, 0, 0, 5);
    line(quote, Value(), -1, -1, 0, "Price", 123456.789, 5, 0, 1, 6);
    // Added by a later refresh: first in QuoteOrder, last in QuoteID.
    line(quote, Value(), assembly, 0, rate, "Rate", 0.1, 0, 0, 0, 2);

    // Its one line has the same name as a source line, yet it belongs to another quote; a correct
    // copy grows Quote by 6, not 7.
    const std::int64_t neighbour = b.quote(model, "Neighbour");
    line(neighbour, Value(), machining, 0, weight, "Weight", 9, 1, 0, 0, 1);
  }

  void line(std::int64_t quoteId, Value quoteLine, std::int64_t wc, std::int64_t ce, std::int64_t variable,
            const char* name, Value value, int type, int adder, int ok, int order) {
    db.exec("INSERT INTO Quote (QuoteSetupID, " + kLineColumns +
                ") VALUES (:Q, :Line, :WC, :CE, :Var, :Name, :Value, :Type, :Adder, :Ok, :Order)",
            {{":Q", quoteId}, {":Line", quoteLine}, {":WC", wc}, {":CE", ce}, {":Var", variable}, {":Name", name},
             {":Value", value}, {":Type", type}, {":Adder", adder}, {":Ok", ok}, {":Order", order}});
  }

  // The prefix matters only for the new-model path.
  QuoteCopyResult copy(bool sameModel, const std::string& prefix = "V2-") {
    return sameModel ? CopyQuoteSameModel(db, quote, "Copy", "Copy description")
                     : CopyQuoteNewModel(db, quote, "Copy", "Copy description", prefix);
  }
};

}  // namespace

class TestQuoteCopy : public QObject {
  Q_OBJECT
 private slots:
  void sameModelCopiesHeaderAndLines() {
    World w;
    const Counts before = counts(w.db);
    const QuoteCopyResult r = w.copy(true);
    QCOMPARE(r.status, Status::Copied);
    QCOMPARE(r.modelId, w.model);
    QCOMPARE(header(w.db, r.quoteId),
             QStringList{"text:Copy|text:Copy description|int:" + QString::number(w.model) +
                         "|text:2024-03-15|int:4|text:USD|int:1"});
    // Equal rows here mean every column except the ids matches, including NULL QuoteLine and the
    // -1 center and cost element.
    QCOMPARE(lines(w.db, r.quoteId), lines(w.db, w.quote));
    // With the storage class shown, this catches a real that comes back as text or loses digits,
    // such as 1e-300.
    QCOMPARE(render(w.db, "SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:ID ORDER BY QuoteID", r.quoteId),
             (QStringList{"real:2.75", "real:-1.5", "NULL", "real:1e-300", "real:123456.789", "real:0.1"}));
    // No model row, no scenario row, nothing of the neighbour.
    QCOMPARE(growth(before, counts(w.db)), (QStringList{"Quote+6", "QuoteSetup+1"}));
  }

  void newModelCopiesModelAndQuote_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("modelName");
    // An empty prefix yields "Pump", the same name as the version-1 EUR model made in World, and
    // the copy is still expected to succeed.
    QTest::newRow("prefix") << "V2-" << "V2-Pump";
    QTest::newRow("prefix ending in a blank") << "Copy of " << "Copy of Pump";
    QTest::newRow("empty prefix, name and version taken") << "" << "Pump";
  }
  void newModelCopiesModelAndQuote() {
    QFETCH(QString, prefix);
    QFETCH(QString, modelName);
    World w;
    // This full row snapshot is compared again at the end to show the copy leaves the source model
    // unchanged.
    const QStringList sourceModel = render(w.db, "SELECT * FROM QuoteModel WHERE ModelID=:ID", w.model);
    const Counts before = counts(w.db);
    const QuoteCopyResult r = w.copy(false, prefix.toStdString());
    QCOMPARE(r.status, Status::Copied);
    QVERIFY(r.modelId != w.model);
    QCOMPARE(render(w.db,
                    "SELECT ModelName, ModelDescription, ModelVersion, ModelCurrency FROM QuoteModel "
                    "WHERE ModelID=:ID",
                    r.modelId),
             QStringList{"text:" + modelName + "|text:Pump model|int:1|text:USD"});
    QCOMPARE(centers(w.db, r.modelId), centers(w.db, w.model));
    QCOMPARE(positions(w.db, r.modelId), positions(w.db, w.model));
    QVERIFY(positions(w.db, r.modelId).join('\n').contains("|NULL|"));  // the Null formula stays Null
    QCOMPARE(links(w.db, r.modelId), links(w.db, w.model));
    QCOMPARE(header(w.db, r.quoteId),
             QStringList{"text:Copy|text:Copy description|int:" + QString::number(r.modelId) +
                         "|text:2024-03-15|int:4|text:USD|int:1"});
    QCOMPARE(lines(w.db, r.quoteId), lines(w.db, w.quote));
    QCOMPARE(render(w.db, "SELECT * FROM QuoteModel WHERE ModelID=:ID", w.model), sourceModel);
    // Two links, three positions, six lines, one model, two centers and one header; nothing of
    // Valve or the neighbour quote.
    QCOMPARE(growth(before, counts(w.db)), (QStringList{"CalcVariable+2", "ModelWC+3", "Quote+6", "QuoteModel+1",
                                                        "QuoteModelSetup+2", "QuoteSetup+1"}));
  }

  // A value that is no number (a text that is not one as the file writes numbers, a blob)
  // is copied as the NULL it reads as, not as its leading digits.
  void valuesThatAreNoNumbersCopyAsNull_data() {
    // The literal is spliced into the UPDATE below as written, so text needs its quotes and x'..'
    // is a blob literal.
    QTest::addColumn<QString>("stored");  // an SQL literal
    QTest::addColumn<QString>("copied");
    QTest::newRow("real") << "12.5" << "real:12.5";
    QTest::newRow("text with a comma") << "'12,5'" << "NULL";
    QTest::newRow("letters") << "'abc'" << "NULL";
    QTest::newRow("empty text") << "''" << "NULL";
    QTest::newRow("blob of digits") << "x'3132'" << "NULL";
  }
  void valuesThatAreNoNumbersCopyAsNull() {
    QFETCH(QString, stored);
    QFETCH(QString, copied);
    World w;
    // Only the source quote's Weight row is changed; the neighbour's Weight row is left as it was.
    w.db.exec("UPDATE Quote SET QuoteVariableValue=" + stored.toStdString() +
                  " WHERE QuoteSetupID=:ID AND QuoteVariableName='Weight'",
              {{":ID", w.quote}});
    const QuoteCopyResult r = w.copy(true);
    QCOMPARE(render(w.db, "SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:ID AND QuoteVariableName='Weight'",
                    r.quoteId),
             QStringList{copied});
  }

  void nullIntegerColumnsAreWrittenAsZero() {
    World w;
    const std::int64_t bare = w.b.quote(w.model, "Bare");
    // Every column except QuoteSetupID and the name stays NULL, which tests how the copy writes
    // NULL integer columns.
    w.db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (:ID, 'x')", {{":ID", bare}});
    // copy() reads w.quote, so reassigning it points the copy at the bare quote.
    w.quote = bare;
    const QuoteCopyResult r = w.copy(true);
    // The integer columns come back as 0, while QuoteLine, the value and QuoteOrder stay NULL.
    QCOMPARE(lines(w.db, r.quoteId), QStringList{"NULL|int:0|int:0|int:0|text:x|NULL|int:0|int:0|int:0|NULL"});
    // A header with neither currency nor locked flag.
    QCOMPARE(header(w.db, r.quoteId), QStringList{"text:Copy|text:Copy description|int:" + QString::number(w.model) +
                                                  "|text:2024-01-01|int:-1|text:|int:0"});
  }

  void sourceWithoutLinesCopiesTheHeader() {
    World w;
    // A quote with no lines at all, so only the header should be copied.
    w.quote = w.b.quote(w.model, "Empty");
    const Counts before = counts(w.db);
    QCOMPARE(w.copy(true).status, Status::Copied);
    QCOMPARE(growth(before, counts(w.db)), QStringList{"QuoteSetup+1"});
  }

  void missingSourceWritesNothing_data() {
    QTest::addColumn<bool>("sameModel");
    QTest::addColumn<QString>("remove");  // what is gone before the copy
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    const QString gone = "The quote no longer exists: it has been deleted, perhaps in another window.";
    // Quote id 0 (see the test below) counts as no quote chosen and expects an empty reason; a
    // deleted header expects the "gone" text.
    QTest::newRow("same model, no quote chosen") << true << "" << int(Status::NoQuote) << "";
    QTest::newRow("new model, no quote chosen") << false << "" << int(Status::NoQuote) << "";
    QTest::newRow("same model, header deleted") << true << "DELETE FROM QuoteSetup WHERE QS_Name='Source'"
                                                << int(Status::NoQuote) << gone;
    QTest::newRow("new model, header deleted") << false << "DELETE FROM QuoteSetup WHERE QS_Name='Source'"
                                               << int(Status::NoQuote) << gone;
    // Only the new-model path reads the model, so a deleted model gives NoModel there.
    QTest::newRow("new model, model deleted")
        << false << "DELETE FROM QuoteModel WHERE ModelName='Pump' AND ModelVersion=3" << int(Status::NoModel)
        << "The quote's model no longer exists: it has been deleted, perhaps in another window.";
  }
  void missingSourceWritesNothing() {
    QFETCH(bool, sameModel);
    QFETCH(QString, remove);
    QFETCH(int, status);
    QFETCH(QString, reason);
    World w;
    // An empty remove string means no quote is chosen, so the copy gets id 0.
    if (remove.isEmpty()) w.quote = 0;
    else w.db.exec(remove.toStdString());
    const Counts before = counts(w.db);
    const QuoteCopyResult result = w.copy(sameModel);
    QCOMPARE(int(result.status), status);
    QCOMPARE(QString::fromStdString(result.reason), reason);
    QCOMPARE(growth(before, counts(w.db)), QStringList());
    // Besides writing nothing, the copy must not leave a transaction open on the connection.
    QVERIFY(!w.db.inTransaction());
  }

  void failureAnywhereLeavesNothing_data() {
    QTest::addColumn<bool>("sameModel");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("when");
    // A condition of "1" fails the first insert into the table. The other conditions pick one row,
    // so earlier rows of the same copy have already been written and must be undone.
    QTest::newRow("model") << false << "QuoteModel" << "1";
    QTest::newRow("second center") << false << "QuoteModelSetup" << "NEW.ModelSWCOrder = 2";
    QTest::newRow("last position") << false << "ModelWC" << "NEW.ModelWCFormula LIKE '{%'";
    QTest::newRow("second link") << false << "CalcVariable" << "NEW.CalcVarCE <> -1";
    QTest::newRow("new model, header") << false << "QuoteSetup" << "1";
    QTest::newRow("new model, last line") << false << "Quote" << "NEW.QuoteVariableName = 'Rate'";
    // The same-model path writes only QuoteSetup and Quote, so only those two tables are tested
    // for it.
    QTest::newRow("same model, header") << true << "QuoteSetup" << "1";
    QTest::newRow("same model, last line") << true << "Quote" << "NEW.QuoteVariableName = 'Rate'";
  }
  void failureAnywhereLeavesNothing() {
    QFETCH(bool, sameModel);
    QFETCH(QString, table);
    QFETCH(QString, when);
    World w;
    // RAISE(ABORT) makes the matching insert fail with a database error, as a write error would.
    w.db.exec(QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .arg(table, when)
                  .toStdString());
    const Counts before = counts(w.db);
    QVERIFY_THROWS_EXCEPTION(DbError, w.copy(sameModel));
    // No table grows, so every insert before the failing one was rolled back.
    QCOMPARE(growth(before, counts(w.db)), QStringList());
    QVERIFY(!w.db.inTransaction());
    // Once the cause is gone the same copy goes through on the same connection.
    w.db.exec("DROP TRIGGER refuse");
    // A retry on the same connection succeeds, so the failure left no open transaction or half
    // state behind.
    QCOMPARE(w.copy(sameModel).status, Status::Copied);
  }

  // The copy is of the state before it: rows that appear in the source while the copy
  // writes (here added by triggers on the copy's own inserts) are not copied.
  void copyReadsTheSourceBeforeWriting() {
    World w;
    const QString q = QString::number(w.quote), m = QString::number(w.model);
    // Each trigger adds a row to the source while the copy writes. Here the new header adds a
    // source line, each new center adds a source position, and the new model adds a source link.
    w.db.exec(("CREATE TRIGGER lateLine AFTER INSERT ON QuoteSetup BEGIN "
               "INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (" + q + ", 'late'); END")
                  .toStdString());
    w.db.exec(("CREATE TRIGGER latePosition AFTER INSERT ON QuoteModelSetup BEGIN "
               "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCOrder) "
               "VALUES (" + m + ", NEW.ModelSWCID, 99, 9); END")
                  .toStdString());
    w.db.exec(("CREATE TRIGGER lateLink AFTER INSERT ON QuoteModel BEGIN "
               "INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
               "VALUES (99, " + m + ", 1, -1); END")
                  .toStdString());
    const QuoteCopyResult r = w.copy(false);
    QCOMPARE(r.status, Status::Copied);
    QCOMPARE(lines(w.db, w.quote).size(), 7);  // the triggers did fire
    // The copy still has the 6 lines, 3 positions and 2 links the source had before it started.
    QCOMPARE(lines(w.db, r.quoteId).size(), 6);
    QCOMPARE(positions(w.db, r.modelId).size(), 3);
    QCOMPARE(links(w.db, r.modelId).size(), 2);
  }

  // Lines are copied in the order they were made (QuoteID), whatever order the engine
  // would hand back unordered rows in.
  void copyKeepsTheOrderOfRows() {
    World w;
    w.db.exec("PRAGMA reverse_unordered_selects = ON");
    const QuoteCopyResult r = w.copy(false);
    QCOMPARE(render(w.db, "SELECT QuoteOrder FROM Quote WHERE QuoteSetupID=:ID ORDER BY QuoteID", r.quoteId),
             (QStringList{"int:1", "int:3", "int:4", "int:5", "int:6", "int:2"}));
    QCOMPARE(lines(w.db, r.quoteId), lines(w.db, w.quote));
    QCOMPARE(positions(w.db, r.modelId), positions(w.db, w.model));
    QCOMPARE(links(w.db, r.modelId), links(w.db, w.model));
  }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestQuoteCopy)
#include "tst_QuoteCopy.moc"
