// The settings object: configuration folder, settings file and the three lookups.

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Errors.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// Reads the whole file in binary mode, so line endings and a byte order mark come back unchanged.
// A path that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates any missing parent folders first, so a test can place a settings file in a configuration
// folder that does not exist yet. The text is written in binary, so no line ending is translated.
void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Permission bits as "640".
std::string octal(unsigned mode) {
  // Each digit takes three bits, owner first. For example, 0640 gives 6, 4 and 0, which is "640".
  return {char('0' + (mode >> 6 & 7)), char('0' + (mode >> 3 & 7)), char('0' + (mode & 7))};
}

// What a user would see of a path: a link and where it points, a folder, or a file with
// its permission bits and its text.
std::string describe(const std::string& path) {
  namespace fs = std::filesystem;
  // The error_code overloads keep a missing path or a link loop from throwing, so any state of the
  // path can be described.
  std::error_code ec;
  // symlink_status looks at the link itself rather than its target. A link is therefore reported
  // as a link even when it points to a folder, to nothing, or to itself.
  const auto status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) return "link -> " + fs::read_symlink(path, ec).string();
  if (fs::is_directory(status)) return "folder";
  // Only a path that is truly absent gets here, because a broken link was already reported as a
  // link above.
  if (!fs::exists(status)) return "nothing";
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Putting the mode and the text into one string lets a single comparison check that a write left
  // both the content and the permission bits as expected.
  return "file " + octal(st.st_mode & 0777) + " " + readFile(path);
}

// Checks that no file with the .tmp extension is left behind after a write. Only the folder's own
// entries are listed, not those of its subfolders.
bool hasTemporaryFile(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".tmp") return true;
  return false;
}

}  // namespace

// Every test works on the single GlobalSettings object. So each test sets the fields it later
// checks rather than relying on what an earlier test left there.
class TestGlobals : public QObject {
  Q_OBJECT
 private slots:
  // A set variable gets the program folder appended, with exactly one slash between them. An empty
  // variable falls back to .config under the home folder, just as an unset one does.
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
    // The std::string copy keeps the C string alive for the call. "<unset>" becomes nullptr, which
    // the rule treats the same as an empty value.
    const std::string x = xdg.toStdString();
    QCOMPARE(configFolder(xdg == "<unset>" ? nullptr : x.c_str(), "/home/ann", "Orvalstrand"),
             expected.toStdString());
  }

  // Reading a missing file clears DataBaseDir instead of keeping "stale", and it does not create
  // the configuration folder.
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
    // Three folder levels that do not exist make WriteIni create the whole chain.
    GlobalSettings.ConfigDir = env.path("a/b/c") + "/";
    // The comma and the space check that the value is stored as it stands, without quoting.
    GlobalSettings.DataBaseDir = "/data/my, quotes.db";
    GlobalSettings.WriteIni();
    // Both keys are written, in this order, under [Locations], even though QuoteDir is empty.
    QCOMPARE(readFile(GlobalSettings.iniPath()),
             std::string("[Locations]\nDataBaseDir=/data/my, quotes.db\nQuoteDir=\n"));
    GlobalSettings.DataBaseDir.clear();
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/data/my, quotes.db"));
  }

  void writeKeepsOtherSectionsAndComments() {
    test::TestEnvironment env(false);
    // Comments, blank lines, spaces around "=" and the sections before and after [Locations] must
    // all come back byte for byte. Only the DataBaseDir line changes.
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
    // A line break is stored as backslash-n, and a literal backslash is doubled. For example,
    // "/data/a\new.db" becomes "/data/a\\new.db" on disk, so it is not read back as a line break.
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
    // The newline in the search pins the end of the stored value, so any extra character after it
    // fails the row.
    QVERIFY(readFile(GlobalSettings.iniPath()).find(stored.toStdString() + "\n") != std::string::npos);
    GlobalSettings.QuoteDir.clear();
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.QuoteDir, value.toStdString());
  }

  // A hand-typed backslash before t is read back as those two characters, not as a tab.
  void handEditedBackslashStays() {
    test::TestEnvironment env(false);
    writeFile(GlobalSettings.iniPath(), "[Locations]\nDataBaseDir=/data/odd\\tname.db\n");
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/data/odd\\tname.db"));
  }

  void folderThatCannotBeCreated() {
    test::TestEnvironment env(false);
    // A regular file stands where a parent folder is needed, so creating the configuration folder
    // fails.
    writeFile(env.path("blocker"), "a file where a folder should be");
    GlobalSettings.ConfigDir = env.path("blocker/Orvalstrand") + "/";
    try {
      GlobalSettings.WriteIni();
      QFAIL("no error");
    } catch (const IoError& e) {
      // The message names the folder without the trailing slash that ConfigDir carries.
      QCOMPARE(std::string(e.what()), "Could not create directory \"" + env.path("blocker/Orvalstrand") + "\"");
    }
  }

  // A settings file that is there but cannot be read is an error, and is never
  // replaced by a file that holds only [Locations].
  void unreadableSettingsFileIsAnError_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("link to a folder") << "link to folder";
    QTest::newRow("read error") << "read error";
    QTest::newRow("link to itself") << "link loop";
    QTest::newRow("no read permission") << "mode 000";
  }
  void unreadableSettingsFileIsAnError() {
    QFETCH(QString, kind);
    test::TestEnvironment env(false);
    const std::string ini = GlobalSettings.iniPath();
    // The folder must exist so that each kind can put its obstacle exactly where the settings file
    // would be.
    std::filesystem::create_directories(env.configDir());
    if (kind == "folder") std::filesystem::create_directory(ini);
    if (kind == "link to folder") std::filesystem::create_directory_symlink(env.path(""), ini);
    // Reading /proc/self/mem at offset 0 fails with EIO, even for root.
    if (kind == "read error") std::filesystem::create_symlink("/proc/self/mem", ini);
    // The link's target is its own file name, so resolving it never ends.
    if (kind == "link loop") std::filesystem::create_symlink("Orvalstrand.ini", ini);
    if (kind == "mode 000") {
      writeFile(ini, "[Locations]\nDataBaseDir=/kept.db\n\n[Window]\nLeft=10\n");
      std::filesystem::permissions(ini, std::filesystem::perms::none);
    }
    // This snapshot is taken before any settings call, so that afterwards it can show that neither
    // the read nor the write changed the path.
    const std::string before = describe(ini);
    const std::string message = "Could not read the settings file \"" + ini + "\"";

    // Root reads a file of mode 000: the row runs as nobody.
    std::optional<test::Unprivileged> unprivileged;
    // Only this row drops privileges. The guard is reset before the final checks so that describe
    // can read the file's text again.
    if (kind == "mode 000") unprivileged.emplace(env.path(""));
    GlobalSettings.DataBaseDir = "/current.db";
    try {
      GlobalSettings.ReadIni();
      QFAIL("read without error");
    } catch (const IoError& e) {
      QCOMPARE(std::string(e.what()), message);
    }
    // A failed read must leave the value held in memory untouched.
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/current.db"));
    // The write fails with the read message, so the unreadable file is refused rather than
    // overwritten with a file holding only [Locations].
    try {
      GlobalSettings.WriteIni();
      QFAIL("written without error");
    } catch (const IoError& e) {
      QCOMPARE(std::string(e.what()), message);
    }
    unprivileged.reset();
    QCOMPARE(describe(ini), before);
    QVERIFY(!hasTemporaryFile(env.configDir()));
  }

  // A settings file that cannot be written says why, in the system's words (in the
  // language of the user's locale), on the line after the file's name; the file stays as it
  // was and nothing is left beside it.
  void writeFailureGivesTheReason_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");  // the system's reason is its text for this errno
    // EFBIG comes from going over the file size limit set below. EACCES comes from a folder that
    // gives no write permission.
    QTest::newRow("write cut short") << "cut short" << EFBIG;
    QTest::newRow("folder without write permission") << "locked folder" << EACCES;
  }
  void writeFailureGivesTheReason() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    test::TestEnvironment env(false);
    const std::string ini = GlobalSettings.iniPath();
    // This existing section must survive a failed write unchanged.
    writeFile(ini, "[Other]\nx=1\n");
    const std::string before = describe(ini);
    namespace fs = std::filesystem;
    // Read and execute for everyone but write for no one, so no new file can be created inside the
    // folder.
    if (kind == "locked folder")
      fs::permissions(env.configDir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::string message;
    try {
      // The guards live inside the try block, so they are undone as soon as it ends, before
      // permissions are restored and the checks run.
      std::optional<test::FileSizeLimit> limit;
      // This is paired with the long DataBaseDir below, so the text to write is larger than the
      // limit allows.
      if (kind == "cut short") limit.emplace(16);
      // Root writes whatever the permissions say: the row runs as nobody.
      std::optional<test::Unprivileged> unprivileged;
      if (kind == "locked folder") unprivileged.emplace(env.path(""));
      GlobalSettings.DataBaseDir = "/a/path/longer/than/the/limit.db";
      GlobalSettings.WriteIni();
    } catch (const IoError& e) {
      message = e.what();
    }
    // Runs for both rows, after the guards are gone. It restores write permission to the folder's
    // owner.
    fs::permissions(env.configDir(), fs::perms::owner_all);
    // The file name is on the first line and the system's text for the errno is on the second.
    // That text is decoded with the local 8-bit encoding, so a localized message still compares
    // equal.
    QCOMPARE(QString::fromStdString(message),
             QString::fromStdString("Could not write the settings file \"" + ini + "\"\n") +
                 QString::fromLocal8Bit(std::strerror(error)));
    QCOMPARE(describe(ini), before);
    QVERIFY(!hasTemporaryFile(env.configDir()));
  }

  // The file written beside the settings file has a short name of its own: a settings
  // file whose name is as long as a name may be is written too.
  void longestNameIsWritten() {
    test::TestEnvironment env(false);
    // 251 characters plus the 4 of ".ini" make 255, the usual name limit on Linux. Any temporary
    // name formed by adding to this name would be refused.
    IniFile ini(env.path(std::string(251, 'n') + ".ini"));
    ini.writeString("Locations", "QuoteDir", "/q");
    try {
      ini.save();
    } catch (const IoError& e) {
      QFAIL(e.what());
    }
    // A fresh IniFile saves only the one section and the one key written to it.
    QCOMPARE(readFile(ini.path()), std::string("[Locations]\nQuoteDir=/q\n"));
    QVERIFY(!hasTemporaryFile(env.path("")));
  }

  // A write goes to the file a symbolic link points to and keeps the file's mode.
  void writeKeepsLinkAndMode_data() {
    QTest::addColumn<QString>("link");  // how the settings path reaches the file
    QTest::addColumn<int>("mode");      // -1: the file does not exist yet
    QTest::newRow("plain file 600") << "none" << 0600;
    QTest::newRow("plain file 640") << "none" << 0640;
    QTest::newRow("absolute link") << "absolute" << 0600;
    QTest::newRow("relative link") << "relative" << 0644;
    QTest::newRow("link to a link") << "chain" << 0600;
    QTest::newRow("link to no file yet") << "absolute" << -1;
  }
  void writeKeepsLinkAndMode() {
    QFETCH(QString, link);
    QFETCH(int, mode);
    test::TestEnvironment env(false);
    const std::string ini = GlobalSettings.iniPath();
    std::filesystem::create_directories(env.configDir());
    // For "none" the settings path is the file itself. Otherwise the file lives in real/ and the
    // settings path reaches it through one or two links.
    const std::string file = link == "none" ? ini : env.path("real/settings.ini");
    std::filesystem::create_directories(env.path("real"));
    if (mode >= 0) {
      writeFile(file, "[Other]\nx=1\n");
      ::chmod(file.c_str(), mode_t(mode));
    }
    if (link == "absolute") std::filesystem::create_symlink(file, ini);
    // A relative target is resolved from the link's own folder. Here that is the configuration
    // folder, two levels below the test root.
    if (link == "relative") std::filesystem::create_symlink("../../real/settings.ini", ini);
    if (link == "chain") {
      std::filesystem::create_symlink(file, env.path("middle.ini"));
      std::filesystem::create_symlink(env.path("middle.ini"), ini);
    }
    // The description includes the link's target, so the later comparison shows that the link was
    // not replaced by a regular file.
    const std::string linkBefore = describe(ini);

    GlobalSettings.DataBaseDir = "/d.db";
    GlobalSettings.WriteIni();

    if (link != "none") QCOMPARE(describe(ini), linkBefore);
    if (mode >= 0) {
      // [Locations] is appended after [Other] with a blank line between them, and the permission
      // bits stay as they were.
      QCOMPARE(describe(file), "file " + octal(unsigned(mode)) + " [Other]\nx=1\n\n[Locations]\nDataBaseDir=/d.db\nQuoteDir=\n");
    } else {
      // With no target yet, the write creates the file at the place the link points to.
      QCOMPARE(readFile(file), std::string("[Locations]\nDataBaseDir=/d.db\nQuoteDir=\n"));
    }
    QVERIFY(!hasTemporaryFile(env.configDir()));
    // Both folders are checked, so a leftover is caught whether it lies beside the link or beside
    // the target.
    QVERIFY(!hasTemporaryFile(env.path("real")));
  }

  // Some editors save a UTF-8 file with a byte order mark before the first section.
  void byteOrderMarkIsSkippedAndKept() {
    test::TestEnvironment env(false);
    // The byte order mark comes before the first section, and reading must still find both keys.
    writeFile(GlobalSettings.iniPath(), "\xEF\xBB\xBF[Locations]\nDataBaseDir=/x.db\nQuoteDir=/q\n");
    GlobalSettings.ReadIni();
    QCOMPARE(GlobalSettings.DataBaseDir, std::string("/x.db"));
    QCOMPARE(GlobalSettings.QuoteDir, std::string("/q"));
    GlobalSettings.DataBaseDir = "/y.db";
    GlobalSettings.WriteIni();
    // The mark is written back at the start of the file.
    QCOMPARE(readFile(GlobalSettings.iniPath()), std::string("\xEF\xBB\xBF[Locations]\nDataBaseDir=/y.db\nQuoteDir=/q\n"));
  }

  void lookups() {
    test::TestEnvironment env;
    Database db(env.database());
    // Model 1 has a currency and model 2 has a NULL one. Together with the absent model 99, that
    // gives one non-empty and two empty lookups.
    db.exec("INSERT INTO QuoteModel (ModelName, ModelVersion, ModelCurrency) VALUES ('M', 1, 'EUR')");
    db.exec("INSERT INTO QuoteModel (ModelName, ModelVersion) VALUES ('N', 1)");
    // A setup row alone does not make model 1 used. Only a Quote row that references setup 1 does.
    db.exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('header only', 1)");
    db.exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableVarID, VariableTableVarValue) "
            "VALUES ('2024-03-01', 7, 1), ('2023-12-15', 7, 2), ('2020-01-01', 8, 3)");

    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, 1));
    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, -1));
    db.exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)");
    QVERIFY(TGlobals::IsModelUsedInQuotes(db, 1));
    QVERIFY(!TGlobals::IsModelUsedInQuotes(db, 2));

    // The earliest date for variable 7 is returned whatever the insert order, and variable 8's
    // older date is not counted. Variable 9 has no rows, so the result is empty.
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
    // The error must come before any file is made, so a moved database is not replaced by an empty
    // one.
    QVERIFY(!std::filesystem::exists(GlobalSettings.DataBaseDir));
  }
};

QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_Globals.moc"
