#include "core/DebugTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/ShownText.h"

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

void appendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Appends `piece` to `out`, escaped; the text between the characters it escapes is
// copied in runs.
void appendVisible(std::string& out, std::string_view piece) {
  std::size_t run = 0;  // where the text not yet copied starts
  std::size_t i = 0;
  while (i < piece.size()) {
    const auto b = static_cast<unsigned char>(piece[i]);
    std::size_t length = 1;
    if (b >= 0x80) {
      length = utf8SequenceLength(piece.substr(i));
      const bool c1 = length == 2 && b == 0xC2 && static_cast<unsigned char>(piece[i + 1]) < 0xA0;
      if (length > 0 && !c1) {
        i += length;
        continue;
      }
    } else if ((b >= 0x20 && b != 0x7F) || b == '\t') {
      ++i;
      continue;
    }
    out.append(piece.substr(run, i - run));
    if (b == '\n') out.append("\\n");
    else if (b == '\r') out.append("\\r");
    else if (b < 0x80) appendHex(out, "\\x", b, 2);
    else if (length == 2) appendHex(out, "\\u", static_cast<unsigned char>(piece[i + 1]), 4);  // U+0080 to U+009F
    else out.append("\xEF\xBF\xBD");  // U+FFFD for the byte
    i += length == 0 ? 1 : length;
    run = i;
  }
  out.append(piece.substr(run));
}

// The eight bytes at `p` with the high bit set in each that is below 0x20 or above 0x7E
// (and maybe in others where such a byte is found).
std::uint64_t outsideOf(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return ((x - kOnes * 0x20) & ~x) | (x + kOnes) | x;
}

// Escapes what `text` holds from `start` on, the line just put together.
void makeVisible(std::string& text, std::size_t start) {
  const std::string_view line(text.data() + start, text.size() - start);
  if (isPrintableAscii(line)) return;
  const std::string raw(line);
  text.resize(start);
  appendVisible(text, raw);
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

  // Ends the line that starts at `start` of the block, or the line for a replaced sink.
  void endLine(std::size_t start, TraceText text) {
    const bool look = text == TraceText::Unchecked;
    if (sink) {
      if (look) makeVisible(line, 0);
      try {
        sink(line);
      } catch (...) {
        // A failing sink never breaks a calculation.
      }
      return;
    }
    if (look) makeVisible(block, std::min(start, block.size()));
    block.push_back('\n');
    if (terminal || block.size() >= kBlock) flush();
  }
};

Trace& trace() {
  static Trace state;
  return state;
}

}  // namespace

// Eight bytes at a time, the last eight read over the ones before them.
bool isPrintableAscii(std::string_view text) {
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const char* p = text.data();
  std::size_t n = text.size();
  if (n < 8) {
    for (; n > 0; ++p, --n)
      if (static_cast<unsigned char>(*p) - 0x20u >= 0x5Fu) return false;
    return true;
  }
  std::uint64_t outside = outsideOf(p + n - 8);
  for (; n > 8; p += 8, n -= 8) outside |= outsideOf(p);
  return (outside & kHighs) == 0;
}

TraceLine::TraceLine(TraceText text) : known_(text) {
  Trace& t = trace();
  if (t.sink) {
    t.line.clear();
    text_ = &t.line;
  } else {
    text_ = &t.block;
  }
  start_ = text_->size();
}

TraceLine::~TraceLine() {
  try {
    trace().endLine(start_, known_);
  } catch (...) {
    // Out of memory while collecting: the trace is dropped, the calculation goes on.
  }
}

void DebugTrace(std::string_view line, TraceText text) {
  try {
    TraceLine(text) << line;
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
