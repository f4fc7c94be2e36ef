#pragma once

#include <string_view>

namespace vendrel {

// The design system's own token sheet text, built into the library.
std::string_view appTokenSheetText();

}  // namespace vendrel
