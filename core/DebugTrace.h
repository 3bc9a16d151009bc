#pragma once
// Trace lines to standard output through a replaceable sink.
//
// Standard output gets the lines in blocks of whole lines: they are collected and written
// when the block is full, when flushTrace is called (the program does so whenever it goes
// to wait for the user) and at exit. To a terminal every line is written at once. A write
// that fails drops the lines it held: tracing never breaks a calculation. Only one thread
// traces, the one that calculates.

#include <functional>
#include <string>
#include <string_view>

namespace orv {

using TraceSink = std::function<void(std::string_view line)>;

// Writes `line` and a line break through the current sink.
void DebugTrace(std::string_view line);

// One trace line put together from pieces, ended (and written) when the object goes.
// Standard output takes the pieces straight into its block, so a line costs no text of
// its own:
//   TraceLine() << "Original formula: " << formula;
class TraceLine {
 public:
  TraceLine();
  ~TraceLine();
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  TraceLine& operator<<(std::string_view piece) {
    text_->append(piece);
    return *this;
  }

 private:
  std::string* text_;  // the block of standard output, or the line for a replaced sink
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
