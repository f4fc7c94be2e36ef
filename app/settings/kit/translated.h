#pragma once

#include <string>

#include "app/core/words/translated.h"

namespace settings {

// Interface texts are kept in English and looked up in the interface language when shown.
inline std::string tr(const std::string& english) {
  return core::t(english);
}

// A summary's translation: the whole text, or each part between " · " on its own.
inline std::string translatedParts(const std::string& text) {
  return core::translatedParts(text);
}

}  // namespace settings
