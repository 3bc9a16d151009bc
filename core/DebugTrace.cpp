#include "core/DebugTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv {
namespace {

// A block costs one write, and wakes the reader once. A pipe on standard output is given
// room for four blocks, so that the program writes on while the reader is a few blocks
// behind instead of waiting for it to take each one. (A pipe holds 64 KiB unless asked
// for more; a calculation of 20,000 results traces some 4 MiB.)
constexpr std::size_t kBlock = 256 * 1024;
constexpr int kPipeRoom = 4 * static_cast<int>(kBlock);

// Writes all of `text`; false when the output fails (a closed pipe, a full disk).
bool writeAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct Trace {
  TraceSink sink;       // empty: standard output
  std::string block;    // whole lines for standard output, not yet written
  std::string line;     // the line being put together for a replaced sink
  bool terminal = false;

  Trace() { useStandardOutput(); }
  ~Trace() { flush(); }  // at exit

  void useStandardOutput() {
    terminal = ::isatty(STDOUT_FILENO) == 1;
    // Fails harmlessly where standard output is no pipe, or the system allows less.
    if (!terminal) ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeRoom);
    block.reserve(kBlock + 256);
  }

  // The lines of a failed write are dropped; the next block is tried afresh.
  void flush() {
    if (!block.empty()) writeAll(block);
    block.clear();
  }

  void endLine() {
    if (sink) {
      try {
        sink(line);
      } catch (...) {
        // A failing sink never breaks a calculation.
      }
      return;
    }
    block.push_back('\n');
    if (terminal || block.size() >= kBlock) flush();
  }
};

Trace& trace() {
  static Trace state;
  return state;
}

}  // namespace

TraceLine::TraceLine() {
  Trace& t = trace();
  if (t.sink) {
    t.line.clear();
    text_ = &t.line;
  } else {
    text_ = &t.block;
  }
}

TraceLine::~TraceLine() {
  try {
    trace().endLine();
  } catch (...) {
    // Out of memory while collecting: the trace is dropped, the calculation goes on.
  }
}

void DebugTrace(std::string_view line) {
  try {
    TraceLine() << line;
  } catch (...) {
  }
}

void flushTrace() { trace().flush(); }

TraceSink setTraceSink(TraceSink next) {
  Trace& t = trace();
  t.flush();
  TraceSink previous = std::move(t.sink);
  t.sink = std::move(next);
  if (!t.sink) t.useStandardOutput();
  return previous;
}

void discardTrace(std::string_view) {}

}  // namespace orv
