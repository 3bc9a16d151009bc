// Rate periods: which period holds on a date, setting a value from a date on, and the
// value a quote takes for its date.

#include <QtTest>

#include "core/RateTable.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// "from|to|value" of every period of the variable, by start.
QStringList periodsOf(Database& db, std::int64_t variable) {
  QStringList out;
  // ifnull turns an open end into empty text, so an open period reads "from||value"; periods with
  // equal starts list by id.
  for (const Row& r : db.query("SELECT VariableTableDateFrom, ifnull(VariableTableDateTo,''), VariableTableVarValue "
                               "FROM VariableTable WHERE VariableTableVarID=:V ORDER BY 1, VariableTableID",
                               {{":V", variable}}))
    out << QString::fromStdString(r.at(0).toText() + "|" + r.at(1).toText() + "|" + r.at(2).toText());
  return out;
}

// The rate variable "Labour" with the periods "from|to|value".
std::int64_t labourWithPeriods(test::ModelBuilder& b, const QStringList& periods) {
  // Creates the variable, then one period per entry; "||10" passes an empty start and end, which
  // makes a period without dates.
  const std::int64_t v = b.rateVariable("Labour");
  for (const QString& p : periods) {
    const QStringList f = p.split('|');
    b.ratePeriod(v, f[0].toStdString(), f[1].toStdString(), f[2].toDouble());
  }
  return v;
}

}  // namespace

class TestRateTable : public QObject {
  Q_OBJECT
 private slots:
  void setRateFrom_data() {
    QTest::addColumn<QStringList>("seed");  // "from|to|value"
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("expected");
    // Example: one open period from 2024-01-01 at 10, set to 12 from 2024-03-01; the old period is
    // closed at the date and a new open one starts there with 12.
    QTest::newRow("split an open period")
        << QStringList{"2024-01-01||10"} << "2024-03-01" << QStringList{"2024-01-01|2024-03-01|10", "2024-03-01||12"};
    // A closed period is split the same way: the new part keeps the old end 2024-06-01, and the
    // following period is left alone.
    QTest::newRow("split a closed period")
        << QStringList{"2024-01-01|2024-06-01|10", "2024-06-01||11"} << "2024-03-01"
        << QStringList{"2024-01-01|2024-03-01|10", "2024-03-01|2024-06-01|12", "2024-06-01||11"};
    // A period that starts on the date keeps its row and only takes the new value, so no empty
    // period is left behind.
    QTest::newRow("period starting on the date") << QStringList{"2024-01-01||10"} << "2024-01-01"
                                                 << QStringList{"2024-01-01||12"};
    // With no period at all, the new one is open from the date.
    QTest::newRow("no period at all") << QStringList{} << "2024-05-10" << QStringList{"2024-05-10||12"};
    // Before the first period, the new one ends where the first one starts, 2024-05-10, so the two
    // do not overlap.
    QTest::newRow("before the first period") << QStringList{"2024-05-10||4"} << "2024-01-01"
                                             << QStringList{"2024-01-01|2024-05-10|12", "2024-05-10||4"};
    // In the gap between 2024-03-01 and 2024-06-01, the new period runs from the date up to the
    // next start, and the earlier period keeps its end.
    QTest::newRow("in a gap: up to the next start")
        << QStringList{"2024-01-01|2024-03-01|10", "2024-06-01||20"} << "2024-04-01"
        << QStringList{"2024-01-01|2024-03-01|10", "2024-04-01|2024-06-01|12", "2024-06-01||20"};
    QTest::newRow("after the last closed period: open") << QStringList{"2024-01-01|2024-03-01|10"} << "2024-04-01"
                                                        << QStringList{"2024-01-01|2024-03-01|10", "2024-04-01||12"};
    // A period without dates holds on every date; it gets the date as its end and keeps its empty
    // start.
    QTest::newRow("a period without dates is split") << QStringList{"||10"} << "2024-03-01"
                                                     << QStringList{"|2024-03-01|10", "2024-03-01||12"};
  }
  void setRateFrom() {
    QFETCH(QStringList, seed);
    QFETCH(QString, date);
    QFETCH(QStringList, expected);
    test::TestEnvironment env;
    test::ModelBuilder b;
    const std::int64_t v = labourWithPeriods(b, seed);
    // Read before the write, as a window would hold it; one entry comes back even where no period
    // holds, for the only rate variable.
    const auto rates = ratesValidOn(b.db(), date.toStdString());
    QCOMPARE(rates.size(), std::size_t(1));
    orv::setRateFrom(b.db(), rates[0], date.toStdString(), 12);
    QCOMPARE(periodsOf(b.db(), v), expected);
  }

  // Another program saved a value for the variable after the window read its rate on
  // 2024-03-01: the value is set in the period that holds now, and no periods overlap.
  void setRateFromAfterAnotherProgram_data() {
    QTest::addColumn<QStringList>("seed");  // "from|to|value"
    QTest::addColumn<QString>("otherDate");  // the other program saves 11 from here
    QTest::addColumn<QStringList>("expected");
    // Trace: this window read 2024-01-01||10 on 2024-03-01; the other program then splits at
    // 2024-02-01 with 11; the write of 12 from 2024-03-01 splits the 11 period, the one that holds
    // now, and the 10 period keeps its end of 2024-02-01.
    QTest::newRow("split since the read")
        << QStringList{"2024-01-01||10"} << "2024-02-01"
        << QStringList{"2024-01-01|2024-02-01|10", "2024-02-01|2024-03-01|11", "2024-03-01||12"};
    // No period existed at the read; the other program made 2024-01-01 open at 11, and the write
    // closes it at 2024-03-01 instead of adding a second open period.
    QTest::newRow("first period made since the read")
        << QStringList{} << "2024-01-01" << QStringList{"2024-01-01|2024-03-01|11", "2024-03-01||12"};
    // The other program already started a period on 2024-03-01, so the write only changes its
    // value from 11 to 12.
    QTest::newRow("the same date saved since the read")
        << QStringList{"2024-01-01||10"} << "2024-03-01" << QStringList{"2024-01-01|2024-03-01|10", "2024-03-01||12"};
  }
  void setRateFromAfterAnotherProgram() {
    QFETCH(QStringList, seed);
    QFETCH(QString, otherDate);
    QFETCH(QStringList, expected);
    test::TestEnvironment env;
    test::ModelBuilder b;
    const std::int64_t v = labourWithPeriods(b, seed);
    // Read on this connection before the other program writes, so the entry is out of date when it
    // is used below.
    const auto rates = ratesValidOn(b.db(), "2024-03-01");
    {
      // The block closes the other connection, with its write finished, before this connection
      // writes.
      Database other(env.database());
      // Index 0 is the only rate variable, Labour, as read on the other connection at otherDate.
      orv::setRateFrom(other, ratesValidOn(other, otherDate.toStdString())[0], otherDate.toStdString(), 11);
    }
    orv::setRateFrom(b.db(), rates[0], "2024-03-01", 12);
    QCOMPARE(periodsOf(b.db(), v), expected);
  }

  void ratesValidOnListsRateVariablesOnly() {
    test::TestEnvironment env;
    test::ModelBuilder b;
    // Two rate variables, one manual variable and one of type 2; only the rate variables are
    // listed.
    const std::int64_t zinc = b.rateVariable("Zinc"), energy = b.rateVariable("Energy");
    b.manualVariable("Weight");
    b.variable("Sum", 2);
    b.ratePeriod(zinc, "2024-01-01", "", 3.5);
    const auto rates = ratesValidOn(b.db(), "2024-02-01");
    // The list comes sorted by name, so Energy, made second, comes first.
    QCOMPARE(rates.size(), std::size_t(2));
    QCOMPARE(rates[0].Name, std::string("Energy"));
    // Energy has no period on the date: its value is marked null and VariableTableID is 0, while
    // VariableID still names the variable.
    QVERIFY(rates[0].ValueIsNull && rates[0].VariableTableID == 0 && rates[0].VariableID == energy);
    QCOMPARE(rates[1].Name, std::string("Zinc"));
    QCOMPARE(rates[1].Value, 3.5);
    QCOMPARE(rates[1].DateFrom, std::string("2024-01-01"));
  }

  void GetTableValue_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("value");
    // The periods of Labour below are 2024-01-01 to 2024-06-30 at 10, 2024-06-30 open at 20, and
    // 2025-01-01 to 2026-01-01 at 30; 2023-12-31 lies before all of them.
    QTest::newRow("before every period") << "2023-12-31" << false << 0.0;
    QTest::newRow("first day of a period") << "2024-01-01" << true << 10.0;
    QTest::newRow("inside a period") << "2024-03-15" << true << 10.0;
    // The end date is exclusive: 2024-06-30 ends the first period and starts the second, so it
    // reads 20.
    QTest::newRow("exclusive end day") << "2024-06-30" << true << 20.0;
    QTest::newRow("open end, long after") << "2031-01-01" << true << 20.0;
    // 2025-02-01 lies both in the open period at 20 and in the one at 30; the one with the lower
    // VariableTableID, made first, wins.
    QTest::newRow("overlap: lowest id wins") << "2025-02-01" << true << 20.0;
    // The variable Other, whose only period from 2020-01-01 has its end rewritten to empty text
    // below.
    QTest::newRow("empty end text is open") << "2020-06-01" << true << 5.0;
    // A period stored without a value is still found and reads as 0.
    QTest::newRow("NULL value reads as 0") << "2019-06-01" << true << 0.0;
  }
  void GetTableValue() {
    QFETCH(QString, date);
    QFETCH(bool, found);
    QFETCH(double, value);
    test::TestEnvironment env;
    test::ModelBuilder b;
    const std::int64_t v = b.rateVariable("Labour"), w = b.rateVariable("Other");
    b.ratePeriod(v, "2024-01-01", "2024-06-30", 10);
    b.ratePeriod(v, "2024-06-30", "", 20);
    b.ratePeriod(v, "2025-01-01", "2026-01-01", 30);  // overlaps the open period
    b.ratePeriod(w, "2020-01-01", "", 5);
    // Rewrites the end as empty text, so this case does not depend on what ratePeriod stores for
    // "".
    b.db().exec("UPDATE VariableTable SET VariableTableDateTo='' WHERE VariableTableVarID=:W", {{":W", w}});
    // No value column is given, so VariableTableVarValue is NULL; the row goes to Labour only in
    // the 2019 case and to Other otherwise, where it ends before 2020-06-01.
    b.db().exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID) "
                "VALUES ('2019-01-01', '2020-01-01', :V)",
                {{":V", date.startsWith("2019") ? v : w}});
    // Only the 2020 case reads Other; every other case reads Labour.
    const std::int64_t variable = date.startsWith("2020") ? w : v;
    const auto got = orv::GetTableValue(b.db(), variable, date.toStdString());
    QCOMPARE(got.has_value(), found);
    if (found) QCOMPARE(*got, value);

    // The read of all variables at once answers the same.
    const auto all = orv::tableValuesOn(b.db(), date.toStdString());
    // tableValuesOn maps variable ids to values and has no entry where GetTableValue finds
    // nothing.
    QCOMPARE(all.count(variable), std::size_t(found ? 1 : 0));
    if (found) QCOMPARE(all.at(variable), value);
  }
};

QTEST_GUILESS_MAIN(TestRateTable)
#include "tst_RateTable.moc"
