// Trace lines: a failing standard output or sink never breaks the caller.

#include <QtTest>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/DebugTrace.h"

using namespace orv;

class TestDebugTrace : public QObject {
  Q_OBJECT
 private slots:
  void sinkReceivesLines() {
    std::vector<std::string> lines;
    auto previous = setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
    DebugTrace("RPN formula: 1 2 +");
    setTraceSink(previous);
    QCOMPARE(lines, std::vector<std::string>{"RPN formula: 1 2 +"});
  }

  void throwingSinkIsIgnored() {
    auto previous = setTraceSink([](std::string_view) { throw std::runtime_error("sink broken"); });
    DebugTrace("x");
    setTraceSink(previous);
  }

  void closedStandardOutputIsIgnored() {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does at start-up
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    ::close(fds[0]);  // nobody reads
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    DebugTrace("******** NEW CALC *******");
    DebugTrace("Original formula: 1+1");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(fds[1]);
  }
};

QTEST_GUILESS_MAIN(TestDebugTrace)
#include "tst_DebugTrace.moc"
