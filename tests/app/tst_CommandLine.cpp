// The program's command line, run as a user runs it: --version and --help without a
// display, Qt's own options taken by Qt, anything else refused with exit status 2.

#include <QProcess>
#include <QtTest>

#include "tests/fixtures/TestEnvironment.h"
#include "ui/Help.h"

using namespace orv;
using namespace orv::test;

namespace {

struct Run {
  int status = -1;
  QString out;
  QString err;
};

// The program with `arguments`, no display, the settings of `env`; `extra` adds
// variables.
Run runProgram(const TestEnvironment& env, const QStringList& arguments, const QStringList& extra) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) variables.remove(name);
  variables.insert(QStringLiteral("XDG_CONFIG_HOME"), env.qpath(QStringLiteral("config")));
  for (const QString& assignment : extra)
    variables.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
  QProcess program;
  program.setProcessEnvironment(variables);
  program.start(QStringLiteral(ORV_PROGRAM), arguments);
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
    return {};
  }
  if (program.exitStatus() != QProcess::NormalExit) return {};
  return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
          QString::fromLocal8Bit(program.readAllStandardError())};
}

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // "help": the usage; "": nothing
    QTest::addColumn<QString>("err");  // our message, "" for none

    const QString version = QStringLiteral("Orvalstrand " ORV_PROJECT_VERSION "\n");
    const QStringList none;
    const QStringList start = {"ORV_QUIT_AFTER_FIRST_SHOW=1"};
    QTest::newRow("version, no display") << QStringList{"--version"} << none << 0 << version << "";
    QTest::newRow("help, no display") << QStringList{"--help"} << none << 0 << "help" << "";
    QTest::newRow("the first of the two wins") << QStringList{"--version", "--help"} << none << 0 << version << "";
    QTest::newRow("Qt's option with a value, then ours")
        << QStringList{"-platform", "offscreen", "--version"} << none << 0 << version << "";
    QTest::newRow("Qt's flag, then ours")
        << QStringList{"-reverse", "--help"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << 0 << "help" << "";
    QTest::newRow("unknown option") << QStringList{"--verbose"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << 2
                                    << "" << "orvalstrand: unknown argument \"--verbose\"";
    QTest::newRow("unknown before ours")
        << QStringList{"-platform", "offscreen", "--bogus", "--version"} << none << 2 << ""
        << "orvalstrand: unknown argument \"--bogus\"";
    QTest::newRow("a file name") << QStringList{"quotes.db"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << 2 << ""
                                 << "orvalstrand: unknown argument \"quotes.db\"";
    QTest::newRow("no arguments start the program")
        << QStringList{} << start + QStringList{"QT_QPA_PLATFORM=offscreen"} << 0 << "-" << "";
    QTest::newRow("only Qt's options start the program")
        << QStringList{"-platform", "offscreen"} << start << 0 << "-" << "";
  }

  void answers() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    TestEnvironment env;  // a settings file naming a database: the program starts without a question
    GlobalSettings.WriteIni();
    const Run run = runProgram(env, arguments, extra);
    QCOMPARE(run.status, status);

    const QString settingsFile = env.qpath(QStringLiteral("config/Orvalstrand/Orvalstrand.ini"));
    const auto isUsage = [&](const QString& text) {
      return text.contains(QStringLiteral("Usage: orvalstrand [--help | --version]")) &&
             text.contains(QStringLiteral("Settings file: ") + settingsFile + '\n') &&
             text.contains(QStringLiteral("Help pages:    ") + helpFolder() + '\n');
    };
    if (out == QLatin1String("help"))
      QVERIFY2(isUsage(run.out), qPrintable(run.out));
    else if (out != QLatin1String("-"))  // "-": the program's trace, whatever it is
      QCOMPARE(run.out, out);

    // Standard error may also hold Qt's own warnings (a platform without a runtime
    // folder, say); ours is a line of its own, then the usage.
    if (err.isEmpty()) {
      QVERIFY2(!run.err.contains(QLatin1String("orvalstrand:")) && !run.err.contains(QLatin1String("Usage:")),
               qPrintable(run.err));
    } else {
      QVERIFY2(run.err.split('\n').contains(err), qPrintable(run.err));
      QVERIFY2(isUsage(run.err), qPrintable(run.err));
    }
  }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
