// Saving a quote's line values.

#include <QtTest>
#include <optional>

#include "core/Errors.h"
#include "core/Globals.h"
#include "quoting/model/QuoteLines.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

std::vector<std::optional<double>> storedValues(Database& db) {
  std::vector<std::optional<double>> values;
  for (const Row& r : db.query("SELECT QuoteVariableValue FROM Quote ORDER BY QuoteID"))
    values.push_back(r.isNull("QuoteVariableValue") ? std::nullopt : std::optional(r.real("QuoteVariableValue")));
  return values;
}

}  // namespace

class TestQuoteLines : public QObject {
  Q_OBJECT
 private slots:
  void saveWritesEveryLineOrNone() {
    test::TestEnvironment env;
    Database db = GlobalSettings.openDatabase();
    std::vector<TQRecord> lines(3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableValue) VALUES (1, 9)");
      lines[i].QuoteID = db.lastInsertId();
    }
    lines[0].Value = 2.75, lines[0].HasValue = true;
    lines[1].Value = 5, lines[1].HasValue = false;  // no value: stored as NULL
    lines[2].Value = -1.5, lines[2].HasValue = true;
    saveQuoteValues(db, lines);
    QCOMPARE(storedValues(db), (std::vector<std::optional<double>>{2.75, std::nullopt, -1.5}));

    // A failure on the last line leaves every line as it was.
    db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Quote WHEN NEW.QuoteVariableValue = 7 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    for (TQRecord& l : lines) l.Value = 1, l.HasValue = true;
    lines[2].Value = 7;
    QVERIFY_THROWS_EXCEPTION(DbError, saveQuoteValues(db, lines));
    QCOMPARE(storedValues(db), (std::vector<std::optional<double>>{2.75, std::nullopt, -1.5}));
  }
};

QTEST_GUILESS_MAIN(TestQuoteLines)
#include "tst_QuoteLines.moc"
