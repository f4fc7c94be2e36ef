#pragma once

#include <string>

#include "vendrel/src/tokens/css_format_exception.h"

namespace vendrel::testing {

// The message of the CssFormatException that f throws, or "(no error)".
template <typename F>
std::string messageOf(F f) {
  try {
    f();
  } catch (const CssFormatException& e) {
    return e.message();
  }
  return "(no error)";
}

}  // namespace vendrel::testing
