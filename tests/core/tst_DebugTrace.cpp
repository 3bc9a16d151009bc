// Trace lines: blocks of whole lines on standard output, each line at once to a terminal,
// the rest at exit; a failing standard output or sink never breaks the caller.

#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/DebugTrace.h"
#include "core/FormulaDecoder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;

namespace {

// Everything a descriptor gives until its writers are gone.
std::string readAll(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

class TestDebugTrace : public QObject {
  Q_OBJECT
 private slots:
  void sinkReceivesLines() {
    test::TestEnvironment env(false);  // puts the previous sink back
    std::vector<std::string> lines;
    setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
    DebugTrace("RPN formula: 1 2 +");
    TraceLine() << "Original formula: " << "1+2";
    TraceLine();
    QCOMPARE(lines, (std::vector<std::string>{"RPN formula: 1 2 +", "Original formula: 1+2", ""}));
  }

  void throwingSinkIsIgnored() {
    test::TestEnvironment env(false);
    int calls = 0;
    setTraceSink([&](std::string_view) {
      ++calls;
      throw std::runtime_error("sink broken");
    });
    QVERIFY_THROWS_NO_EXCEPTION(DebugTrace("x"));
    QVERIFY_THROWS_NO_EXCEPTION(TraceLine() << "y");
    QCOMPARE(calls, 2);  // the sink was reached: its failure, not its absence, was ignored
  }

  // Lines wait in a block until it is full or put out; a full block holds whole lines
  // only, and nothing is lost or reordered.
  void standardOutputGetsBlocksOfWholeLines() {
    test::TestEnvironment env(false);
    test::CapturedOutput out;
    DebugTrace("******** NEW CALC *******");
    TraceLine() << "Original formula: " << "1+1";
    QCOMPARE(::write(STDOUT_FILENO, "|", 1), ssize_t(1));  // straight to the pipe, past the trace
    QVERIFY(out.reached("|"));
    QCOMPARE(out.written(), std::string("|"));
    flushTrace();
    QVERIFY(out.reached("1+1\n"));
    QCOMPARE(out.written(), std::string("|******** NEW CALC *******\nOriginal formula: 1+1\n"));

    // Far more than a block, without a flush: what has come through ends with a whole line.
    std::string expected = out.written();
    for (int i = 0; i < 50000; ++i) {
      const std::string line = "RPN formula: " + std::to_string(i) + " 1 +";
      DebugTrace(line);
      expected += line + "\n";
    }
    QCOMPARE(::write(STDOUT_FILENO, "|", 1), ssize_t(1));
    QVERIFY(out.reached("+\n|"));
    std::string through = out.written();
    through.pop_back();
    QVERIFY(through.size() > 64 * 1024 && through.size() < expected.size());
    QCOMPARE(through, expected.substr(0, through.size()));
    QCOMPARE(out.text(), through + "|" + expected.substr(through.size()));
  }

  // A pipe on standard output takes a few blocks (a megabyte) before the program has to
  // wait for its reader; a pipe holds 64 KiB unless asked for more.
  void pipeMadeRoomy() {
    test::TestEnvironment env(false);
    test::CapturedOutput out;
    QVERIFY(::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) >= 1024 * 1024);
  }

  // A name from the file goes into the trace as visible text: the formula's three lines
  // stay three lines, and not one control byte reaches the output.
  void fileTextsCannotDriveTheTerminal_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("terminal reset") << QByteArray("\x1b" "c") << QByteArray("\\x1bc");
    QTest::newRow("bell and backspaces") << QByteArray("ab\a\b\bcd") << QByteArray("ab\\x07\\x08\\x08cd");
    QTest::newRow("line breaks") << QByteArray("a\r\nb\nc") << QByteArray("a\\r\\nb\\nc");
    QTest::newRow("device control string")
        << QByteArray("\x1bP1;2|x\x1b\\") << QByteArray("\\x1bP1;2|x\\x1b\\");
    QTest::newRow("NUL, DEL and the last C0") << QByteArray("a\0b\x7f\x1f", 5) << QByteArray("a\\x00b\\x7f\\x1f");
    QTest::newRow("C1 controls") << QByteArray("\xc2\x9b" "2J\xc2\x85\xc2\x80")
                                 << QByteArray("\\u009b2J\\u0085\\u0080");
    QTest::newRow("far into a long name") << QByteArray("Weight of the whole welded assembly\x1b[2J\x7f")
                                          << QByteArray("Weight of the whole welded assembly\\x1b[2J\\x7f");
    // Each byte outside valid UTF-8 is one U+FFFD, as the screen shows the name.
    QTest::newRow("invalid UTF-8") << QByteArray("A\xc3\x28\xff\xfe" "B")
                                   << QByteArray("A\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd" "B");
    QTest::newRow("cut short, overlong, surrogate")
        << QByteArray("\xe2\x82.\xc0\x80.\xed\xa0\x80")
        << QByteArray("\xef\xbf\xbd\xef\xbf\xbd.\xef\xbf\xbd\xef\xbf\xbd.\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    QTest::newRow("tab and characters beyond ASCII as they are")
        << QByteArray("Gr\xc3\xb6\xc3\x9f" "e\t\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf")
        << QByteArray("Gr\xc3\xb6\xc3\x9f" "e\t\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf");
  }
  void fileTextsCannotDriveTheTerminal() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    test::TestEnvironment env(false);
    test::CapturedOutput out;
    QVERIFY(TFormulaDecode("[" + name.toStdString() + "]*2").CheckFormula());
    const QByteArray text = QByteArray::fromStdString(out.text());
    QCOMPARE(text,
             "******** NEW CALC *******\nOriginal formula: [" + shown + "]*2\nRPN formula: [" + shown + "] 2 *\n");
    QVERIFY(std::none_of(text.begin(), text.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7f;
    }));
  }

  // A terminal shows each line as it is traced.
  void terminalGetsEveryLineAtOnce() {
    test::TestEnvironment env(false);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) QSKIP("no pseudo-terminal here");
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    flushTrace();
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    setTraceSink({});  // looks again: a terminal now
    DebugTrace("Original formula: 2*3");
    // The terminal may hand the line on in pieces: read until its end has come.
    QByteArray got;
    const QDeadlineTimer patience(test::kOutputPatience);
    while (!got.endsWith("\r\n")) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, int(patience.remainingTime())) != 1) break;
      char text[64];
      const ssize_t n = ::read(master, text, sizeof text);
      if (n <= 0) break;
      got.append(text, int(n));
    }
    ::dup2(saved, STDOUT_FILENO);
    setTraceSink({});
    for (int fd : {saved, terminal, master}) ::close(fd);
    QCOMPARE(got, QByteArray("Original formula: 2*3\r\n"));
  }

  // What is still collected when the program ends goes out at its exit.
  void exitPutsOutTheRest() {
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      setTraceSink({});
      DebugTrace("******** NEW CALC *******");
      DebugTrace("RPN formula: 1 1 +");
      std::exit(0);
    }
    ::close(ends[1]);
    const std::string text = readAll(ends[0]);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(text, std::string("******** NEW CALC *******\nRPN formula: 1 1 +\n"));
  }

  // A block that cannot be written is dropped whole: the next block reaches a working
  // output alone, with nothing of the dropped one held back for it.
  void closedStandardOutputIsIgnored() {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does at start-up
    int dead[2], live[2];
    QVERIFY(::pipe(dead) == 0);
    QVERIFY(::pipe(live) == 0);
    ::close(dead[0]);  // nobody reads
    flushTrace();
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(dead[1], STDOUT_FILENO);
    DebugTrace("******** NEW CALC *******");
    DebugTrace("Original formula: 1+1");
    QVERIFY_THROWS_NO_EXCEPTION(flushTrace());
    ::dup2(live[1], STDOUT_FILENO);
    DebugTrace("Result: 2");
    flushTrace();
    ::dup2(saved, STDOUT_FILENO);
    for (int fd : {saved, dead[1], live[1]}) ::close(fd);
    const std::string text = readAll(live[0]);
    ::close(live[0]);
    QCOMPARE(text, std::string("Result: 2\n"));
  }
};

QTEST_GUILESS_MAIN(TestDebugTrace)
#include "tst_DebugTrace.moc"
