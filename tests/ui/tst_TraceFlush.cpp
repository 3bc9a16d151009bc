// The trace goes out whenever the program waits for the user: what a calculation traced
// stands on standard output by the time the program waits again.

#include <QtTest>
#include <unistd.h>

#include "core/DebugTrace.h"
#include "tests/fixtures/TestEnvironment.h"
#include "ui/TraceFlush.h"

using namespace orv;

class TestTraceFlush : public QObject {
  Q_OBJECT
 private slots:
  void waitingPutsOutTheTrace() {
    test::TestEnvironment env(false);
    flushTraceWhenWaiting();
    flushTraceWhenWaiting();  // once is enough; a second call adds nothing
    test::CapturedOutput out;
    DebugTrace("******** NEW CALC *******");
    QCOMPARE(::write(STDOUT_FILENO, "|", 1), ssize_t(1));  // straight to the pipe, past the trace
    QVERIFY(out.reached("|"));
    QCOMPARE(out.written(), std::string("|"));  // still collected while the program works

    QEventLoop loop;  // the program waits for the user: the trace goes out
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(out.reached("NEW CALC"));
    QCOMPARE(out.text(), std::string("|******** NEW CALC *******\n"));
  }
};

QTEST_MAIN(TestTraceFlush)
#include "tst_TraceFlush.moc"
