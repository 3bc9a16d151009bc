#pragma once
// Typed errors of the calculation core. Each carries a message a user can act on.

#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Another connection held the lock the statement needed for longer than the busy timeout.
struct DbBusy : DbError {
  using DbError::DbError;
};

struct ConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FormulaError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text quoted in an error message. what() is read up to its first NUL, so a NUL is
// written as \0 and the rest of the text stays in the message.
inline std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

}  // namespace orv
