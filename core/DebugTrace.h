#pragma once
// Trace lines to standard output through a replaceable sink.
//
// Standard output gets the lines in blocks of whole lines: they are collected and written
// when the block is full, when flushTrace is called (the program does so whenever it goes
// to wait for the user) and at exit. To a terminal every line is written at once. A write
// that fails drops the lines it held: tracing never breaks a calculation. Only one thread
// traces, the one that calculates.
//
// Traced texts come from the file (formulas, variable names). So that none can drive a
// terminal or split a line, control characters are written as visible escapes: "\n" and
// "\r" for a line feed and a carriage return, "\x1b" (two lowercase hex digits) for the
// other C0 controls and DEL, "\u0085" for the C1 controls U+0080 to U+009F; each byte
// that is not part of valid UTF-8 becomes U+FFFD, as the screen shows it. A tab and all
// other text stay as they are.

#include <functional>
#include <string>
#include <string_view>

namespace orv {

using TraceSink = std::function<void(std::string_view line)>;

// What a caller knows of the text of a line: nothing, so that the line is looked at once
// it is whole, or that every piece is printable ASCII (isPrintableAscii), the program's
// own text or text it has looked at already, so that the line is taken as it is.
enum class TraceText { Unchecked, Printable };

// Only characters 0x20 to 0x7E: text that a trace line takes as it is.
bool isPrintableAscii(std::string_view text);

// Writes `line` and a line break through the current sink.
void DebugTrace(std::string_view line, TraceText text = TraceText::Unchecked);

// One trace line put together from pieces, ended (and written) when the object goes.
// Standard output takes the pieces straight into its block, so a line costs no text of
// its own:
//   TraceLine() << "Original formula: " << formula;
class TraceLine {
 public:
  explicit TraceLine(TraceText text = TraceText::Unchecked);
  ~TraceLine();
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  // The line is looked at once it is whole (escaped where it must be), so that a piece
  // costs no more than its copy.
  TraceLine& operator<<(std::string_view piece) {
    text_->append(piece);
    return *this;
  }

 private:
  std::string* text_;  // the block of standard output, or the line for a replaced sink
  std::size_t start_;  // where the line starts in it
  TraceText known_;
};

// Writes the lines collected for standard output.
void flushTrace();

// Replaces the sink; an empty function restores standard output (and looks again whether
// it is a terminal). The lines collected so far are written first. Returns the previous
// sink, empty for standard output.
TraceSink setTraceSink(TraceSink sink);

// A sink that drops every line.
void discardTrace(std::string_view);

}  // namespace orv
