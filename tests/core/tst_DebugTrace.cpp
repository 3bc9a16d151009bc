// Trace lines: a failing standard output or sink never breaks the caller.

#include <QtTest>
#include <algorithm>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/DebugTrace.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

class TestDebugTrace : public QObject {
  Q_OBJECT
 private slots:
  void sinkReceivesLines() {
    test::TestEnvironment env(false);  // puts the previous sink back
    std::vector<std::string> lines;
    setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
    DebugTrace("RPN formula: 1 2 +");
    QCOMPARE(lines, std::vector<std::string>{"RPN formula: 1 2 +"});
  }

  void throwingSinkIsIgnored() {
    test::TestEnvironment env(false);
    int calls = 0;
    setTraceSink([&](std::string_view) {
      ++calls;
      throw std::runtime_error("sink broken");
    });
    QVERIFY_THROWS_NO_EXCEPTION(DebugTrace("x"));
    QCOMPARE(calls, 1);  // the sink was reached: its failure, not its absence, was ignored
  }

  // A line that cannot be written is dropped whole: the next line reaches a working
  // output alone, with nothing of the dropped ones held back for it.
  void closedStandardOutputIsIgnored() {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does at start-up
    int dead[2], live[2];
    QVERIFY(::pipe(dead) == 0);
    QVERIFY(::pipe(live) == 0);
    ::close(dead[0]);  // nobody reads
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(dead[1], STDOUT_FILENO);
    DebugTrace("******** NEW CALC *******");
    DebugTrace("Original formula: 1+1");
    ::dup2(live[1], STDOUT_FILENO);
    DebugTrace("Result: 2");
    ::dup2(saved, STDOUT_FILENO);
    for (int fd : {saved, dead[1], live[1]}) ::close(fd);
    char text[64];
    const ssize_t n = ::read(live[0], text, sizeof text);
    ::close(live[0]);
    QCOMPARE(QByteArray(text, int(std::max<ssize_t>(n, 0))), QByteArray("Result: 2\n"));
  }
};

QTEST_GUILESS_MAIN(TestDebugTrace)
#include "tst_DebugTrace.moc"
