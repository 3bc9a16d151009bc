#include "core/DebugTrace.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace orv {
namespace {

void writeStdout(std::string_view line) {
  std::string text(line);
  text += '\n';
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n <= 0) return;  // closed pipe, full disk: the trace is dropped
    p += n;
    left -= static_cast<size_t>(n);
  }
}

TraceSink& sink() {
  static TraceSink current = writeStdout;
  return current;
}

}  // namespace

void DebugTrace(std::string_view line) {
  try {
    sink()(line);
  } catch (...) {
    // A failing sink never breaks a calculation.
  }
}

TraceSink setTraceSink(TraceSink next) {
  TraceSink previous = std::move(sink());
  sink() = next ? std::move(next) : TraceSink(writeStdout);
  return previous;
}

void discardTrace(std::string_view) {}

}  // namespace orv
