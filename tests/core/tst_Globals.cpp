// The settings object: configuration folder, settings file and the three lookups.

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Errors.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

class TestGlobals : public QObject {
  Q_OBJECT
 private slots:
  void configFolderRule_data() {
    QTest::addColumn<QString>("xdg");  // "<unset>" for no variable
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << "/tmp/cfg" << "/tmp/cfg/Orvalstrand/";
    QTest::newRow("trailing slash") << "/tmp/cfg/" << "/tmp/cfg/Orvalstrand/";
    QTest::newRow("empty") << "" << "/home/ann/.config/Orvalstrand/";
    QTest::newRow("unset") << "<unset>" << "/home/ann/.config/Orvalstrand/";
  }
  void configFolderRule() {
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    const std::string x = xdg.toStdString();
    QCOMPARE(configFolder(xdg == "<unset>" ? nullptr : x.c_str(), "/home/ann", "Orvalstrand"),
             expected.toStdString());
  }

  void missingSettingsFileReadsEmptyAndCreatesNothing() {
    test::TestEnvironment env(false);
    GlobalSettings.DataBaseDir = "stale";
    GlobalSettings.ReadIni();
    QVERIFY(GlobalSettings.DataBaseDir.empty());
    QVERIFY(GlobalSettings.QuoteDir.empty());
    QVERIFY(!std::filesystem::exists(env.configDir()));
  }

  void firstWriteCreatesFolderAndKeys() {
    test::TestEnvironment env(false);
    GlobalSettings.ConfigDir = env.path("a/b/c") + "/";
    GlobalSettings.DataBaseDir = "/data/my, quotes.db";
    GlobalSettings.WriteIni();
    QCOMPARE(readFile(GlobalSettings.iniPath()),
             std::string("[Locations]\nDataBaseDir=/data/my, quotes.db\nQuoteDir=\n"));
    GlobalSettings.DataBaseDir.clear();
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/data/my, quotes.db"));
  }

  void writeKeepsOtherSectionsAndComments() {
    test::TestEnvironment env(false);
    const std::string before =
        "; kept comment\n[Window]\nLeft = 10\n\n[Locations]\n# note\nDataBaseDir=/old.db\nQuoteDir=/q\n\n[Other]\nx=1\n";
    writeFile(GlobalSettings.iniPath(), before);
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.QuoteDir, std::string("/q"));
    GlobalSettings.DataBaseDir = "/new.db";
    GlobalSettings.WriteIni();
    QCOMPARE(readFile(GlobalSettings.iniPath()),
             std::string("; kept comment\n[Window]\nLeft = 10\n\n[Locations]\n# note\nDataBaseDir=/new.db\nQuoteDir=/q\n\n"
                         "[Other]\nx=1\n"));
  }

  void valuesReadBackAsWritten_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");  // as the line stands in the file
    QTest::newRow("line break") << "two\nlines" << "QuoteDir=two\\nlines";
    QTest::newRow("backslash before n") << "/data/a\\new.db" << "QuoteDir=/data/a\\\\new.db";
    QTest::newRow("trailing backslash") << "/data/x\\" << "QuoteDir=/data/x\\\\";
    QTest::newRow("comma and equals") << "/data/my, q=1.db" << "QuoteDir=/data/my, q=1.db";
  }
  void valuesReadBackAsWritten() {
    QFETCH(QString, value);
    QFETCH(QString, stored);
    test::TestEnvironment env(false);
    GlobalSettings.QuoteDir = value.toStdString();
    GlobalSettings.WriteIni();
    QVERIFY(readFile(GlobalSettings.iniPath()).find(stored.toStdString() + "\n") != std::string::npos);
    GlobalSettings.QuoteDir.clear();
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.QuoteDir, value.toStdString());
  }

  void handEditedBackslashStays() {
    test::TestEnvironment env(false);
    writeFile(GlobalSettings.iniPath(), "[Locations]\nDataBaseDir=/data/odd\\tname.db\n");
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/data/odd\\tname.db"));
  }

  void folderThatCannotBeCreated() {
    test::TestEnvironment env(false);
    writeFile(env.path("blocker"), "a file where a folder should be");
    GlobalSettings.ConfigDir = env.path("blocker/Orvalstrand") + "/";
    try {
      GlobalSettings.WriteIni();
      QFAIL("no error");
    } catch (const IoError& e) {
      QCOMPARE(std::string(e.what()), "Could not create directory \"" + env.path("blocker/Orvalstrand") + "\"");
    }
  }

  void lookups() {
    test::TestEnvironment env;
    Database db(env.database());
    db.exec("INSERT INTO QuoteModel (ModelName, ModelVersion, ModelCurrency) VALUES ('M', 1, 'EUR')");
    db.exec("INSERT INTO QuoteModel (ModelName, ModelVersion) VALUES ('N', 1)");
    db.exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('header only', 1)");
    db.exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableVarID, VariableTableVarValue) "
            "VALUES ('2024-03-01', 7, 1), ('2023-12-15', 7, 2), ('2020-01-01', 8, 3)");

    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, 1));
    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, -1));
    db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)");
    QVERIFY(TGlobals::IsModelUsedInQuotes(db, 1));
    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, 2));

    QCOMPARE(TGlobals::GetFirstRateDate(db, 7), std::string("2023-12-15"));
    QCOMPARE(TGlobals::GetFirstRateDate(db, 9), std::string());

    QCOMPARE(TGlobals::GetModelCurrency(db, 1), std::string("EUR"));
    QCOMPARE(TGlobals::GetModelCurrency(db, 2), std::string());
    QCOMPARE(TGlobals::GetModelCurrency(db, 99), std::string());
  }

  void openingAMovedDatabaseCreatesNothing() {
    test::TestEnvironment env(false);
    GlobalSettings.DataBaseDir = env.path("moved.db");
    QVERIFY_THROWS_EXCEPTION(DbError, GlobalSettings.openDatabase());
    QVERIFY(!std::filesystem::exists(GlobalSettings.DataBaseDir));
  }
};

QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_Globals.moc"
