#pragma once
// Typed errors of the calculation core. Each carries a message a user can act on.

#include <stdexcept>
#include <string>

namespace orv {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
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

}  // namespace orv
