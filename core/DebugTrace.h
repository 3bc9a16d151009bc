#pragma once
// One trace line to standard output through a replaceable sink. A failed write is
// ignored: tracing never breaks a calculation.

#include <functional>
#include <string_view>

namespace orv {

using TraceSink = std::function<void(std::string_view line)>;

// Writes `line` and a line break through the current sink.
void DebugTrace(std::string_view line);

// Replaces the sink; an empty function restores the standard-output sink.
// Returns the previous sink.
TraceSink setTraceSink(TraceSink sink);

// A sink that drops every line (benchmarks).
void discardTrace(std::string_view);

}  // namespace orv
