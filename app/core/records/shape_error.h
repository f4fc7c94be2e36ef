#pragma once

#include <stdexcept>

namespace core {

// A record or an answer that breaks its reading rules: a value of the wrong type, a required key missing,
// or a date beyond the calendar. The read makes no record at all.
class ShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace core
